#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmAttention.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QuarnelBrenlowe {
namespace {

using Attention = AlertAlarm::Attention;

struct Recorder {
    std::vector<std::string> calls;
    AlarmAttention attention{{
        .markWindows = [this](int ms) { calls.push_back("mark " + std::to_string(ms)); },
        .unmarkWindows = [this] { calls.emplace_back("unmark"); },
        .trayAttention = [this](bool on) { calls.push_back(on ? "tray on" : "tray off"); },
    }};
};

// Critical requests hold the windows' mark and the tray's attention until the last one is
// withdrawn; a brief request marks the windows for a moment and leaves the tray alone.
TEST(AlarmAttention, CriticalRequestsHoldTheMarkUntilTheLastIsWithdrawn)
{
    Recorder r;
    const auto first = r.attention.request(Attention::critical);
    const auto second = r.attention.request(Attention::critical);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(r.attention.holdsCriticalRequest());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"mark 0", "tray on", "mark 0"}));

    r.calls.clear();
    r.attention.cancel(first);
    EXPECT_TRUE(r.calls.empty()) << "another critical request still stands";
    r.attention.cancel(second);
    r.attention.cancel(second);
    r.attention.cancel(12345);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"unmark", "tray off"}));
    EXPECT_FALSE(r.attention.holdsCriticalRequest());

    r.calls.clear();
    const auto brief = r.attention.request(Attention::informational);
    EXPECT_NE(brief, 0);
    r.attention.cancel(brief);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"mark " + std::to_string(AlarmAttention::informationalMs)}));
}

// The live marking goes through Qt's alert on the shown windows and takes it back without
// harm on windows that never had it (offscreen here, so only that it runs is seen).
TEST(AlarmAttention, LiveMarkingRunsOverShownAndHiddenWindows)
{
    QWidget shown;
    shown.show();
    QWidget hidden;
    AlarmAttention attention({});
    const auto id = attention.request(Attention::critical);
    attention.cancel(id);
    attention.request(Attention::informational);
    EXPECT_FALSE(attention.holdsCriticalRequest());
}

} // namespace
} // namespace QuarnelBrenlowe

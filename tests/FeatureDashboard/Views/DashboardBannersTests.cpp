// The notice banners: an error's button follows the refresh, a banner keeps its place while
// its notice keeps its identity, and the others come and go around it.
#include "FeatureDashboard/Views/DashboardBanners.h"

#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using namespace FeatureDashboard;
using corla::CorlaError;

namespace {

constexpr double bannersT0 = 1'800'000'000.0;

DashboardNotice error(CorlaError e)
{
    return {DashboardNotice::Error{std::move(e)}};
}

const corla::ErrorBanner& errorBanner(const DashboardBanners& banners, std::size_t i)
{
    return std::get<corla::ErrorBanner>(banners.banners().at(i));
}

} // namespace

TEST(DashboardBanners, ErrorButtonsWaitForTheRefreshAndBannersKeepTheirPlace)
{
    corla::widgets::Theme theme;
    std::vector<std::string> calls;
    DashboardActions actions;
    actions.openSettings = [&] { calls.push_back("settings"); };
    DashboardBanners banners(theme, actions, [&] { calls.push_back("refresh"); });

    banners.update({error(CorlaError::network("timed out"))}, bannersT0, false);
    ASSERT_EQ(banners.bannerWidgets().size(), 1u);
    QWidget* first = banners.bannerWidgets().front();
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(errorBanner(banners, 0).hasButton());
    errorBanner(banners, 0).action();
    EXPECT_EQ(calls, std::vector<std::string>{"refresh"});

    // Another wording of the same failure: the same banner, new words.
    banners.update({error(CorlaError::network("connection reset"))}, bannersT0, false);
    EXPECT_EQ(banners.bannerWidgets().front(), first);

    // While a refresh runs: "Trying Again…", doing nothing, the whole banner disabled.
    banners.update({error(CorlaError::network("connection reset"))}, bannersT0, true);
    EXPECT_EQ(errorBanner(banners, 0).actionTitle, QStringLiteral("Trying Again\u2026"));
    EXPECT_FALSE(first->isEnabled());
    errorBanner(banners, 0).action();
    EXPECT_EQ(calls.size(), 1u);

    // A wrong password keeps its Settings button during a refresh; a notice comes in below.
    banners.update({error(CorlaError::invalidCredentials()), {DashboardNotice::SignalLost{}}}, bannersT0, true);
    ASSERT_EQ(banners.bannerWidgets().size(), 2u);
    EXPECT_TRUE(banners.bannerWidgets().front()->isEnabled());
    errorBanner(banners, 0).action();
    EXPECT_EQ(calls.back(), "settings");
    const auto& notice = std::get<NoticeBanner>(banners.banners().at(1));
    EXPECT_EQ(notice.headline, QStringLiteral("Check the Phone Near the Sensor"));

    // The error goes; the notice stays where it was drawn.
    QWidget* noticeWidget = banners.bannerWidgets().at(1);
    banners.update({{DashboardNotice::SignalLost{}}}, bannersT0, false);
    ASSERT_EQ(banners.bannerWidgets().size(), 1u);
    EXPECT_EQ(banners.bannerWidgets().front(), noticeWidget);
    banners.update({}, bannersT0, false);
    EXPECT_TRUE(banners.bannerWidgets().empty());
}

#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/Patient.h"
#include "CorlaEngine/History/HistoryArchive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace HistoryTest {

// 2027-01-15 08:00:00 UTC.
inline constexpr double historyT0 = 1'800'000'000.0;
inline constexpr double day = 86'400.0;

inline corla::GlucoseReading reading(double date, double mgdL = 120,
                                     std::optional<corla::TrendArrow> trend = corla::TrendArrow::stable)
{
    return corla::GlucoseReading{date, mgdL, trend};
}

// Readings every `step` seconds from `start`, `count` of them.
inline std::vector<corla::GlucoseReading> readings(double start, int count, double step = 60)
{
    std::vector<corla::GlucoseReading> result;
    for (int i = 0; i < count; ++i)
        result.push_back(reading(start + i * step, 100 + (i % 50)));
    return result;
}

inline corla::Patient patient(std::string id = "0b5e7c2a-1111-2222-3333-444455556666")
{
    corla::Patient p;
    p.id = std::move(id);
    p.firstName = "Ada";
    p.lastName = "Lovelace";
    p.targetRange = corla::TargetRange{70, 180};
    return p;
}

inline CorlaEngine::HistoryArchive archive(std::vector<corla::GlucoseReading> readings, double savedAt = historyT0,
                                           corla::Patient who = patient(), std::optional<double> offset = 2.5)
{
    return CorlaEngine::HistoryArchive{std::move(who), std::move(readings), {}, savedAt, offset};
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    return names;
}

// Collects every log message while it lives (from any thread).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    bool contains(const QString& text) const;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString&);
    QtMessageHandler previous_;
};

} // namespace HistoryTest

#include "CorlaEngine/History/FileHistoryPersistence.h"

namespace HistoryTest {

// Debounce timers a test fires by hand.
struct ManualScheduler {
    std::vector<std::pair<double, std::function<void()>>> armed;
    CorlaEngine::FileHistoryPersistence::Scheduler function()
    {
        return [this](double seconds, std::function<void()> fire) { armed.emplace_back(seconds, std::move(fire)); };
    }
    void fireAll()
    {
        auto timers = std::move(armed);
        armed.clear();
        for (auto& [seconds, fire] : timers)
            fire();
    }
};

// The readings of every day file in a person folder, by day name.
std::map<std::string, std::vector<corla::GlucoseReading>> dayFiles(const QString& folder);

// A history folder of `who` in `layout`, written by hand: state and the given days.
void writePersonFolder(const QString& root, const std::string& layout, const CorlaEngine::HistoryArchive& archive,
                       const std::string& format = "app.quarnel.brenlowe", int version = 3);

// Every file below `root`, relative path to bytes.
std::map<QString, QByteArray> snapshot(const QString& root);

} // namespace HistoryTest

/*
 * Captures Qt log messages in one process-wide list, and reads or writes history folders directly,
 * so that tests can check persistence against the files themselves. A LogCapture routes messages
 * into the shared list from its construction to its destruction. dayFiles and snapshot read a
 * folder back, while writePersonFolder builds one from the normal encoders and then overwrites
 * format and version.
 */
#include "HistoryTestSupport.h"

namespace HistoryTest {

namespace {
std::mutex captureMutex;
QStringList captured;
} // namespace

LogCapture::LogCapture()
{
    // The lock covers both clearing and installing, so a message logged by another thread just
    // after the swap waits and lands in the emptied list.
    std::lock_guard lock(captureMutex);
    captured.clear();
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Nothing may log through Qt while holding this mutex: the handler would wait for a lock its
    // own thread already has.
    std::lock_guard lock(captureMutex);
    captured.push_back(QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ") + message);
}

QStringList LogCapture::messages() const
{
    std::lock_guard lock(captureMutex);
    return captured;
}

bool LogCapture::contains(const QString& text) const
{
    const QStringList all = messages();
    return std::any_of(all.begin(), all.end(), [&](const QString& m) { return m.contains(text); });
}

} // namespace HistoryTest

#include "CorlaEngine/History/HistoryDayFile.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include <QDirIterator>
#include <nlohmann/json.hpp>

namespace HistoryTest {

std::map<std::string, std::vector<corla::GlucoseReading>> dayFiles(const QString& folder)
{
    std::map<std::string, std::vector<corla::GlucoseReading>> result;
    for (const QString& path : CorlaEngine::FileHistoryPersistence::dayFileURLs(folder)) {
        const QByteArray bytes = readBytes(path);
        // A file that fails to decode still gets an entry, with " (unreadable)" after the first
        // ten characters of its name and no readings, so a comparison by day notices it.
        auto day = CorlaEngine::HistoryDayFile::decoded(bytes.toStdString());
        if (day)
            result[QFileInfo(path).fileName().left(10).toStdString()] = day->readings;
        else
            result[QFileInfo(path).fileName().left(10).toStdString() + " (unreadable)"] = {};
    }
    return result;
}

void writePersonFolder(const QString& root, const std::string& layout, const CorlaEngine::HistoryArchive& archive,
                       const std::string& format, int version)
{
    const QString folder = root + "/" + QString::fromStdString(layout) + "/"
        + QString::fromStdString(CorlaEngine::FileHistoryPersistence::folderName(archive.patient.id));
    auto state = nlohmann::json::parse(CorlaEngine::HistoryStateFile::from(archive).encoded().value());
    state["format"] = format + ".history";
    state["version"] = version;
    writeBytes(folder + "/state.json", QByteArray::fromStdString(state.dump()));
    for (const auto& day : CorlaEngine::groupedByDay(archive.readings)) {
        auto json = nlohmann::json::parse(CorlaEngine::HistoryDayFile{day.day, day.readings}.encoded().value());
        json["format"] = format + ".readings";
        json["version"] = version;
        writeBytes(folder + "/" + QString::fromStdString(day.day) + ".json", QByteArray::fromStdString(json.dump()));
    }
}

std::map<QString, QByteArray> snapshot(const QString& root)
{
    std::map<QString, QByteArray> files;
    // Hidden files are listed too, so a leftover dot file shows up as a difference between two
    // snapshots.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(root).relativeFilePath(path)] = readBytes(path);
    }
    return files;
}

} // namespace HistoryTest

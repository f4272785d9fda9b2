/*
 * Collects Qt log messages from any thread in one mutex-guarded list while a LogCapture lives, and
 * searches copies of that list.
 */
#include "HistoryTestSupport.h"

namespace HistoryTest {

namespace {
std::mutex captureMutex;
QStringList captured;
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(captureMutex);
    // The list is shared by all captures, so starting a nested one also discards what the outer
    // one had collected.
    captured.clear();
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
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

#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace TestSupport {

/// Starts this test program again in `env`, with only the tests of `filter`, `marker` set (so
/// that those tests know they run in the child) and `extra` besides; both output channels are
/// kept, in order.
inline void startChildRun(QProcess& child, QProcessEnvironment env, const QString& filter, const char* marker,
                          const QProcessEnvironment& extra)
{
    env.insert(QString::fromLatin1(marker), "1");
    for (const QString& key : extra.keys()) {
        env.insert(key, extra.value(key));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
}

} // namespace TestSupport

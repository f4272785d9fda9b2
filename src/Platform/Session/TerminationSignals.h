#pragma once

#include <QObject>

class QSocketNotifier;

namespace Platform {

/// Turns SIGTERM and SIGINT into a signal on the main thread, so that they take the same
/// quit path as the menu: the handler only writes the signal number into a pipe, which the
/// event loop reads. One object per process; while it exists the default action (ending the
/// process at once, losing what is not on disk) is replaced.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    /// False when the pipe or the handlers could not be installed (the defaults then stay).
    bool isInstalled() const { return notifier_ != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Platform

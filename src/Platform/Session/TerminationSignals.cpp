/*
 * Carries SIGTERM and SIGINT from handler context into the event loop through a pipe. The handler
 * writes the signal number, the notifier wakes `readPending()`, and that emits it as a Qt signal.
 * Pipe and previous actions are global because a handler receives no object pointer, which limits
 * the process to one active instance.
 */
#include "Platform/Session/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

Q_LOGGING_CATEGORY(lcSignals, "app.quarnel.brenlowe.Power")

int pipeFds[2] = {-1, -1};
struct sigaction previousTerm {};
struct sigaction previousInt {};

extern "C" void onTerminationSignal(int number)
{
    // The interrupted code may be about to read errno, which `write` can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Async-signal-safe; a full pipe drops the byte, and one pending byte is enough.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // The extra object keeps a null `notifier_`, so its destructor leaves the first one's handlers
    // and pipe alone.
    if (pipeFds[0] >= 0) {
        qCWarning(lcSignals) << "Termination signals are already handled";
        return;
    }
    // Non-blocking at both ends: the handler can't hang on a full pipe, and the read loop ends
    // once it is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSignals) << "Couldn’t create the signal pipe";
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    if (notifier_ == nullptr) {
        return;
    }
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    // The old handlers are back by now, so no new signal writes to the pipe; the notifier goes
    // before the descriptor it watches is closed.
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) {
        emit terminationRequested(byte);
    }
}

} // namespace Platform

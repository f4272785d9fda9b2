#pragma once

#include <QObject>

#include <functional>

namespace QuarnelBrenlowe {

// The one quit path: the menu's Quit, SIGTERM, SIGINT and the system's shut-down all come
// here. A request asks the quit rule (which may ask the user); an accepted one runs the
// termination steps exactly once (persist with a bounded wait, then end the session), then
// ends the event loop.
class QuitController final : public QObject {
    Q_OBJECT
public:
    struct Steps {
        // The quit rule: true to quit now. `systemInitiated` is true for signals and shut-down.
        std::function<bool(bool systemInitiated)> shouldQuit;
        // Writes what must be on disk; returns once it is, or after its own time limit.
        std::function<void()> persist;
        // Removes the session file: from here on the end is a normal quit.
        std::function<void()> endSession;
        // Ends the event loop (QCoreApplication::quit by default).
        std::function<void()> quitEventLoop;
    };

    explicit QuitController(Steps steps, QObject* parent = nullptr);

    // A quit request; ignored while a quit is already under way.
    void requestQuit(bool systemInitiated);
    // The event loop is ending by another way (a session manager's log-out, a quit from
    // elsewhere): runs the termination steps unless a quit already ran them.
    void eventLoopEnding();
    bool isQuitting() const { return quitting_; }

signals:
    // A quit is under way: its termination steps run next.
    void quitting();
    // The termination steps have run; the event loop ends next.
    void terminated();

private:
    void runTerminationSteps();

    Steps steps_;
    bool quitting_ = false;
    bool asking_ = false;
};

} // namespace QuarnelBrenlowe

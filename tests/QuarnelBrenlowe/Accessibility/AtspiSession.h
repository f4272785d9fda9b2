#pragma once

// What a screen reader hears, read the way Orca reads it: the AT-SPI bus of a private session
// on a virtual display, the stage program (tests/QuarnelBrenlowe/AccessibilityStage) showing
// one window through Qt's own AT-SPI bridge, and libatspi on this side for the tree and the
// event stream.
#include "TestSupport/PrivateBus.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#if QB_HAVE_ATSPI
#include <atspi/atspi.h>
#endif

namespace AccessibilityTest {

/// One event as Orca receives it, with its source as it was when the event arrived.
struct Event {
    QString type;  ///< e.g. "object:state-changed:showing"
    int detail1 = 0;
    QString role;  ///< the source's role name ("notification", "push button" …)
    QString name;
    QString description;
    /// Which object sent it: libatspi hands out one object for each, so equal means the same.
    const void* source = nullptr;
};

/// Xvfb, a private session bus with the AT-SPI bus launcher on it, and this process's
/// libatspi connected to that AT-SPI bus. One per test process.
class AtspiSession {
public:
    /// The session of this process, started on first use; none (with `whyNot`) when a
    /// program or library it needs is not installed.
    static AtspiSession* start(QString& whyNot);
    /// Ends the session of this process (its display, buses and libatspi's connection).
    static void stop();

    const QString& display() const { return display_; }
    QString sessionBus() const { return bus_.address(); }
    QString runtimeFolder() const { return runtime_.path(); }

    /// Starts `name` (xfwm4, with its compositor on as XFCE runs it, or openbox) as the
    /// display's window manager, replacing any started before, and waits until it manages the
    /// screen; the error text, or empty. Empty `name`: none (the display's state at the start).
    QString setWindowManager(const QString& name);

    /// The events received since the last `takeEvents`.
    std::vector<Event> takeEvents();
    /// Pumps both event loops until `done` holds or `limitMs` passes.
    bool waitUntil(const std::function<bool()>& done, int limitMs = 5000);

#if QB_HAVE_ATSPI
    /// The application object of the program with this name on the desktop (a new reference).
    AtspiAccessible* application(const QString& name);
#endif

    ~AtspiSession();

private:
    AtspiSession() = default;
    bool launch(QString& whyNot);

    QTemporaryDir runtime_;
    QProcess xvfb_;
    TestSupport::PrivateBus bus_;
    QProcess launcher_;
    QProcess windowManager_;
    QString display_;
    std::vector<Event> events_;
#if QB_HAVE_ATSPI
    AtspiEventListener* listener_ = nullptr;
    static void received(AtspiEvent* event, void* self);
#endif
};

/// The stage program on the session, answering one command at a time.
class Stage {
public:
    explicit Stage(AtspiSession& session);
    ~Stage();

    /// Sends one command and waits for its answer; the error text, or empty.
    QString send(const QString& command);
    /// Makes sure the bridge already sends the events this process listens to: a probe
    /// description change is sent until it is seen.
    bool syncEvents();

    /// The events sent until now: the stage's probe is renamed, and since the bridge sends an
    /// application's events in order, everything the commands before set off arrives before
    /// the rename does. Empty when the rename never came.
    std::vector<Event> eventsSoFar();

    /// The tree of the stage's visible window: one line an object, indented by depth, of
    /// role, "name", labelled "label", (description), [focused] or [focusable], [selected] and
    /// [checked] — objects not showing are left out.
    QString dump();
    /// Role and name of the object that has the focus now ("" when none).
    QString focused();
    /// Presses `key` and says where the focus went, as Orca learns it: from the last focus
    /// event the press set off (the whole tree is read only when it sent none).
    QString focusAfterKey(const QString& key);

private:
    AtspiSession& session_;
    QProcess process_;
    int pings_ = 0;
};

/// Role and name of an event's source as the focus lines of `Stage::focused` have them.
QString roleAndName(const Event& event);

} // namespace AccessibilityTest

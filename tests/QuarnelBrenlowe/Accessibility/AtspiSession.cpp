/*
 * Brings up a private X display, session bus and accessibility bus, connects libatspi to them, and
 * drives a child program through lines on its standard input and output. The session has to be
 * started before a stage can be built on it, and has to outlive that stage. Accessibility events
 * are appended to one list by a callback that runs while the wait loop pumps, so waiting for a
 * condition also collects events, and taking them empties the list. The stage uses numbered pings
 * as markers in that stream to tell when earlier events have arrived. The tree and the focus are
 * instead read directly from the running application.
 */
#include "AtspiSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <iostream>

#if QB_HAVE_ATSPI
#include <glib.h>
#endif

namespace AccessibilityTest {

namespace {

// A full path, since this program is not looked up on PATH; launch() therefore tests this very
// file instead of searching for it.
const QString busLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
/// The events Orca turns into speech that the tests look at.
constexpr const char* listenedEvents[] = {"window:activate", "object:state-changed:showing",
                                          "object:state-changed:focused", "object:property-change:accessible-name",
                                          "object:property-change:accessible-description"};
// Holds a session only after its launch() succeeded. Unless stop() is called, its destructor runs
// during static destruction, after main has returned.
std::unique_ptr<AtspiSession> shared;

#if QB_HAVE_ATSPI
/// A GLib string owned here.
QString take(gchar* text)
{
    // A query that failed gives a null pointer, which becomes an empty string here; g_free accepts
    // null. The name, role and description readers below pass no error pointer, so with them a
    // failed query and an empty text look the same.
    QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

QString nameOf(AtspiAccessible* object) { return take(atspi_accessible_get_name(object, nullptr)); }
QString roleOf(AtspiAccessible* object) { return take(atspi_accessible_get_role_name(object, nullptr)); }
QString descriptionOf(AtspiAccessible* object) { return take(atspi_accessible_get_description(object, nullptr)); }

bool has(AtspiAccessible* object, AtspiStateType state)
{
    // The state set is a new reference that must be released here. If there is none, the state
    // counts as not set.
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool result = states && atspi_state_set_contains(states, state);
    if (states) {
        g_object_unref(states);
    }
    return result;
}

/// The name of the object that labels `object` (its labelled-by relation), or empty.
QString labelOf(AtspiAccessible* object)
{
    QString label;
    GArray* relations = atspi_accessible_get_relation_set(object, nullptr);
    if (!relations) {
        return label;
    }
    // The loop runs to the end even after a label is found, because each relation in the array is
    // a reference to release, and freeing the array does not do that. The first labelling target
    // with a non-empty name wins: if the first one is unnamed, the label stays empty and the next
    // relation is tried.
    for (guint i = 0; i < relations->len; ++i) {
        AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
        if (label.isEmpty() && atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY
            && atspi_relation_get_n_targets(relation) > 0) {
            AtspiAccessible* target = atspi_relation_get_target(relation, 0);
            label = nameOf(target);
            g_object_unref(target);
        }
        g_object_unref(relation);
    }
    g_array_free(relations, TRUE);
    return label;
}

/// Calls `visit` for the showing objects under `object` (depth first, in child order). A
/// question the application did not answer is added to `errors`, so that a tree cut short
/// says so instead of looking like a smaller one.
void walk(AtspiAccessible* object, int depth, const std::function<void(AtspiAccessible*, int)>& visit,
          QStringList* errors = nullptr)
{
    // Records the message if the caller wants it and frees the error either way. The pointer comes
    // in by value, so the caller's own variable still holds the freed address afterwards and must
    // be reset before it is used again.
    const auto failed = [errors](GError* error) {
        if (error && errors) {
            *errors << QString::fromUtf8(error->message);
        }
        g_clear_error(&error);
    };
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(object, &error);
    failed(error);
    for (int i = 0; i < count; ++i) {
        // GLib requires the error pointer to be null before a call, and the previous round may
        // have left a freed one in it.
        error = nullptr;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
        failed(error);
        if (!child) {
            continue;
        }
        // A child that is not showing is skipped together with everything below it, so a showing
        // object under a hidden parent is not visited.
        if (has(child, ATSPI_STATE_SHOWING)) {
            visit(child, depth);
            walk(child, depth + 1, visit, errors);
        }
        // The visitor gets a borrowed object: one that wants to keep it after returning must take
        // its own reference.
        g_object_unref(child);
    }
}
#endif

} // namespace

// For example, role "push button" and name "Save" give: push button “Save”. Stage::focused()
// builds the same text by hand, and focusAfterKey() may return either, so the two formats must
// stay alike.
QString roleAndName(const Event& event) { return event.role + QStringLiteral(" “") + event.name + QStringLiteral("”"); }

AtspiSession* AtspiSession::start(QString& whyNot)
{
#if !QB_HAVE_ATSPI
    whyNot = QStringLiteral("libatspi2.0-dev was not installed when the build was configured (scripts/install-deps installs it)");
    return nullptr;
#else
    if (!shared) {
        // The constructor is private, so std::make_unique cannot be used. If launch() fails, this
        // local owner destroys the session and ends whatever had already started; the next call
        // then tries again from the beginning.
        std::unique_ptr<AtspiSession> session(new AtspiSession);
        if (!session->launch(whyNot)) {
            return nullptr;
        }
        shared = std::move(session);
    }
    return shared.get();
#endif
}

void AtspiSession::stop()
{
    // Pointers handed out by start() dangle after this, and so does the reference each Stage
    // keeps, so stages must be destroyed first.
    shared.reset();
}

// The order matters: the bus launcher needs the display and the session bus in its environment,
// and libatspi needs the address that the launcher's service hands out. On failure the processes
// already started are left to the destructor.
bool AtspiSession::launch(QString& whyNot)
{
    for (const char* program : {"Xvfb", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            whyNot = QString::fromLatin1(program) + QStringLiteral(" is not installed (scripts/install-deps installs it)");
            return false;
        }
    }
    if (!QFileInfo(busLauncher).isExecutable()) {
        whyNot = busLauncher + QStringLiteral(" is missing: at-spi2-core is not installed (scripts/install-deps installs it)");
        return false;
    }
    // A display of our own: Xvfb picks a free number and writes it to its standard output.
    xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1400x1100x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    // Waiting for a complete line, not just for the process, shows that the display number has
    // been chosen and can be read in full.
    if (!xvfb_.waitForStarted(5000) || !waitUntil([this] { return xvfb_.canReadLine(); }, 10'000)) {
        whyNot = QStringLiteral("Xvfb did not start");
        return false;
    }
    // For example, the line "99" becomes the display name ":99".
    display_ = QLatin1Char(':') + QString::fromUtf8(xvfb_.readLine()).trimmed();
    if (!bus_.isUp()) {
        whyNot = QStringLiteral("the private session bus did not start");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    launcher_.setProcessEnvironment(env);
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher_.start(busLauncher, {QStringLiteral("--launch-immediately")});
    QDBusConnection connection = bus_.connect(QStringLiteral("atspi-test"));
    // A started process has not necessarily claimed its bus name yet, so the name is asked for on
    // every pass of the wait.
    if (!launcher_.waitForStarted(5000) || !waitUntil([&] {
            return connection.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
        })) {
        whyNot = QStringLiteral("at-spi-bus-launcher did not claim org.a11y.Bus");
        return false;
    }
    const QDBusMessage reply = connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    const QString address = reply.arguments().value(0).toString();
    if (address.isEmpty()) {
        whyNot = QStringLiteral("the AT-SPI bus has no address: ") + reply.errorMessage();
        return false;
    }
#if QB_HAVE_ATSPI
    // libatspi reads the bus of the session from here before anything else.
    qputenv("AT_SPI_BUS_ADDRESS", address.toUtf8());
    // atspi_init returns 0 on success and 1 when it was initialised already, so a larger value is
    // a failure.
    if (atspi_init() > 1) {
        whyNot = QStringLiteral("libatspi could not start");
        return false;
    }
    // libatspi gives an application 0.8 s to answer; the stage runs under the sanitizers on a
    // machine that may be busy building, so it is given the time a person would wait.
    atspi_set_timeout(30'000, 30'000);
    // The listener keeps a plain pointer to this session. The object is on the heap and does not
    // move when its owner is moved into `shared`, and the destructor deregisters the listener
    // before the session goes away.
    listener_ = atspi_event_listener_new(&AtspiSession::received, this, nullptr);
    for (const char* type : listenedEvents) {
        atspi_event_listener_register(listener_, type, nullptr);
    }
#endif
    return true;
}

QString AtspiSession::setWindowManager(const QString& name)
{
    // Asks the root window for the property with which a window manager announces itself. The
    // output contains "window id" once it is set.
    const auto supportingCheck = [this] {
        QProcess p;
        p.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display_, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        p.waitForFinished(10'000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    if (windowManager_.state() != QProcess::NotRunning) {
        windowManager_.terminate();
        windowManager_.waitForFinished(10'000);
        // The next one is known to manage the screen when it names itself here again.
        QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-display"), display_, QStringLiteral("-root"),
                                                    QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    }
    // This comes after the old window manager was ended, so an empty name still leaves the display
    // without one.
    if (name.isEmpty()) {
        return {};
    }
    for (const QString& program : {name, QStringLiteral("xprop")}) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            return program + QStringLiteral(" is not installed");
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // No session bus or session manager: the window manager keeps its built-in settings.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    windowManager_.setProcessEnvironment(env);
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    // Every name other than openbox gets the second set of options, so supporting another window
    // manager needs a branch of its own here.
    windowManager_.start(name, name == u"openbox" ? QStringList{QStringLiteral("--sm-disable")}
                                                  : QStringList{QStringLiteral("--compositor=on"), QStringLiteral("--vblank=off"),
                                                                QStringLiteral("--sm-client-disable")});
    // A window manager that exits also ends the wait, so a failed start is reported at once and
    // not after 60 seconds. That makes a true result ambiguous, which is why the process state is
    // checked again below.
    const bool managing = waitUntil(
        [&] {
            return windowManager_.state() == QProcess::NotRunning || supportingCheck().contains(QStringLiteral("window id"));
        },
        60'000);
    if (!managing || windowManager_.state() == QProcess::NotRunning) {
        return name + QStringLiteral(" did not take the screen: ") + QString::fromUtf8(windowManager_.readAll());
    }
    return {};
}

AtspiSession::~AtspiSession()
{
#if QB_HAVE_ATSPI
    // The listener exists only if libatspi was initialised, so a launch that failed earlier skips
    // this block. It runs before the launcher is stopped, while the accessibility bus is still
    // there to take the deregistrations.
    if (listener_) {
        for (const char* type : listenedEvents) {
            atspi_event_listener_deregister(listener_, type, nullptr);
        }
        g_object_unref(listener_);
        atspi_exit();
    }
#endif
    launcher_.terminate();
    launcher_.waitForFinished(5000);
    windowManager_.terminate();
    windowManager_.waitForFinished(5000);
    // The display goes last because the window manager is its client. For a process that was never
    // started, terminating and waiting return without delay.
    xvfb_.terminate();
    xvfb_.waitForFinished(5000);
}

#if QB_HAVE_ATSPI
// Called by libatspi while waitUntil() pumps GLib's context. Role, name and description are asked
// for right away, because the object may have changed by the time a test looks at the event. The
// callback owns the event and must free it.
void AtspiSession::received(AtspiEvent* event, void* self)
{
    Event e;
    e.type = QString::fromUtf8(event->type);
    e.detail1 = event->detail1;
    if (event->source) {
        e.role = roleOf(event->source);
        e.name = nameOf(event->source);
        e.description = descriptionOf(event->source);
        // No reference is taken, so this address is for comparing events with each other, not for
        // calling libatspi on it.
        e.source = event->source;
    }
    static_cast<AtspiSession*>(self)->events_.push_back(std::move(e));
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

AtspiAccessible* AtspiSession::application(const QString& name)
{
    AtspiAccessible* found = nullptr;
    waitUntil([&] {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int count = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < count && !found; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            // The matching child keeps its reference, which passes to the caller; the others are
            // released. The application may not have registered on the bus yet, so the search is
            // repeated until waitUntil() gives up, and the result is then null.
            if (app && nameOf(app) == name) {
                found = app;
            } else if (app) {
                g_object_unref(app);
            }
        }
        g_object_unref(desktop);
        return found != nullptr;
    });
    if (!found && qEnvironmentVariableIsSet("QB_ATSPI_DEBUG")) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        GError* error = nullptr;
        const int count = atspi_accessible_get_child_count(desktop, &error);
        std::cerr << "desktop children: " << count << (error ? error->message : "") << std::endl;
        for (int i = 0; i < count; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            std::cerr << "  " << (app ? nameOf(app).toStdString() : "(none)") << std::endl;
        }
    }
    if (found) {
        // Every read asks the application: the test sees what it says now, not a cache.
        atspi_accessible_set_cache_mask(found, ATSPI_CACHE_NONE);
    }
    return found;
}
#endif

std::vector<Event> AtspiSession::takeEvents()
{
    // With a limit of 0 this makes a single pass without sleeping: events that are already waiting
    // get delivered into the list before it is handed over and left empty.
    waitUntil([] { return false; }, 0);
    return std::exchange(events_, {});
}

// `done` is asked at least once, and before the limit is checked, so a condition met on the last
// pass still counts. It may itself call waitUntil(), as the ping waits do through takeEvents(),
// because each call has its own timer and tick. Time spent inside `done` can carry the wait past
// its limit.
bool AtspiSession::waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Qt's event loop runs on GLib's default context, where libatspi's connection lives too:
    // waiting for more events sleeps until either side has something. The tick bounds a wait
    // so that `done` is asked again and the limit is kept.
    QTimer tick;
    tick.start(25);
    for (;;) {
#if QB_HAVE_ATSPI
        // FALSE means do not block: this handles what is ready on GLib's side and leaves the
        // sleeping to the Qt call at the end of the loop.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
#endif
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done()) {
            return true;
        }
        if (timer.elapsed() >= limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

Stage::Stage(AtspiSession& session) : session_(session)
{
    // This copy contains AT_SPI_BUS_ADDRESS, since launch() has put it into this process's own
    // environment; hence its removal below.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.sessionBus());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.runtimeFolder());
    // The stage is ended by the test; what it leaves behind is not what is tested here.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The bridge finds the AT-SPI bus through the session bus, as on a desktop.
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(QB_ACCESSIBILITY_STAGE), {});
    // A failed start is not reported here; it shows at the first send(), which answers that the
    // stage is not running.
    process_.waitForStarted(10'000);
}

Stage::~Stage()
{
    // The stage sees end of file on its standard input and gets 5 seconds to finish by itself
    // before it is killed.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString Stage::send(const QString& command)
{
    if (process_.state() != QProcess::Running) {
        return QStringLiteral("the stage is not running (exit code %1)").arg(process_.exitCode());
    }
    // One line is one command, so the text must not contain a line break itself.
    process_.write(command.toUtf8() + '\n');
    // Waiting through the session keeps events flowing in while the stage works. The end of the
    // process also stops the wait, so a crash does not cost the full 30 seconds.
    if (!session_.waitUntil([this] { return process_.canReadLine() || process_.state() != QProcess::Running; }, 30'000)) {
        return QStringLiteral("no answer to ") + command;
    }
    // Looking for a line first means that an answer written just before the stage ended is still
    // read.
    if (!process_.canReadLine()) {
        return QStringLiteral("the stage ended at ") + command;
    }
    const QString answer = QString::fromUtf8(process_.readLine()).trimmed();
    return answer == u"ok" ? QString() : answer;
}

bool Stage::syncEvents()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10'000) {
        // Each round uses a new number, so only its own ping counts: if "ping 1" is not seen
        // within 200 ms, "ping 2" is sent, and a late "ping 1" is ignored. Events taken while
        // looking for the ping are dropped, so call this before the actions whose events matter.
        const QString expected = QStringLiteral("ping %1").arg(++pings_);
        send(expected);
        bool seen = false;
        session_.waitUntil([&] {
            for (const Event& e : session_.takeEvents()) {
                seen = seen || e.description == expected;
            }
            return seen;
        }, 200);
        if (seen) {
            return true;
        }
    }
    return false;
}

std::vector<Event> Stage::eventsSoFar()
{
    const QString expected = QStringLiteral("ping %1").arg(++pings_);
    send(expected);
    std::vector<Event> events;
    bool synced = false;
    session_.waitUntil([&] {
        for (Event& e : session_.takeEvents()) {
            // Whatever follows the ping in the same batch is dropped. With "ping 3" expected, the
            // batch focused, ping 3, showing gives just the focused event. A late ping with
            // another number is kept like an ordinary event.
            if (synced) {
                continue;
            }
            if (e.description == expected) {
                synced = true;
            } else {
                events.push_back(std::move(e));
            }
        }
        return synced;
    }, 5000);
    // Without the ping the list may be incomplete, so it is discarded instead of being returned as
    // if it were whole.
    return synced ? events : std::vector<Event>{};
}

QString Stage::focusAfterKey(const QString& key)
{
    // Throws away events from before the key press, so that an earlier focus change is not taken
    // for its result.
    session_.takeEvents();
    if (!send(QStringLiteral("key ") + key).isEmpty()) {
        return {};
    }
    // Every focus event the key set off has arrived once the probe's rename does.
    QString last;
    for (const Event& e : eventsSoFar()) {
        // A detail of 1 means the state was gained. When focus moves from one button to another,
        // the loss on the first is passed over and the gain on the second is kept; with several
        // gains the last one wins.
        if (e.type == u"object:state-changed:focused" && e.detail1 == 1) {
            last = roleAndName(e);
        }
    }
    return !last.isEmpty() ? last : focused();
}

#if QB_HAVE_ATSPI
namespace {
/// The stage's showing window (a new reference), none when it has none.
AtspiAccessible* stageWindow(AtspiSession& session)
{
    AtspiAccessible* app = session.application(QStringLiteral("QuarnelBrenloweAccessibilityStage"));
    if (!app) {
        return nullptr;
    }
    AtspiAccessible* window = nullptr;
    const int count = atspi_accessible_get_child_count(app, nullptr);
    for (int i = 0; i < count && !window; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(app, i, nullptr);
        // The first showing child is taken, and its own reference keeps it valid after the
        // application object is released. The caller has to release the window.
        if (child && has(child, ATSPI_STATE_SHOWING)) {
            window = child;
        } else if (child) {
            g_object_unref(child);
        }
    }
    g_object_unref(app);
    return window;
}
} // namespace
#endif

QString Stage::dump()
{
    QString out;
#if QB_HAVE_ATSPI
    AtspiAccessible* window = stageWindow(session_);
    if (!window) {
        return QStringLiteral("(no window)");
    }
    QStringList errors;
    const auto line = [&out](AtspiAccessible* object, int depth) {
        const QString description = descriptionOf(object);
        // Only the probe's own line is left out; walk() still goes on to its children.
        if (description.startsWith(u"ping ")) {
            return; // the stage's probe
        }
        // Two spaces for each level, so an object at depth 3 is indented by six.
        out += QString(depth * 2, u' ') + roleOf(object) + QStringLiteral(" “") + nameOf(object) + QStringLiteral("”");
        if (const QString label = labelOf(object); !label.isEmpty()) {
            out += QStringLiteral(" labelled “") + label + QStringLiteral("”");
        }
        if (!description.isEmpty()) {
            out += QStringLiteral(" (") + description + QStringLiteral(")");
        }
        if (has(object, ATSPI_STATE_FOCUSED)) {
            out += QStringLiteral(" [focused]");
        } else if (has(object, ATSPI_STATE_FOCUSABLE)) {
            out += QStringLiteral(" [focusable]");
        }
        if (has(object, ATSPI_STATE_SELECTED)) {
            out += QStringLiteral(" [selected]");
        }
        if (has(object, ATSPI_STATE_CHECKED)) {
            out += QStringLiteral(" [checked]");
        }
        out += u'\n';
    };
    // walk() visits what lies under an object and not the object itself, so the window is written
    // here at depth 0 and its children start at 1.
    line(window, 0);
    walk(window, 1, line, &errors);
    g_object_unref(window);
    for (const QString& error : errors) {
        out += QStringLiteral("(unanswered: ") + error + QStringLiteral(")\n");
    }
#endif
    return out;
}

QString Stage::focused()
{
    QString result;
#if QB_HAVE_ATSPI
    AtspiAccessible* window = stageWindow(session_);
    if (!window) {
        return result;
    }
    // A focused object inside a focused one (the chosen tab of a focused tab list) is the one
    // a screen reader speaks: the deepest focused object wins.
    int deepest = -1;
    if (has(window, ATSPI_STATE_FOCUSED)) {
        deepest = 0;
        result = roleOf(window) + QStringLiteral(" “") + nameOf(window) + QStringLiteral("”");
    }
    walk(window, 1, [&result, &deepest](AtspiAccessible* object, int depth) {
        // For a focused tab list at depth 2 with a focused tab at depth 3, the list is taken first
        // and then replaced by the tab. Of two at the same depth the first stays. Comparing depths
        // first also saves asking the application for states that could not change the result.
        if (depth > deepest && has(object, ATSPI_STATE_FOCUSED)) {
            deepest = depth;
            result = roleOf(object) + QStringLiteral(" “") + nameOf(object) + QStringLiteral("”");
        }
    });
    g_object_unref(window);
#endif
    return result;
}

} // namespace AccessibilityTest

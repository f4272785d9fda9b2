// What Orca hears from the dashboard, the popover and the onboarding: the windows run in the
// stage program through Qt's own AT-SPI bridge on a virtual display, and are read here through
// libatspi on a private AT-SPI bus, as a screen reader reads them: the tree of showing objects
// (role, name, description, focus), the Tab order, and the events Orca turns into speech.
//
// A dump of any state: QB_ATSPI_DUMP=1 build/debug/tests/QuarnelBrenloweTests --gtest_filter='ScreenReader.*'
#include "AtspiSession.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <iostream>
#include <map>

using namespace AccessibilityTest;

namespace {

/// One stage for the whole program, as one application on a desktop: each test shows the
/// window it reads in it (which replaces the window shown before).
std::unique_ptr<Stage> sharedStage;

/// The stage and the session's processes end with the test program, while the event loop
/// still runs.
class SessionEnd final : public ::testing::Environment {
public:
    void TearDown() override
    {
        sharedStage.reset();
        AtspiSession::stop();
    }
};
[[maybe_unused]] ::testing::Environment* const sessionEnd = ::testing::AddGlobalTestEnvironment(new SessionEnd);

QString spokenTextProblem(const QString& line);

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString whyNot;
        session = AtspiSession::start(whyNot);
        if (!session) {
            GTEST_SKIP() << "AT-SPI test skipped: " << whyNot.toStdString();
        }
        if (!sharedStage) {
            sharedStage = std::make_unique<Stage>(*session);
        }
        stage = sharedStage.get();
    }

    /// Shows a window and waits until the bridge sends events.
    void show(const QString& command)
    {
        ASSERT_EQ(stage->send(command), QString());
        ASSERT_TRUE(stage->syncEvents()) << "the bridge sends no events";
        session->takeEvents();
    }

    /// The tree of the window shown; every name and description in it is held to the rules of
    /// spoken text (see `spokenTextProblem`), so every tree a test reads is a case of them.
    QString dump(const QString& title)
    {
        const QString tree = stage->dump();
        if (qEnvironmentVariableIsSet("QB_ATSPI_DUMP")) {
            std::cout << "== " << title.toStdString() << "\n" << tree.toStdString() << std::endl;
        }
        for (const QString& l : tree.split(u'\n')) {
            if (const QString problem = spokenTextProblem(l); !problem.isEmpty()) {
                ADD_FAILURE() << title.toStdString() << ": " << problem.toStdString() << " in\n" << l.trimmed().toStdString();
            }
        }
        return tree;
    }

    void key(const char* name) { ASSERT_EQ(stage->send(QStringLiteral("key ") + QString::fromLatin1(name)), QString()); }
    // Tabs to the dashboard's reading (the toolbar comes first).
    void focusReading()
    {
        for (int i = 0; i < 10 && !stage->focused().contains(QStringLiteral("glucose, "), Qt::CaseInsensitive); ++i) {
            key("Tab");
        }
        ASSERT_TRUE(stage->focused().startsWith(QStringLiteral("label “"))) << stage->focused().toStdString();
    }

    /// The focus after each of `count` Tab presses.
    QStringList tabOrder(int count, const QString& title)
    {
        QStringList order;
        for (int i = 0; i < count; ++i) {
            key("Tab");
            order << stage->focused();
        }
        if (qEnvironmentVariableIsSet("QB_ATSPI_DUMP")) {
            std::cout << "== Tab order: " << title.toStdString() << "\n" << order.join(u'\n').toStdString() << "\n" << std::endl;
        }
        return order;
    }

    /// Waits for an event of `type` whose source matches `role` and whose name contains `text`.
    bool heard(const QString& type, const QString& role, const QString& text, int limitMs = 5000)
    {
        bool seen = false;
        session->waitUntil([&] {
            for (const Event& e : session->takeEvents()) {
                heardSoFar << e.type + QStringLiteral(" ") + roleAndName(e);
                seen = seen || (e.type == type && e.role == role && e.name.contains(text) && (e.detail1 == 1 || !type.contains(u"state-changed")));
            }
            return seen;
        }, limitMs);
        return seen;
    }

    AtspiSession* session = nullptr;
    Stage* stage = nullptr;
    QStringList heardSoFar;
};

/// The renames seen so far, by object: which of them gave an object the name it already had,
/// something a screen reader says again for nothing.
struct RenameLog {
    std::map<const void*, QString> names;
    QStringList repeated;

    /// Notes the renames among `events`; returns them.
    std::vector<Event> note(const std::vector<Event>& events)
    {
        std::vector<Event> renames;
        for (const Event& e : events) {
            if (e.type != u"object:property-change:accessible-name") {
                continue;
            }
            if (const auto known = names.find(e.source); known != names.end() && known->second == e.name) {
                repeated << roleAndName(e);
            }
            names[e.source] = e.name;
            renames.push_back(e);
        }
        return renames;
    }
    std::string report() const { return "renamed to the name it had:\n" + repeated.join(u'\n').toStdString(); }
};

/// The line of the first object in `tree` with this role whose name starts with `start`.
QString line(const QString& tree, const QString& role, const QString& start)
{
    for (const QString& l : tree.split(u'\n')) {
        if (l.trimmed().startsWith(role + QStringLiteral(" “") + start)) {
            return l.trimmed();
        }
    }
    return {};
}

/// The index of the first line of `tree` that starts (after its indent) with `start`; -1 when none.
qsizetype lineIndex(const QString& tree, const QString& start)
{
    const QStringList lines = tree.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(start)) {
            return i;
        }
    }
    return -1;
}

/// The reading: the label that says "Glucose, " (after the person's name, when shown), or
/// without a reading the label that says so.
QString reading(const QString& tree)
{
    for (const QString& l : tree.split(u'\n')) {
        if (l.trimmed().startsWith(QStringLiteral("label “"))
            && (l.contains(QStringLiteral("glucose, "), Qt::CaseInsensitive)
                || l.contains(QStringLiteral("no readings yet, "), Qt::CaseInsensitive))) {
            return l.trimmed();
        }
    }
    return {};
}

/// What a voice should never get in a line of a dump: an invisible character that only
/// steers line breaks (a word joiner inside "mg/dL"), or a part after a comma that starts with
/// a capitalised ordinary word ("Glucose, No current reading"). Names keep their capitals:
/// words with a capital inside or only capitals, the application's name, months and days.
QString spokenTextProblem(const QString& line)
{
    static const QRegularExpression invisible(QStringLiteral("\\p{Cf}"));
    if (const QRegularExpressionMatch m = invisible.match(line); m.hasMatch()) {
        return QStringLiteral("an invisible character U+%1").arg(m.captured().at(0).unicode(), 4, 16, QLatin1Char('0'));
    }
    static const QRegularExpression capital(QStringLiteral(", (\\p{Lu}\\p{Ll}*)(?![\\p{L}])"));
    static const QStringList names{QStringLiteral("Quarnel"), QStringLiteral("Brenlowe"), QStringLiteral("Abbott"),
                                   QStringLiteral("I")};
    for (auto it = capital.globalMatch(line); it.hasNext();) {
        const QString word = it.next().captured(1);
        const QLocale english(QLocale::English);
        bool name = names.contains(word);
        for (int i = 1; i <= 12 && !name; ++i) {
            name = word == english.monthName(i) || word == english.monthName(i, QLocale::ShortFormat)
                   || (i <= 7 && (word == english.dayName(i) || word == english.dayName(i, QLocale::ShortFormat)));
        }
        if (!name) {
            return QStringLiteral("a capital after a comma (") + word + QStringLiteral(")");
        }
    }
    return {};
}

struct DashboardCase {
    const char* state;
    const char* reading; // what the hero's label says
};

TEST_F(ScreenReader, DashboardReadsTheReadingOfEachState)
{
    const DashboardCase cases[] = {
        {"fresh", "milligrams per deciliter"},
        {"stale", "out of date, measured 7 minutes ago"},
        {"urgentLow", "48 milligrams per deciliter"},
        {"signalLost", "glucose, no current reading, signal lost. Last reading"},
        {"noReadings", "Ada Lovelace, no readings yet, readings appear here a minute or so after"},
    };
    for (const DashboardCase& c : cases) {
        SCOPED_TRACE(c.state);
        show(QStringLiteral("dashboard ") + QString::fromLatin1(c.state));
        const QString tree = dump(QStringLiteral("dashboard ") + QString::fromLatin1(c.state));
        const QString hero = reading(tree);
        ASSERT_FALSE(hero.isEmpty()) << tree.toStdString();
        EXPECT_TRUE(hero.contains(QString::fromUtf8(c.reading))) << hero.toStdString();
        // The chip under the value is not read again after the sentence that says the band.
        EXPECT_FALSE(hero.contains(QRegularExpression(QStringLiteral(", (In range|Urgent low|Out of date|Signal lost)\\b"))))
            << hero.toStdString();
        // The reading is said once, in words: not again in screen text after the sentence.
        EXPECT_LE(hero.count(QStringLiteral("last reading"), Qt::CaseInsensitive), 1) << hero.toStdString();
        EXPECT_FALSE(hero.contains(QRegularExpression(QStringLiteral("mg/|\u00B7| min ago")))) << hero.toStdString();
        // Nothing is read as an unlabelled stop, and no fake "heading" description is left.
        EXPECT_FALSE(tree.contains(QStringLiteral("(heading)"))) << tree.toStdString();
        EXPECT_FALSE(tree.contains(QRegularExpression(QStringLiteral("“” \\[focus")))) << tree.toStdString();
        if (QString::fromLatin1(c.state) != u"noReadings") {
            EXPECT_FALSE(line(tree, QStringLiteral("image"), QStringLiteral("Glucose chart, ")).isEmpty()) << tree.toStdString();
        }
    }
}

TEST_F(ScreenReader, DashboardHasHeadingsTabListsTilesAndATabOrder)
{
    show(QStringLiteral("dashboard fresh"));
    const QString tree = dump(QStringLiteral("dashboard fresh"));
    EXPECT_FALSE(line(tree, QStringLiteral("heading"), QStringLiteral("Last ")).isEmpty()) << tree.toStdString();
    EXPECT_FALSE(tree.contains(QStringLiteral("scroll bar “”"))) << "every scroll bar is named:\n" << tree.toStdString();
    // The span picker with every span as a tab, the chosen one focusable.
    EXPECT_FALSE(line(tree, QStringLiteral("page tab list"), QStringLiteral("Chart span")).isEmpty()) << tree.toStdString();
    for (const char* span : {"Last 3 hours", "Last 6 hours", "Last 12 hours", "Last 24 hours"}) {
        EXPECT_FALSE(line(tree, QStringLiteral("page tab"), QString::fromUtf8(span)).isEmpty()) << span << "\n" << tree.toStdString();
    }
    // The statistic tiles and the time in range are labels of their own.
    for (const char* tile : {"Average, ", "Time in range, "}) {
        EXPECT_FALSE(line(tree, QStringLiteral("label"), QString::fromUtf8(tile)).isEmpty()) << tile << "\n" << tree.toStdString();
    }

    // From the reading on, Tab walks the sections top to bottom, each stop named.
    const QStringList order = tabOrder(14, QStringLiteral("dashboard fresh"));
    SCOPED_TRACE(order.join(u'\n').toStdString());
    const auto first = [&](const QString& start) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order[i].startsWith(start)) {
                return i;
            }
        }
        return qsizetype(-1);
    };
    for (const QString& stop : order) {
        // Every stop is named, and none is a bare panel (or lost focus) that says nothing of its own.
        EXPECT_FALSE(stop.isEmpty() || stop.endsWith(QStringLiteral("“”")) || stop.startsWith(QStringLiteral("filler ")))
            << "a Tab stop that says nothing: " << stop.toStdString();
    }
    const qsizetype span = first(QStringLiteral("page tab “Last "));
    const qsizetype chart = first(QStringLiteral("image “Glucose chart, "));
    const qsizetype average = first(QStringLiteral("label “Average, "));
    ASSERT_GE(span, 0);
    ASSERT_GE(chart, 0);
    ASSERT_GE(average, 0);
    EXPECT_LT(span, chart);
    EXPECT_LT(chart, average);
}

TEST_F(ScreenReader, ChartStepsAreSpoken)
{
    show(QStringLiteral("dashboard fresh"));
    // To the chart, then a step left selects the newest reading but one.
    for (int i = 0; i < 20 && !stage->focused().startsWith(QStringLiteral("image")); ++i) {
        key("Tab");
    }
    ASSERT_TRUE(stage->focused().startsWith(QStringLiteral("image “Glucose chart, "))) << stage->focused().toStdString();
    session->takeEvents();
    key("Left");
    EXPECT_TRUE(heard(QStringLiteral("object:property-change:accessible-name"), QStringLiteral("image"),
                      QStringLiteral("Selected reading, ")))
        << heardSoFar.join(u'\n').toStdString();
    EXPECT_TRUE(stage->focused().contains(QStringLiteral(" milligrams per deciliter, "))) << stage->focused().toStdString();
}

TEST_F(ScreenReader, UrgentLowIsAnnouncedAndANewReadingIsSpoken)
{
    show(QStringLiteral("dashboard fresh"));
    focusReading();
    if (HasFatalFailure()) {
        return;
    }
    session->takeEvents();

    // A new reading: the focused reading's name changes, which Orca reads out.
    ASSERT_EQ(stage->send(QStringLiteral("reading 131")), QString());
    EXPECT_TRUE(heard(QStringLiteral("object:property-change:accessible-name"), QStringLiteral("label"),
                      QStringLiteral("131 milligrams per deciliter")))
        << heardSoFar.join(u'\n').toStdString();

    // An urgent low: a notification object appears, which Orca speaks wherever the focus is.
    ASSERT_EQ(stage->send(QStringLiteral("reading 48")), QString());
    EXPECT_TRUE(heard(QStringLiteral("object:state-changed:showing"), QStringLiteral("notification"), QStringLiteral("Urgent low")))
        << heardSoFar.join(u'\n').toStdString();
    const QString tree = dump(QStringLiteral("dashboard after an urgent low"));
    EXPECT_FALSE(line(tree, QStringLiteral("notification"), QStringLiteral("Urgent low")).isEmpty()) << tree.toStdString();

    // Back in range: the announcement is taken away, nothing new is said.
    heardSoFar.clear();
    ASSERT_EQ(stage->send(QStringLiteral("reading 120")), QString());
    EXPECT_FALSE(heard(QStringLiteral("object:state-changed:showing"), QStringLiteral("notification"), QString(), 300))
        << heardSoFar.join(u'\n').toStdString();
}

// What the alarms must make a screen reader say wherever the focus is: each is a notification
// that appears in the same turn of the event loop as the change of state (so before anything
// the stage does next), not on a later redraw.
TEST_F(ScreenReader, AlertsAreAnnouncedAsTheyHappen)
{
    struct AlertCase {
        const char* shown;
        const char* command;
        const char* said;
    };
    // A pause shows once the reading is no longer current (until then the reading is).
    const AlertCase cases[] = {
        {"fresh", "reading 48", "Urgent low"},
        {"stale", "paused", "Glucose updates paused"},
        {"fresh", "advance 1500", "Signal lost"},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.command);
        show(QStringLiteral("dashboard ") + QString::fromLatin1(c.shown));
        ASSERT_EQ(stage->send(QString::fromLatin1(c.command)), QString());
        bool said = false;
        QStringList events;
        for (const Event& e : stage->eventsSoFar()) {
            events << e.type + QStringLiteral(" ") + roleAndName(e);
            said = said || (e.type == u"object:state-changed:showing" && e.detail1 == 1 && e.role == u"notification"
                            && e.name == QString::fromUtf8(c.said));
        }
        EXPECT_TRUE(said) << events.join(u'\n').toStdString();
    }
}

// Nothing is renamed to the name it has, and a new reading on the focused reading is said
// once: the minute its age moves on just before is not said on its own, whether the reading is
// current, out of date or the last one before the signal was lost.
TEST_F(ScreenReader, DashboardSaysEachChangeOnce)
{
    for (const char* state : {"fresh", "stale", "signalLost"}) {
        SCOPED_TRACE(state);
        show(QStringLiteral("dashboard ") + QString::fromLatin1(state));
        focusReading();
        if (HasFatalFailure()) {
            return;
        }
        session->takeEvents();
        RenameLog renames;
        for (int value : {118, 124, 130}) {
            SCOPED_TRACE(value);
            // The age reaches its next minute, then the reading comes.
            ASSERT_EQ(stage->send(QStringLiteral("advance 60")), QString());
            ASSERT_EQ(stage->send(QStringLiteral("reading %1 0").arg(value)), QString());
            QStringList heroNames;
            for (const Event& e : renames.note(stage->eventsSoFar())) {
                if (e.role == u"label" && e.name.contains(QStringLiteral("glucose, "), Qt::CaseInsensitive)) {
                    heroNames << e.name;
                }
            }
            ASSERT_EQ(heroNames.size(), 1) << heroNames.join(u'\n').toStdString();
            EXPECT_TRUE(heroNames[0].contains(QStringLiteral("%1 milligrams per deciliter").arg(value))) << heroNames[0].toStdString();
        }
        EXPECT_TRUE(renames.repeated.isEmpty()) << renames.report();
    }
}

TEST_F(ScreenReader, PopoverReadsTheReadingAndWalksItsRows)
{
    show(QStringLiteral("popover fresh"));
    const QString tree = dump(QStringLiteral("popover fresh"));
    // The open popover is one of the application's windows (a pop-up window would not be),
    // and its parts are in it: the reading, the chart, today's time in range, the rows.
    EXPECT_TRUE(tree.startsWith(QStringLiteral("frame “Quarnel Brenlowe”"))) << tree.toStdString();
    EXPECT_FALSE(reading(tree).isEmpty()) << tree.toStdString();
    EXPECT_FALSE(line(tree, QStringLiteral("panel"), QStringLiteral("Time in range today, ")).isEmpty()) << tree.toStdString();
    for (const char* row : {"Open Dashboard", "Settings…", "Quit Quarnel Brenlowe"}) {
        EXPECT_FALSE(line(tree, QStringLiteral("push button"), QString::fromUtf8(row)).isEmpty()) << row << "\n" << tree.toStdString();
    }
    EXPECT_TRUE(stage->focused().startsWith(QStringLiteral("label “")) && stage->focused().contains(QStringLiteral("Glucose, ")))
        << tree.toStdString();
    EXPECT_FALSE(line(tree, QStringLiteral("page tab list"), QStringLiteral("Chart span")).isEmpty()) << tree.toStdString();
    EXPECT_FALSE(line(tree, QStringLiteral("image"), QStringLiteral("Glucose chart, ")).isEmpty()) << tree.toStdString();
    EXPECT_FALSE(line(tree, QStringLiteral("push button"), QStringLiteral("Check for a new reading")).isEmpty()) << tree.toStdString();

    // The arrows move the highlight, and the focus with it.
    key("Down");
    EXPECT_EQ(stage->focused(), QStringLiteral("push button “Open Dashboard”"));
    key("Down");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^push button “(Show|Hide) Desktop Widget”$")).match(stage->focused()).hasMatch())
        << stage->focused().toStdString();

    // Tab reaches the refresh button, the span picker and every row, each named.
    show(QStringLiteral("popover fresh"));
    const QStringList order = tabOrder(8, QStringLiteral("popover fresh"));
    SCOPED_TRACE(order.join(u'\n').toStdString());
    EXPECT_TRUE(order.contains(QStringLiteral("push button “Check for a new reading”")));
    EXPECT_TRUE(order.contains(QStringLiteral("page tab “3 hours”")));
    EXPECT_TRUE(order.contains(QStringLiteral("push button “Quit Quarnel Brenlowe”")));
    for (const QString& stop : order) {
        // Every stop is named, and none is a bare panel (or lost focus) that says nothing of its own.
        EXPECT_FALSE(stop.isEmpty() || stop.endsWith(QStringLiteral("“”")) || stop.startsWith(QStringLiteral("filler ")))
            << "a Tab stop that says nothing: " << stop.toStdString();
    }
}

// Every opening is heard, and once: one activation of the window and one focus on the
// reading, also when the opening finds the focus where the last one left it or on a row.
TEST_F(ScreenReader, EveryOpeningOfThePopoverIsHeardOnce)
{
    const auto reopen = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(stage->send(QStringLiteral("close")), QString());
        // The closing's own events (the server's focus change comes a moment later).
        session->waitUntil([] { return false; }, 200);
        session->takeEvents();
        ASSERT_EQ(stage->send(QStringLiteral("open")), QString());
        int activations = 0;
        QStringList focused;
        QStringList events;
        // A second activation or focus came within tens of milliseconds of the first.
        session->waitUntil([&] {
            for (const Event& e : session->takeEvents()) {
                events << e.type + QStringLiteral(" ") + roleAndName(e);
                activations += e.type == u"window:activate" ? 1 : 0;
                if (e.type == u"object:state-changed:focused" && e.detail1 == 1) {
                    focused << roleAndName(e);
                }
            }
            return false;
        }, 600);
        SCOPED_TRACE(events.join(u'\n').toStdString());
        EXPECT_EQ(activations, 1);
        ASSERT_EQ(focused.size(), 1);
        EXPECT_TRUE(focused[0].startsWith(QStringLiteral("label “")) && focused[0].contains(QStringLiteral("Glucose, ")))
            << focused[0].toStdString();
    };
    show(QStringLiteral("popover fresh"));
    reopen("the first opening again");
    reopen("the second opening again");
    reopen("the third opening again");
    key("Down");
    reopen("after the focus was moved to a row");
}

// Opening the popover over the dashboard moves the activation from one window to the other:
// a screen reader hears the popover activated, once, and never the dashboard it leaves, under
// either window manager (each hands the focus about its own way).
TEST_F(ScreenReader, OpeningThePopoverOverTheDashboardActivatesOnlyThePopover)
{
    int ran = 0;
    for (const char* wm : {"xfwm4", "openbox"}) {
        SCOPED_TRACE(wm);
        if (QStandardPaths::findExecutable(QString::fromLatin1(wm)).isEmpty()) {
            std::cout << wm << " is not installed: no run under it" << std::endl;
            continue;
        }
        ++ran;
        ASSERT_EQ(session->setWindowManager(QString::fromLatin1(wm)), QString());
        show(QStringLiteral("dashboard fresh window"));
        // Collects what `command` sets off until the events settle.
        const auto after = [&](const char* command) {
            EXPECT_EQ(stage->send(QString::fromLatin1(command)), QString());
            std::vector<Event> events;
            session->waitUntil([&] {
                for (Event& e : session->takeEvents()) {
                    events.push_back(std::move(e));
                }
                return false;
            }, 800);
            return events;
        };
        // The dashboard's own activation as the window manager hands it the focus.
        session->waitUntil([] { return false; }, 800);
        session->takeEvents();
        for (int opening = 1; opening <= 5; ++opening) {
            SCOPED_TRACE(opening);
            const std::vector<Event> events = after("open");
            QStringList heard;
            QStringList activated;
            for (const Event& e : events) {
                heard << e.type + QStringLiteral(" ") + roleAndName(e)
                             + (e.type.contains(u"state-changed") ? QStringLiteral(" %1").arg(e.detail1) : QString());
                if (e.type == u"window:activate") {
                    activated << roleAndName(e);
                }
            }
            EXPECT_EQ(activated.join(u'\n').toStdString(), "frame “Quarnel Brenlowe”") << heard.join(u'\n').toStdString();
            after("close");
        }
    }
    EXPECT_EQ(session->setWindowManager(QString()), QString());
    if (ran == 0) {
        GTEST_SKIP() << "AT-SPI test skipped: neither window manager is installed";
    }
}

// Opening a window tells a screen reader of a handful of objects, not of every object built in
// it: what is built is named before the window is shown, and read as it is once the window
// shows (hundreds of renames at each opening of the settings window filled Orca's queue, and
// it said nothing of the window for seconds). Nothing is named twice, nor with the name it had.
TEST_F(ScreenReader, OpeningAWindowTellsOfAHandfulOfObjects)
{
    const char* const openings[] = { "settings general", "settings alerts", "settings account signedOut", "onboarding",
        "dashboard fresh window", "widget fresh" };
    for (const char* opening : openings) {
        SCOPED_TRACE(opening);
        // Each opening builds the window anew, as the application does.
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time);
            stage->eventsSoFar(); // what the window shown before set off
            ASSERT_EQ(stage->send(QString::fromLatin1(opening)), QString());
            const std::vector<Event> events = stage->eventsSoFar();
            ASSERT_FALSE(events.empty()) << "the opening was not heard to its end";
            RenameLog renames;
            const std::vector<Event> named = renames.note(events);
            std::map<const void*, int> namesOf;
            QStringList heard;
            for (const Event& e : named) {
                ++namesOf[e.source];
                heard << roleAndName(e);
            }
            std::map<QString, int> types;
            for (const Event& e : events) {
                ++types[e.type
                    + (e.type.contains(u"state-changed") ? QStringLiteral(" %1").arg(e.detail1) : QString())];
            }
            std::cout << opening << ": " << events.size() << " events, " << named.size() << " of them names (";
            for (const auto& [type, count] : types) {
                std::cout << type.toStdString() << " " << count << "; ";
            }
            std::cout << ")" << std::endl;
            // The window shown before goes as this one comes, every object of it no longer
            // showing; what the opening itself sets off is the rest.
            const auto opened = std::count_if(events.begin(), events.end(),
                [](const Event& e) { return !(e.type == u"object:state-changed:showing" && e.detail1 == 0); });
            EXPECT_LE(named.size(), 12u) << heard.join(u'\n').toStdString();
            EXPECT_LE(opened, 30);
            for (const auto& [source, count] : namesOf) {
                EXPECT_EQ(count, 1) << "named more than once as the window opened:\n"
                                    << heard.join(u'\n').toStdString();
            }
            EXPECT_TRUE(renames.repeated.isEmpty()) << renames.report();
        }
    }
}

// Opening the settings window over the dashboard moves the activation from one window to the
// other: a screen reader hears the settings window activated, once, and never the dashboard
// it leaves, under either window manager.
TEST_F(ScreenReader, OpeningSettingsOverTheDashboardActivatesOnlySettings)
{
    int ran = 0;
    for (const char* wm : { "xfwm4", "openbox" }) {
        SCOPED_TRACE(wm);
        if (QStandardPaths::findExecutable(QString::fromLatin1(wm)).isEmpty()) {
            std::cout << wm << " is not installed: no run under it" << std::endl;
            continue;
        }
        ++ran;
        ASSERT_EQ(session->setWindowManager(QString::fromLatin1(wm)), QString());
        show(QStringLiteral("dashboard fresh window"));
        const auto settle = [&] {
            std::vector<Event> events;
            session->waitUntil(
                [&] {
                    for (Event& e : session->takeEvents()) {
                        events.push_back(std::move(e));
                    }
                    return false;
                },
                800);
            return events;
        };
        settle(); // the dashboard's own activation
        for (int opening = 1; opening <= 3; ++opening) {
            SCOPED_TRACE(opening);
            ASSERT_EQ(stage->send(QStringLiteral("settings general over")), QString());
            QStringList heard;
            QStringList activated;
            for (const Event& e : settle()) {
                heard << e.type + QStringLiteral(" ") + roleAndName(e);
                if (e.type == u"window:activate") {
                    activated << roleAndName(e);
                }
            }
            EXPECT_EQ(activated.join(u'\n').toStdString(), "frame “Quarnel Brenlowe Settings”")
                << heard.join(u'\n').toStdString();
            ASSERT_EQ(stage->send(QStringLiteral("closeSettings")), QString());
            settle();
        }
    }
    EXPECT_EQ(session->setWindowManager(QString()), QString());
    if (ran == 0) {
        GTEST_SKIP() << "AT-SPI test skipped: neither window manager is installed";
    }
}

TEST_F(ScreenReader, PopoverStates)
{
    const DashboardCase cases[] = {
        {"stale", "out of date"},
        {"urgentLow", "urgent low"},
        {"noReadings", ""},
    };
    for (const DashboardCase& c : cases) {
        SCOPED_TRACE(c.state);
        show(QStringLiteral("popover ") + QString::fromLatin1(c.state));
        const QString tree = dump(QStringLiteral("popover ") + QString::fromLatin1(c.state));
        if (QString::fromLatin1(c.state) == u"noReadings") {
            EXPECT_FALSE(tree.contains(QStringLiteral("label “Glucose, "))) << tree.toStdString();
            EXPECT_FALSE(line(tree, QStringLiteral("panel"), QStringLiteral("No Readings Yet, ")).isEmpty()) << tree.toStdString();
            // Read before the action rows, and what has the focus: the title and the explanation.
            EXPECT_LT(lineIndex(tree, QStringLiteral("panel “No Readings Yet, ")),
                      lineIndex(tree, QStringLiteral("push button “Open Dashboard”")))
                << tree.toStdString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^panel “No Readings Yet, readings appear here .+\\.”$"))
                            .match(stage->focused())
                            .hasMatch())
                << stage->focused().toStdString();
        } else {
            EXPECT_TRUE(reading(tree).contains(QString::fromUtf8(c.reading))) << tree.toStdString();
        }
    }
}

TEST_F(ScreenReader, OnboardingMovesTheFocusToEachStepsHeading)
{
    show(QStringLiteral("onboarding"));
    const QString welcome = dump(QStringLiteral("onboarding welcome"));
    EXPECT_FALSE(line(welcome, QStringLiteral("heading"), QStringLiteral("Welcome to Quarnel Brenlowe")).isEmpty())
        << welcome.toStdString();

    ASSERT_EQ(stage->send(QStringLiteral("next")), QString());
    EXPECT_TRUE(heard(QStringLiteral("object:state-changed:focused"), QStringLiteral("heading"), QStringLiteral("Before You Start")))
        << heardSoFar.join(u'\n').toStdString();
    EXPECT_EQ(stage->focused(), QStringLiteral("heading “Before You Start”"));

    // The sign-in step puts the focus in the e-mail field; the server picker is labelled.
    ASSERT_EQ(stage->send(QStringLiteral("next")), QString());
    session->waitUntil([&] { return stage->focused().startsWith(QStringLiteral("text")); }, 3000);
    EXPECT_EQ(stage->focused(), QStringLiteral("text “Email”"));
    const QString connect = dump(QStringLiteral("onboarding connect"));
    EXPECT_FALSE(line(connect, QStringLiteral("heading"), QString()).isEmpty()) << connect.toStdString();
}

TEST_F(ScreenReader, SettingsWindowHasATabListHeadingsAndLabelledValues)
{
    show(QStringLiteral("settings general"));
    const QString tree = dump(QStringLiteral("settings general"));
    SCOPED_TRACE(tree.toStdString());
    // The tab row: one tab list with a tab per pane, the shown one selected; it has the focus.
    EXPECT_FALSE(line(tree, QStringLiteral("page tab list"), QStringLiteral("Settings”")).isEmpty());
    for (const char* pane : {"General", "Account", "Alerts", "Menu Bar & Dock", "Widget", "About"}) {
        EXPECT_FALSE(line(tree, QStringLiteral("page tab"), QString::fromUtf8(pane) + QStringLiteral("”")).isEmpty()) << pane;
    }
    EXPECT_TRUE(line(tree, QStringLiteral("page tab"), QStringLiteral("General”")).contains(QStringLiteral("[selected]")));
    EXPECT_FALSE(line(tree, QStringLiteral("page tab"), QStringLiteral("Account”")).contains(QStringLiteral("[selected]")));
    EXPECT_EQ(stage->focused(), QStringLiteral("page tab “General”"));

    // Section headers are headings, read before their rows; a drop-down is labelled by its row,
    // and the value rows read their values.
    const qsizetype glucose = lineIndex(tree, QStringLiteral("heading “Glucose”"));
    const qsizetype units = lineIndex(tree, QStringLiteral("combo box “Automatic"));
    const qsizetype startup = lineIndex(tree, QStringLiteral("heading “Startup”"));
    const qsizetype login = lineIndex(tree, QStringLiteral("check box “Open at login”"));
    ASSERT_GE(glucose, 0);
    ASSERT_GE(units, 0);
    ASSERT_GE(startup, 0);
    ASSERT_GE(login, 0);
    EXPECT_LT(glucose, units);
    EXPECT_LT(units, startup);
    EXPECT_LT(startup, login);
    EXPECT_TRUE(line(tree, QStringLiteral("combo box"), QStringLiteral("Automatic")).contains(QStringLiteral("labelled “Units”")));
    EXPECT_FALSE(line(tree, QStringLiteral("label"), QStringLiteral("Glucose, 1")).isEmpty()) << "the latest reading";
    EXPECT_TRUE(tree.contains(QRegularExpression(QStringLiteral("label “\\d+–\\d+ mg/dL”")))) << "the target range";
    // The chart span: a radio button per span, the chosen one checked.
    qsizetype checked = 0;
    for (const char* span : {"3 hours", "6 hours", "12 hours", "24 hours"}) {
        const QString radio = line(tree, QStringLiteral("radio button"), QString::fromUtf8(span) + QStringLiteral("”"));
        EXPECT_FALSE(radio.isEmpty()) << span;
        checked += radio.contains(QStringLiteral("[checked]")) ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
    EXPECT_FALSE(tree.contains(QRegularExpression(QStringLiteral("scroll pane .*\\[focusable\\]"))));

    // Right: the next tab is selected and said, and its pane shown.
    session->takeEvents();
    key("Right");
    EXPECT_TRUE(heard(QStringLiteral("object:state-changed:focused"), QStringLiteral("page tab"), QStringLiteral("Account")))
        << heardSoFar.join(u'\n').toStdString();
    EXPECT_EQ(stage->focused(), QStringLiteral("page tab “Account”"));
    const QString account = dump(QStringLiteral("settings after Right"));
    EXPECT_TRUE(line(account, QStringLiteral("page tab"), QStringLiteral("Account”")).contains(QStringLiteral("[selected]")))
        << account.toStdString();
    EXPECT_FALSE(line(account, QStringLiteral("heading"), QStringLiteral("Following”")).isEmpty()) << account.toStdString();
    EXPECT_EQ(lineIndex(account, QStringLiteral("heading “Glucose”")), -1) << account.toStdString();
}

// The settings window's panes are refreshed on every change of the store: nothing in them is
// renamed to the name it has (the account's status line with demo data on at a new reading,
// the alert limits' fields and steppers when the person comes again, as the demo data's does
// at every poll), which a screen reader would say again each time. Nor is anything named
// twice with the same name when the window opens (each opening builds it anew).
TEST_F(ScreenReader, SettingsRenameOnlyWhatChanges)
{
    // Each opening builds every pane, whichever is shown; with notifications off the alerts
    // pane offers to open their settings.
    for (const char* opening : {"settings general", "settings account signedOut notificationsOff"}) {
        SCOPED_TRACE(opening);
        stage->eventsSoFar(); // what the window shown before set off
        ASSERT_EQ(stage->send(QString::fromLatin1(opening)), QString());
        RenameLog renames;
        renames.note(stage->eventsSoFar());
        EXPECT_TRUE(renames.repeated.isEmpty()) << renames.report();
    }
    struct UpdateCase {
        const char* window;
        const char* update;
    };
    for (const UpdateCase& c : {UpdateCase{"settings account demo", "reading 120"}, UpdateCase{"settings alerts", "sensor 1"}}) {
        SCOPED_TRACE(c.window);
        show(QString::fromLatin1(c.window));
        RenameLog renames;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(stage->send(QString::fromLatin1(c.update)), QString());
            renames.note(stage->eventsSoFar());
        }
        EXPECT_TRUE(renames.repeated.isEmpty()) << renames.report();
    }
}

TEST_F(ScreenReader, EverySettingsPaneTabsRoundAndBack)
{
    struct PaneCase {
        const char* command;
        std::vector<const char*> stops; // some of the stops on the way round, in order
    };
    const PaneCase cases[] = {
        {"settings general", {"combo box “Automatic", "radio button “3 hours”", "check box “Open at login”"}},
        {"settings account", {"push button “Sign Out…”", "check box “Use demo data”"}},
        {"settings account signedOut", {"text “Email”", "password text “Password”", "combo box “Worldwide”"}},
        {"settings alerts", {"check box “Urgent low”", "text “Alert at or below, in ", "spin button “Alert at or below”", "combo box “Every "}},
        {"settings menuBarAndDock", {"check box “Show in menu bar”", "radio button “", "check box “Show app icon”"}},
        {"settings widget", {"check box “Show desktop widget”", "radio button “"}},
        {"settings about", {}},
    };
    for (const PaneCase& c : cases) {
        SCOPED_TRACE(c.command);
        show(QString::fromLatin1(c.command));
        if (qEnvironmentVariableIsSet("QB_ATSPI_DUMP")) {
            dump(QString::fromLatin1(c.command));
        }
        // The tab list, or the field the pane puts the focus in (the sign-in form's e-mail).
        const QString start = stage->focused();
        ASSERT_FALSE(start.isEmpty());
        // Forward until the first stop again.
        QStringList forward;
        for (int i = 0; i < 60; ++i) {
            const QString stop = stage->focusAfterKey(QStringLiteral("Tab"));
            if (stop == start) {
                break;
            }
            forward << stop;
        }
        ASSERT_EQ(stage->focused(), start) << "Tab never came back round:\n" << forward.join(u'\n').toStdString();
        QStringList backward;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            backward.prepend(stage->focusAfterKey(QStringLiteral("Backtab")));
        }
        const QString back = stage->focusAfterKey(QStringLiteral("Backtab"));
        EXPECT_EQ(back, start) << "Shift+Tab goes round to the first stop";
        EXPECT_EQ(stage->focused(), start) << "as the tree says too";
        EXPECT_EQ(backward, forward) << "Shift+Tab walks the same stops backwards:\n" << backward.join(u'\n').toStdString();
        const QStringList round = QStringList{start} + forward;
        if (qEnvironmentVariableIsSet("QB_ATSPI_DUMP")) {
            std::cout << "== Tab order: " << c.command << "\n" << round.join(u'\n').toStdString() << "\n" << std::endl;
        }
        qsizetype from = 0;
        for (const char* expected : c.stops) {
            qsizetype at = -1;
            for (qsizetype i = from; i < round.size() && at < 0; ++i) {
                at = round[i].startsWith(QString::fromUtf8(expected)) ? i : -1;
            }
            EXPECT_GE(at, 0) << "no stop " << expected << " in order:\n" << round.join(u'\n').toStdString();
            from = at < 0 ? from : at + 1;
        }
        EXPECT_EQ(round.filter(QRegularExpression(QStringLiteral("^page tab “"))).size(), 1)
            << "the tab row is one stop:\n" << round.join(u'\n').toStdString();
        for (const QString& stop : round) {
            EXPECT_FALSE(stop.isEmpty() || stop.startsWith(QStringLiteral("filler ")) || stop.startsWith(QStringLiteral("panel "))
                         || stop.startsWith(QStringLiteral("scroll pane ")) || stop.endsWith(QStringLiteral("“”")))
                << "a Tab stop that says nothing of its own: " << stop.toStdString();
        }
    }
}

TEST_F(ScreenReader, DesktopWidgetIsOneButtonThatSaysTheReading)
{
    const DashboardCase cases[] = {
        {"fresh", "milligrams per deciliter"},
        {"urgentLow", "48 milligrams per deciliter"},
        {"noReadings", "No readings yet"},
    };
    for (const DashboardCase& c : cases) {
        SCOPED_TRACE(c.state);
        show(QStringLiteral("widget ") + QString::fromLatin1(c.state));
        const QString tree = dump(QStringLiteral("widget ") + QString::fromLatin1(c.state));
        EXPECT_TRUE(tree.startsWith(QStringLiteral("push button “"))) << tree.toStdString();
        EXPECT_TRUE(tree.section(u'\n', 0, 0).contains(QString::fromUtf8(c.reading))) << tree.toStdString();
    }

    // A new reading renames the button, which a screen reader that keeps names learns of.
    show(QStringLiteral("widget fresh"));
    ASSERT_EQ(stage->send(QStringLiteral("reading 131")), QString());
    EXPECT_TRUE(heard(QStringLiteral("object:property-change:accessible-name"), QStringLiteral("push button"),
                      QStringLiteral("131 milligrams per deciliter")))
        << heardSoFar.join(u'\n').toStdString();
}

} // namespace

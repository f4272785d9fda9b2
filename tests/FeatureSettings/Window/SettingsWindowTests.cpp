/*
 * Tests the settings window from its parts up to the whole: the table of panes, the store of
 * measured heights, the version text and the placing on a screen are checked with plain values,
 * and the window through a rig. In the window tests a pane is selected by click, key,
 * accessibility call or setter, the rig settles, and the visible pane, checked tab, focus ring or
 * geometry is read. The selection is the shared state that ties tabs, panes and window height
 * together.
 */
#include "FeatureSettings/support/SettingsRig.h"
#include "FeatureSettings/support/TestEvents.h"

#include "CorlaDesign/Widgets/SymbolGlyphs.h"
#include "FeatureSettings/Panes/AboutPane.h"
#include "FeatureSettings/Window/ScreenFit.h"

#include <QScreen>
#include <QScrollBar>

using namespace FeatureSettings;
using namespace FeatureSettingsTests;

namespace {

/// The first control of a pane, as Tab from the tab row (or wrapping round) reaches it.
QWidget* firstControl(SettingsPaneContent& content)
{
    QWidget* first = content.form().nextInFocusChain();
    // The focus chain is a ring, so coming back to the form means nothing was found and gives
    // null. Visibility is asked relative to the form, so a control is also found while its pane as
    // a whole is hidden.
    while (first != &content.form() && !(first->focusPolicy() & Qt::TabFocus && first->isVisibleTo(&content.form()))) {
        first = first->nextInFocusChain();
    }
    return first != &content.form() ? first : nullptr;
}

TEST(SettingsPaneTable, RawValuesTitlesSymbolsAndDefaultHeights)
{
    struct Row {
        SettingsPane pane;
        const char* raw;
        const char* title;
        const char* symbol;
        double height;
    };
    const Row rows[] = {
        {SettingsPane::general, "general", "General", "gearshape", 413},
        {SettingsPane::account, "account", "Account", "person.crop.circle", 464},
        {SettingsPane::alerts, "alerts", "Alerts", "bell.badge", 680},
        {SettingsPane::menuBarAndDock, "menuBarAndDock", "Menu Bar & Dock", "menubar.dock.rectangle", 653},
        {SettingsPane::widget, "widget", "Widget", "widget.small", 443},
        {SettingsPane::about, "about", "About", "info.circle", 611},
    };
    // Fatal, because the loop uses one index for both tables and would otherwise read past the
    // shorter one.
    ASSERT_EQ(std::size(rows), allSettingsPanes.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allSettingsPanes[i], row.pane) << "tab order";
        EXPECT_EQ(rawValue(row.pane), row.raw);
        EXPECT_EQ(settingsPaneFromRawValue(row.raw), row.pane);
        EXPECT_EQ(title(row.pane), QString::fromUtf8(row.title));
        EXPECT_EQ(systemImage(row.pane), row.symbol);
        EXPECT_TRUE(corla::widgets::hasSymbol(systemImage(row.pane))) << row.symbol << " has a glyph";
        EXPECT_EQ(defaultHeight(row.pane), row.height);
    }
    // Near misses: a title in place of a raw value, a capital letter, nothing at all, and a
    // trailing space. The lookup has to match exactly.
    for (const char* other : {"Menu Bar & Dock", "General", "", "alerts "}) {
        EXPECT_EQ(settingsPaneFromRawValue(other), std::nullopt) << other;
    }
}

TEST(PaneHeightsTest, MeasuredHeightsRoundUpAndCapWhileOthersKeepTheirDefaults)
{
    PaneHeights heights;
    int told = 0;
    QObject::connect(&heights, &PaneHeights::changed, [&] { ++told; });
    EXPECT_EQ(heights.displayed(SettingsPane::alerts), 680) << "before any measurement";
    EXPECT_EQ(heights.displayed(SettingsPane::about), 611);

    struct Case {
        double measured;
        double stored;
        double shown;
    };
    // Fractions round up, so 412.2 is stored as 413 and 413.4 as 414. The cap applies only when
    // showing: 900 is stored as 900 but displayed as 680.
    for (const Case c : {Case{412.2, 413, 413}, Case{413.4, 414, 414}, Case{501, 501, 501}, Case{900, 900, 680}}) {
        heights.record(SettingsPane::general, c.measured);
        EXPECT_EQ(heights.values().at(SettingsPane::general), c.stored) << c.measured;
        EXPECT_EQ(heights.displayed(SettingsPane::general), c.shown) << c.measured;
    }
    // NaN is listed apart from zero and negatives because every ordered comparison with it is
    // false, so a check for "zero or less" alone would let it through.
    for (const double ignored : {0.0, -3.0, std::nan("")}) {
        heights.record(SettingsPane::general, ignored);
        EXPECT_EQ(heights.values().at(SettingsPane::general), 900) << ignored << " leaves the stored height";
    }
    EXPECT_EQ(heights.displayed(SettingsPane::account), 464) << "only the pane's own entry is written";
    // One signal for each of the four stored heights and none for the three ignored ones. The
    // first counts too, although 413 equals the General pane's default.
    EXPECT_EQ(told, 4);

    heights.setValues(heights.values());
    EXPECT_EQ(told, 4) << "an equal dictionary tells nobody";
    // A different dictionary is announced once.
    heights.setValues({{SettingsPane::about, 300}});
    EXPECT_EQ(told, 5);
}

TEST(AboutInfoTest, VersionTextAndFallbacks)
{
    // The arguments are name, version and build. The build goes in brackets unless it is empty or
    // repeats the version; an empty version falls back to 1.0, and an empty name to the
    // application's own.
    EXPECT_EQ(AboutInfo::from("Q", "2.1", "57").versionText(), "Version 2.1 (57)");
    EXPECT_EQ(AboutInfo::from("Q", "2.1", "2.1").versionText(), "Version 2.1");
    EXPECT_EQ(AboutInfo::from("Q", "2.1", "").versionText(), "Version 2.1");
    EXPECT_EQ(AboutInfo::from("", "", "").versionText(), "Version 1.0");
    EXPECT_EQ(AboutInfo::from("", "", "").name, "Quarnel Brenlowe");
}

TEST(SettingsWindow, OpensOnGeneralAndFollowsTheSelectionBothWays)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    EXPECT_EQ(view.selectedPane(), SettingsPane::general);
    for (const SettingsPane pane : allSettingsPanes) {
        // Hidden panes are checked for width as well, since all of them must already have the
        // window's 560 points before they are first shown.
        EXPECT_EQ(view.content(pane).isVisible(), pane == SettingsPane::general);
        EXPECT_EQ(view.content(pane).width(), 560) << rawValue(pane);
    }
    std::vector<SettingsPane> chosen;
    QObject::connect(&view, &SettingsView::selectedPaneChanged, [&](SettingsPane pane) { chosen.push_back(pane); });
    view.tabBar().tab(SettingsPane::about).click();
    rig.settle();
    EXPECT_EQ(view.selectedPane(), SettingsPane::about);
    // Exactly one entry, so a click reports the new pane once and does not echo it when the view
    // updates itself.
    EXPECT_EQ(chosen, std::vector{SettingsPane::about}) << "a tab choice is written to the binding";
    EXPECT_TRUE(view.content(SettingsPane::about).isVisible());
    EXPECT_FALSE(view.content(SettingsPane::general).isVisible());
    EXPECT_TRUE(view.tabBar().tab(SettingsPane::about).isChecked());

    view.setSelectedPane(SettingsPane::alerts);
    rig.settle();
    EXPECT_TRUE(view.content(SettingsPane::alerts).isVisible()) << "a change from outside switches the tab";
    EXPECT_TRUE(view.tabBar().tab(SettingsPane::alerts).isChecked());
    EXPECT_FALSE(view.tabBar().tab(SettingsPane::about).isChecked());
}

TEST(SettingsWindow, TheTabRowIsOneStopThatTheArrowKeysWalk)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    PaneTabBar& bar = view.tabBar();
    EXPECT_EQ(bar.focusPolicy(), Qt::TabFocus);
    for (const SettingsPane pane : allSettingsPanes) {
        EXPECT_EQ(bar.tab(pane).focusPolicy(), Qt::NoFocus) << "the tabs are no Tab stops of their own: " << rawValue(pane);
    }
    std::vector<SettingsPane> chosen;
    QObject::connect(&view, &SettingsView::selectedPaneChanged, [&](SettingsPane pane) { chosen.push_back(pane); });
    // General is the first tab, so Left has nowhere to go. The list checked below has no entry for
    // it, so the press sends no signal either.
    pressKey(&bar, Qt::Key_Left);
    EXPECT_EQ(view.selectedPane(), SettingsPane::general) << "the row does not wrap round";
    // Five presses go from the first of six tabs to the last; the two extra ones must neither wrap
    // round nor report the last pane again, which is why chosen holds just five entries.
    for (int i = 0; i < 7; ++i) {
        pressKey(&bar, Qt::Key_Right);
    }
    rig.settle();
    EXPECT_EQ(view.selectedPane(), SettingsPane::about);
    EXPECT_TRUE(view.content(SettingsPane::about).isVisible());
    EXPECT_EQ(chosen, (std::vector{SettingsPane::account, SettingsPane::alerts, SettingsPane::menuBarAndDock,
                                   SettingsPane::widget, SettingsPane::about}));
    pressKey(&bar, Qt::Key_Left);
    EXPECT_EQ(view.selectedPane(), SettingsPane::widget);
    EXPECT_TRUE(bar.tab(SettingsPane::widget).isChecked());
    // The accessible interface speaks in integers, which are the pane's enum value.
    EXPECT_EQ(bar.accessibleChosen(), static_cast<int>(SettingsPane::widget));
    bar.accessibleChoose(static_cast<int>(SettingsPane::account));
    EXPECT_EQ(view.selectedPane(), SettingsPane::account) << "a screen reader's press switches the pane";
}

TEST(SettingsWindow, AClickOnATabHidesTheKeyboardRingUntilTheNextKey)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    rig.activate();
    PaneTabBar& bar = view.tabBar();
    // Moves the focus off the tab row first. Setting focus on a widget that already has it sends
    // no focus event, and the ring depends on the Tab reason carried by that event.
    view.setFocus();
    bar.setFocus(Qt::TabFocusReason);
    rig.settle();
    EXPECT_TRUE(bar.tab(SettingsPane::general).showsFocusRing());
    bar.tab(SettingsPane::alerts).click();
    rig.settle();
    EXPECT_EQ(view.selectedPane(), SettingsPane::alerts);
    for (const SettingsPane pane : allSettingsPanes) {
        EXPECT_FALSE(bar.tab(pane).showsFocusRing()) << rawValue(pane);
    }
    // The key moves on from Alerts, the tab just clicked, and brings the ring back on the newly
    // chosen tab alone.
    pressKey(&bar, Qt::Key_Right);
    EXPECT_TRUE(bar.tab(SettingsPane::menuBarAndDock).showsFocusRing());
    EXPECT_FALSE(bar.tab(SettingsPane::alerts).showsFocusRing());

    // A click with the focus inside the pane being left: hiding the pane hands the focus on as
    // Tab focus, which is still no keyboard use.
    QWidget* control = firstControl(view.content(SettingsPane::menuBarAndDock));
    ASSERT_NE(control, nullptr);
    control->setFocus(Qt::TabFocusReason);
    rig.settle();
    // Fatal, because the click below tests the handing on of focus only if the focus really is
    // inside the pane being left.
    ASSERT_TRUE(control->hasFocus());
    PaneTab& general = bar.tab(SettingsPane::general);
    clickAt(&general, QRectF(general.rect()).center());
    rig.settle();
    EXPECT_EQ(view.selectedPane(), SettingsPane::general);
    for (const SettingsPane pane : allSettingsPanes) {
        EXPECT_FALSE(bar.tab(pane).showsFocusRing()) << rawValue(pane);
    }
}

TEST(SettingsWindow, AControlReachedFromOutsideThePaneScrollsIntoView)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    view.setSelectedPane(SettingsPane::alerts);
    rig.settle();
    SettingsPaneContent& content = view.content(SettingsPane::alerts);
    QScrollBar* bar = content.scrollArea().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the Alerts pane is taller than its window";
    // Scrolling to the very end pushes the first control out above the viewport, so giving it
    // focus has to scroll the pane back.
    bar->setValue(bar->maximum());
    QWidget* first = firstControl(content);
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    rig.settle();
    // The control's corner in viewport coordinates: a top of at least 0 and a bottom within the
    // viewport's height mean it is wholly visible.
    const QPoint top = first->mapTo(content.scrollArea().viewport(), QPoint(0, 0));
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + first->height(), content.scrollArea().viewport()->height());
}

TEST(SettingsWindow, GrowingWithItsPaneTheWindowStaysInsideTheScreen)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    const QRect available = view.screen()->availableGeometry();
    // Leaves only about 10 points below the window while the short General pane is shown, so
    // growing downwards for the Alerts pane would run off the screen.
    view.move(available.left() + 40, available.bottom() - view.frameGeometry().height() - 10);
    rig.settle();
    view.setSelectedPane(SettingsPane::alerts);
    rig.settle();
    const QRect frame = view.frameGeometry();
    EXPECT_GT(frame.height(), 450) << "the Alerts pane is the tallest";
    EXPECT_TRUE(available.contains(frame)) << "frame " << frame.y() << "+" << frame.height() << " in "
                                           << available.y() << "+" << available.height();
    EXPECT_EQ(frame.left(), available.left() + 40) << "moved up only";
}

// A tab left of the shown one: the window keeps its top edge when both panes fit below it one
// at a time, though not together.
TEST(SettingsWindow, PickingATabToTheLeftKeepsTheWindowsTopEdge)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    const QRect available = view.screen()->availableGeometry();
    struct Case {
        SettingsPane from;
        SettingsPane to;
    };
    for (const Case c : {Case{SettingsPane::alerts, SettingsPane::general}, Case{SettingsPane::about, SettingsPane::widget},
                         Case{SettingsPane::widget, SettingsPane::account}}) {
        // Besides measuring, this leaves the given pane selected. The starting pane is therefore
        // measured last, so that the window already shows it when the move is made.
        const auto heightOf = [&](SettingsPane pane) {
            view.setSelectedPane(pane);
            rig.settle();
            return view.frameGeometry().height();
        };
        const int toHeight = heightOf(c.to);
        const int fromHeight = heightOf(c.from);
        // Puts the top edge where the taller of the two windows ends 4 points above the bottom of
        // the available area. Each pane fits there on its own, so neither gives a reason to move
        // the window.
        const int top = available.top() + available.height() - std::max(fromHeight, toHeight) - 4;
        ASSERT_GT(top, available.top()) << rawValue(c.from);
        // Checks that the setup can tell the cases apart: both frames stacked, with the tab row
        // counted once, must overrun the screen. Otherwise a switch that briefly made room for
        // both panes would go unnoticed.
        ASSERT_GT(top + fromHeight + toHeight - view.tabBar().height(), available.top() + available.height())
            << "together the two panes would not fit below that edge: " << rawValue(c.from);
        view.move(available.left() + 40, top);
        rig.settle();
        // Confirms that the move took effect before the switch, so a later difference can only
        // come from the change of pane.
        ASSERT_EQ(view.frameGeometry().top(), top);
        view.setSelectedPane(c.to);
        rig.settle();
        EXPECT_EQ(view.frameGeometry().top(), top) << rawValue(c.from) << " to " << rawValue(c.to);
        EXPECT_EQ(view.frameGeometry().height(), toHeight);
    }
}

TEST(ScreenFitTest, ThePaneGivesWayToAShortScreenAndTheWindowMovesInside)
{
    // 1366 × 768 less a 32-point panel; a 37-point title bar; the 58-point tab row.
    EXPECT_EQ(ScreenFit::paneLimit(736, 37, 58, 680), 641);
    // The limit is the available height less title bar and tab row, kept between a minimum and the
    // usual maximum. Here 1048 - 37 - 58 = 953, which is cut to 680; below, 250 - 37 - 58 = 155
    // gives way to the minimum.
    EXPECT_EQ(ScreenFit::paneLimit(1048, 37, 58, 680), 680) << "a tall screen keeps the usual maximum";
    EXPECT_EQ(ScreenFit::paneLimit(250, 37, 58, 680), ScreenFit::minimumPaneHeight);

    // The available area runs from 32 to 768 down the screen. A window 700 high at 176 would end
    // at 876, which is 108 too low, so it goes up to 68.
    const QRect available(0, 32, 1366, 736);
    EXPECT_EQ(ScreenFit::placed(QRect(403, 176, 560, 700), available), QPoint(403, 68)) << "moved up, no further";
    EXPECT_EQ(ScreenFit::placed(QRect(403, 176, 560, 500), available), QPoint(403, 176)) << "inside: left alone";
    // Both directions at once: 1000 + 560 passes the right edge at 1366 by 194, giving 806, and
    // the top at 10 is brought down to 32.
    EXPECT_EQ(ScreenFit::placed(QRect(1000, 10, 560, 500), available), QPoint(806, 32));
    // At 900 the window is taller than the 736 available, so one edge has to overhang. The top
    // edge wins and the bottom runs over.
    EXPECT_EQ(ScreenFit::placed(QRect(403, 176, 560, 900), available), QPoint(403, 32))
        << "too tall: the title bar stays on screen";
}

TEST(SettingsWindow, EachPaneTakesItsMeasuredHeightAndTheWindowFollows)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    for (const SettingsPane pane : allSettingsPanes) {
        view.setSelectedPane(pane);
        rig.settle();
        SettingsPaneContent& content = view.content(pane);
        const double measured = content.contentHeight();
        ASSERT_GT(measured, 0) << rawValue(pane);
        // The height is stored whole and uncapped; only the content's own height below is held to
        // the limit.
        EXPECT_EQ(view.paneHeights().values().at(pane), std::ceil(measured)) << rawValue(pane);
        EXPECT_LE(content.heightLimit(), 680.0);
        // The limit can be lower than 680 on a short screen, so the expected height is taken from
        // the pane's own limit and not from a constant.
        EXPECT_EQ(content.height(), std::min(content.heightLimit(), std::ceil(measured))) << rawValue(pane);
        EXPECT_EQ(view.height(), view.tabBar().height() + content.height()) << "the window takes the pane's height";
        EXPECT_EQ(view.width(), 560);
        EXPECT_LE(content.form().minimumSizeHint().width(), 560)
            << "no row widens the form past the window, or its cards would end nearer the edge: " << rawValue(pane);
    }
}

TEST(SettingsWindow, AboutPaneShowsTheApplicationAndTheStandingNotices)
{
    SettingsRig rig;
    SettingsView& view = rig.make();
    AboutPane& about = rig.pane<AboutPane>(SettingsPane::about);
    EXPECT_FALSE(about.nameLabel().text().isEmpty());
    EXPECT_TRUE(about.versionLabel().text().startsWith("Version "));
    const auto sections = about.sections();
    // Fatal, because the sections are read by index below; the same goes for the three rows of the
    // second one.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0]->header(), nullptr);
    EXPECT_EQ(sections[1]->header()->text(), "Important");
    ASSERT_EQ(sections[1]->visibleRows().size(), 3u);
    // The accessible name joins the row's title to further text with a comma. Checking only the
    // start leaves that further text free to change.
    EXPECT_TRUE(sections[1]->visibleRows()[0]->accessibleName().startsWith("Not a medical device, "));
    EXPECT_EQ(sections[2]->header()->text(), "Acknowledgements");
    (void)view;
}

} // namespace

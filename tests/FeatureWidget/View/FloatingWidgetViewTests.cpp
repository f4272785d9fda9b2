// The widget view: its redraw schedule, when it repaints, what it lets assistive technology
// do, the lagging layout, the skin it wears and how it changes, and pictures of the window
// in every skin, size, face and state.
#include "../Controller/WidgetRig.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"
#include "FeatureWidget/View/WidgetRedrawSchedule.h"
#include "FeatureWidget/View/WidgetStage.h"
#include "TestSupport/Locales.h"

#include <QAccessible>
#include <QDir>
#include <QRegularExpression>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace WidgetTest;
using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;

namespace {

using TestSupport::english;

// The widget's picture at `scale`, drawn as the window system asks the window for it.
QImage windowPicture(QWidget& widget, double scale)
{
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The share of pixels in which some channel differs by more than a few levels.
double difference(const QImage& first, const QImage& second)
{
    if (first.size() != second.size()) {
        return 1;
    }
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = ra[x];
            const QRgb q = rb[x];
            if (std::abs(qRed(p) - qRed(q)) > 6 || std::abs(qGreen(p) - qGreen(q)) > 6
                || std::abs(qBlue(p) - qBlue(q)) > 6 || std::abs(qAlpha(p) - qAlpha(q)) > 6) {
                ++differing;
            }
        }
    }
    return static_cast<double>(differing) / static_cast<double>(a.width() * a.height());
}

// Puts the hidden widget in `skin`, `size` and `face`, then shows it (English, UTC) with
// nothing animating.
FloatingWidgetView& present(WidgetRig& rig, WidgetSkin skin, WidgetSize size, WidgetFace face)
{
    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    rig.h.settings->setWidgetSkin(skin);
    rig.h.settings->setWidgetSize(size);
    rig.controller->model().setFace(face);
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    FloatingWidgetView& view = *rig.controller->view();
    view.setLocale(english, QTimeZone::utc());
    return view;
}

// Twelve hours of readings five minutes apart in a slow wave that ends at the newest, `mgdL`,
// dated `newest`.
GlucoseFeed wave(double newest, double mgdL)
{
    GlucoseFeed f = feed(newest, 1, person(), std::nullopt, mgdL);
    for (int i = 144; i >= 1; --i) {
        f.history.push_back(reading(newest - 300.0 * i, mgdL + 60 * std::sin(i / 10.0)));
    }
    return f;
}

corla::AnyView skinAlone(WidgetSkin skin, const WidgetState& state, WidgetFace face, WidgetSize size)
{
    if (skin == WidgetSkin::lcd) {
        return LCDWidget{state, face, size};
    }
    return GlassWidget{state, face, size};
}

} // namespace

TEST(WidgetRedrawSchedule, MinutesOfTheReadingsAgeAndDisplayChanges)
{
    struct Case {
        const char* name;
        std::optional<Date> readingDate;
        std::vector<Date> changes;
        Date after;
        Date entry;
    };
    const std::vector<Case> cases{
        {"next whole minute of age", t0 - 90, {}, t0, t0 + 30},
        {"exactly on a minute: the next one", t0 - 120, {}, t0, t0 + 60},
        {"reading dated ahead: its date", t0 + 40, {}, t0, t0 + 40},
        {"no reading: a minute on", std::nullopt, {}, t0, t0 + 60},
        {"a change comes first", t0 - 90, {t0 + 10, t0 + 20}, t0, t0 + 10},
        {"past changes are skipped", t0 - 90, {t0 - 5, t0 + 50}, t0, t0 + 30},
        {"only changes later than the entry", std::nullopt, {t0 + 10}, t0 + 10, t0 + 70},
    };
    for (const Case& c : cases) {
        const WidgetRedrawSchedule s{c.readingDate, c.changes};
        EXPECT_DOUBLE_EQ(s.entryAfter(c.after), c.entry) << c.name;
    }
}

// A steady reading over five idle minutes: a redraw at each minute of its age and at the
// change to "stale" (which falls on one of them) — at most six.
TEST(WidgetRedrawSchedule, FiveIdleMinutesNeedAtMostSixRedraws)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 12));
    const WidgetRedrawSchedule schedule = WidgetRedrawSchedule::make(*h.store);
    EXPECT_LE(schedule.changes.size(), WidgetRedrawSchedule::changeLimit);
    int redraws = 0;
    for (Date d = schedule.entryAfter(t0); d <= t0 + 300; d = schedule.entryAfter(d)) {
        ++redraws;
    }
    EXPECT_GE(redraws, 5);
    EXPECT_LE(redraws, 6);
}

TEST(FloatingWidgetView, RepaintsOnlyWhenWhatItShowsChanges)
{
    WidgetRig rig;
    rig.h.store->applyFeed(feed(t0 - 60, 12));
    FloatingWidgetView& view = *rig.controller->view();
    rig.settle();
    const int before = view.paintCount();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(view.nextRedraw());
    EXPECT_DOUBLE_EQ(*view.nextRedraw(), t0 + 60);
    // The same answer again: the store speaks, the picture stays.
    rig.h.store->applyFeed(feed(t0 - 60, 12));
    rig.settle();
    EXPECT_EQ(view.paintCount(), before);
    // A new reading: drawn.
    rig.h.store->applyFeed(feed(t0 - 10, 12, person(), std::nullopt, 150));
    rig.settle();
    EXPECT_GT(view.paintCount(), before);
    // Hidden: nothing scheduled.
    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    EXPECT_EQ(view.nextRedraw(), std::nullopt);
}

TEST(FloatingWidgetView, AccessibilityActionsByContent)
{
    WidgetRig rig;
    FloatingWidgetView& view = *rig.controller->view();
    rig.h.store->applyFeed(feed(t0 - 60));
    EXPECT_EQ(view.actionNames(),
              (QStringList{"Show Trend", "Open Dashboard", "Open Settings", "Hide Widget"}));
    view.activate();
    EXPECT_EQ(rig.controller->model().face(), WidgetFace::trend);
    view.performAction("Show Graph");
    EXPECT_EQ(rig.controller->model().face(), WidgetFace::graph);
    view.performAction("Open Dashboard");
    EXPECT_EQ(rig.dashboards, 1);

    // Signed out: the face stays for the next reading, the skin shows the value face, and
    // activating opens Settings.
    rig.h.store->setDataSource(nullptr);
    EXPECT_EQ(view.faceOnShow(), WidgetFace::value);
    EXPECT_EQ(rig.controller->model().face(), WidgetFace::graph);
    EXPECT_FALSE(view.actionNames().front().startsWith("Show "));
    view.activate();
    EXPECT_EQ(rig.settingsOpened, 1);
    view.performAction("Hide Widget");
    EXPECT_EQ(rig.hides, 1);
}

// Every item of the context menu, picked as a person picks it: the pickers and the toggle
// write the settings (and the panel follows them), the buttons reach the actions. Run under
// the sanitizers, a closure that lost its object aborts here.
TEST(FloatingWidgetView, EveryMenuItemDoesWhatItSays)
{
    WidgetRig rig;
    FloatingWidgetView& view = *rig.controller->view();
    const auto build = [&view] { return std::unique_ptr<QMenu>(view.makeContextMenu(nullptr)); };
    const auto titles = [](const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions()) {
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? "*" : ""));
        }
        return out.join(u'|');
    };
    const auto item = [](const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return static_cast<QAction*>(nullptr);
    };
    const auto submenu = [&item](const QMenu& menu, const QString& text) { return item(menu, text)->menu(); };

    auto menu = build();
    EXPECT_EQ(titles(*menu), "Size|Skin|Keep on Top*|-|Open Dashboard|Settings\u2026|-|Hide Widget");
    EXPECT_EQ(titles(*submenu(*menu, "Size")), "Small*|Medium");
    EXPECT_EQ(titles(*submenu(*menu, "Skin")), "Glass*|LCD");

    struct Pick {
        QString menu;
        QString item;
        std::function<bool()> done;
    };
    CorlaEngine::AppSettings& settings = *rig.h.settings;
    const std::vector<Pick> picks{
        {"Size", "Medium", [&] { return settings.widgetSize() == WidgetSize::medium; }},
        {"Size", "Small", [&] { return settings.widgetSize() == WidgetSize::small; }},
        {"Skin", "LCD", [&] { return settings.widgetSkin() == WidgetSkin::lcd && view.skin() == WidgetSkin::lcd; }},
        {"Skin", "Glass", [&] { return settings.widgetSkin() == WidgetSkin::glass && view.skin() == WidgetSkin::glass; }},
        {"", "Keep on Top", [&] { return settings.widgetLevel() == CorlaEngine::WidgetLevel::desktop; }},
        {"", "Keep on Top", [&] { return settings.widgetLevel() == CorlaEngine::WidgetLevel::floating; }},
        {"", "Open Dashboard", [&] { return rig.dashboards == 1; }},
        {"", "Settings\u2026", [&] { return rig.settingsOpened == 1; }},
        {"", "Hide Widget", [&] { return rig.hides == 1 && !settings.showsFloatingWidget(); }},
    };
    for (const Pick& pick : picks) {
        // The menu is built afresh each time it opens.
        menu = build();
        const QMenu* from = pick.menu.isEmpty() ? menu.get() : submenu(*menu, pick.menu);
        ASSERT_NE(from, nullptr);
        QAction* action = item(*from, pick.item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        rig.settle();
        EXPECT_TRUE(pick.done()) << pick.menu.toStdString() << " " << pick.item.toStdString();
    }
    EXPECT_EQ(rig.hints->lastLevel, CorlaEngine::WidgetLevel::floating) << "the panel follows the level";
    EXPECT_FALSE(rig.controller->isVisible()) << "hidden by its own menu";

    // A menu built now checks what the settings say.
    settings.setWidgetSize(WidgetSize::medium);
    settings.setWidgetSkin(WidgetSkin::lcd);
    settings.setWidgetLevel(CorlaEngine::WidgetLevel::desktop);
    menu = build();
    EXPECT_EQ(titles(*menu), "Size|Skin|Keep on Top|-|Open Dashboard|Settings\u2026|-|Hide Widget");
    EXPECT_EQ(titles(*submenu(*menu, "Size")), "Small|Medium*");
    EXPECT_EQ(titles(*submenu(*menu, "Skin")), "Glass|LCD*");

    // An open menu calls the actions the controller holds when it is picked.
    int replaced = 0;
    rig.controller->setActions(WidgetActions{[&replaced] { ++replaced; }, {}, {}});
    item(*menu, "Open Dashboard")->trigger();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(rig.dashboards, 1);
}

TEST(FloatingWidgetView, GrowingKeepsTheSmallLayoutUntilTheWindowHasGrown)
{
    {
        WidgetRig rig(false);
        FloatingWidgetView& view = *rig.controller->view();
        rig.h.settings->setWidgetSize(WidgetSize::medium);
        EXPECT_EQ(view.layout(), WidgetSize::small);
        // Back to small within the delay: the pending change is dropped.
        rig.h.settings->setWidgetSize(WidgetSize::small);
        EXPECT_EQ(view.layout(), WidgetSize::small);
    }
    {
        WidgetRig rig(true);
        rig.h.settings->setWidgetSize(WidgetSize::medium);
        EXPECT_EQ(rig.controller->view()->layout(), WidgetSize::medium);
        rig.h.settings->setWidgetSize(WidgetSize::small);
        EXPECT_EQ(rig.controller->view()->layout(), WidgetSize::small);
    }
}

// The window wears the skin of the setting, laid out for the size and showing the face, over
// the state at the store's date: its picture is the skin's own.
TEST(FloatingWidgetView, WindowDrawsTheChosenSkinSizeAndFace)
{
    WidgetRig rig(true, false);
    rig.h.store->applyFeed(feed(t0 - 60, 40, person(), std::nullopt, 112));
    for (const WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
        for (const WidgetFace face : allWidgetFaces) {
            std::map<WidgetSkin, QImage> pictures;
            for (const WidgetSkin skin : {WidgetSkin::glass, WidgetSkin::lcd}) {
                FloatingWidgetView& view = present(rig, skin, size, face);
                const QString where = QStringLiteral("%1 %2 %3")
                                          .arg(skin == WidgetSkin::lcd ? "lcd" : "glass", title(face),
                                               size == WidgetSize::medium ? "medium" : "small");
                ASSERT_EQ(view.size(), QSize(size == WidgetSize::medium ? 364 : 170, 170)) << where.toStdString();
                ASSERT_FALSE(view.isAnimating()) << where.toStdString();
                pictures[skin] = windowPicture(view, 1);
                const QImage alone = corla::OffscreenRenderer::render(
                    skinAlone(skin, view.currentState(), face, size), view.renderContext(), 1);
                EXPECT_LT(difference(pictures[skin], alone), 0.002) << where.toStdString();
            }
            // The two skins do not look alike, so the comparison above tells them apart.
            EXPECT_GT(difference(pictures[WidgetSkin::glass], pictures[WidgetSkin::lcd]), 0.3);
        }
    }
}

// A change of skin cross-fades the two skins and a change of layout the two layouts: at the
// start of a change the old picture shows, half-way both, at rest the new one.
TEST(WidgetStage, CrossFadesSkinsAndLayouts)
{
    Harness h;
    h.store->applyFeed(feed(t0 - 60, 40, person(), std::nullopt, 112));
    const WidgetState state = WidgetState::make(*h.store, t0, english, QTimeZone::utc());
    corla::RenderContext c;
    c.locale = english;
    c.timeZone = QTimeZone::utc();
    c.now = t0;
    c.isSnapshotRendering = true;
    struct Case {
        const char* name;
        QString channel;
        WidgetStage from;
        WidgetStage to;
    };
    const WidgetStage glassSmall{standardWidgetSkins(), state, WidgetFace::value, WidgetSkin::glass, WidgetSize::small,
                                 WidgetStage::relayout(WidgetSize::small)};
    WidgetStage lcdSmall = glassSmall;
    lcdSmall.skin = WidgetSkin::lcd;
    WidgetStage lcdMedium = lcdSmall;
    lcdMedium.layout = WidgetSize::medium;
    WidgetStage glassMedium = lcdMedium;
    glassMedium.skin = WidgetSkin::glass;
    const std::vector<Case> cases{
        {"glass to LCD", WidgetStage::skinChannel(), glassSmall, lcdSmall},
        {"LCD to glass", WidgetStage::skinChannel(), lcdSmall, glassSmall},
        {"LCD grows", WidgetStage::layoutChannel(), lcdSmall, lcdMedium},
        {"glass shrinks", WidgetStage::layoutChannel(), glassMedium, glassSmall},
    };
    for (const Case& k : cases) {
        // Both pictures in the window's final size: a growing widget's window is already wide.
        const QSizeF size(364, 170);
        const auto picture = [&](const WidgetStage& stage, std::optional<double> progress) {
            corla::RenderContext at = c;
            if (progress) {
                const bool skin = k.channel == WidgetStage::skinChannel();
                const double from = skin ? static_cast<double>(k.from.skin) : static_cast<double>(k.from.layout);
                const double to = skin ? static_cast<double>(k.to.skin) : static_cast<double>(k.to.layout);
                at.transitions = std::make_shared<const QHash<QString, corla::ChannelTransition>>(
                    QHash<QString, corla::ChannelTransition>{{k.channel, {from, to, *progress}}});
            }
            QImage image = corla::OffscreenRenderer::canvas(size, 1, Qt::transparent);
            QPainter painter(&image);
            corla::OffscreenRenderer::preparePainter(painter);
            stage.paint(painter, QRectF(QPointF(0, 0), size), at);
            return image;
        };
        const QImage before = picture(k.from, std::nullopt);
        const QImage after = picture(k.to, std::nullopt);
        EXPECT_LT(difference(picture(k.to, 0.0), before), 0.002) << k.name;
        const QImage half = picture(k.to, 0.5);
        EXPECT_GT(difference(half, before), 0.05) << k.name;
        EXPECT_GT(difference(half, after), 0.05) << k.name;
        EXPECT_LT(difference(picture(k.to, 1.0), after), 0.002) << k.name;
    }
}

// Settings and clicks change the skin live, and the window animates the change only while it
// is on screen; a hidden widget takes every change at once.
TEST(FloatingWidgetView, ChangesAnimateOnlyOnScreen)
{
    // Under Reduce Motion the panel hides at once; the skin still cross-fades, more briefly.
    WidgetRig rig;
    rig.h.store->applyFeed(feed(t0 - 60, 40, person(), std::nullopt, 112));
    FloatingWidgetView& view = *rig.controller->view();
    rig.settle();
    ASSERT_TRUE(view.isVisible());
    EXPECT_FALSE(view.isAnimating());

    rig.h.settings->setWidgetSkin(WidgetSkin::lcd);
    EXPECT_EQ(view.skin(), WidgetSkin::lcd);
    EXPECT_TRUE(view.isAnimating()) << "the skins cross-fade";

    rig.h.settings->setShowsFloatingWidget(false);
    rig.settle();
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.isAnimating()) << "hidden, nothing runs";
    rig.controller->model().setFace(WidgetFace::graph);
    rig.h.settings->setWidgetSkin(WidgetSkin::glass);
    rig.h.store->applyFeed(feed(t0 - 10, 40, person(), std::nullopt, 50));
    EXPECT_FALSE(view.isAnimating());
    rig.h.settings->setShowsFloatingWidget(true);
    rig.settle();
    EXPECT_FALSE(view.isAnimating()) << "shown as it is now, not as it was";

    // On screen: a click's new face comes in.
    rig.controller->model().setFace(WidgetFace::value);
    EXPECT_TRUE(view.isAnimating());
}

// Without a compositing manager nothing may be clear inside the window's shape: the glass is
// drawn solid in both appearances.
TEST(FloatingWidgetView, WithoutCompositingThePaneIsOpaque)
{
    for (const auto scheme : {Platform::ColorScheme::light, Platform::ColorScheme::dark}) {
        WidgetRig rig;
        rig.appearance.set({scheme, Platform::ColorSchemeContrast::standard, true, false});
        rig.h.store->applyFeed(feed(t0 - 60, 40, person(), std::nullopt, 112));
        FloatingWidgetView& view = *rig.controller->view();
        view.setCompositing(false);
        rig.settle();
        const QImage picture = windowPicture(view, 1);
        // Inside the corners' reach, every pixel.
        const QRect inner = picture.rect().adjusted(24, 24, -24, -24);
        int clear = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                clear += qAlpha(picture.pixel(x, y)) < 255 ? 1 : 0;
            }
        }
        EXPECT_EQ(clear, 0) << (scheme == Platform::ColorScheme::dark ? "dark" : "light");
    }
}

// Five idle minutes of a steady reading on screen: the window paints at its schedule's
// entries, no more than six times, and no entry starts a transition of the skin (whose
// frames would be paints of their own).
TEST(FloatingWidgetView, FiveIdleMinutesOnScreenPaintAtMostSixTimes)
{
    for (const WidgetSkin skin : {WidgetSkin::glass, WidgetSkin::lcd}) {
        const char* name = skin == WidgetSkin::lcd ? "lcd" : "glass";
        WidgetRig rig;
        rig.h.settings->setWidgetSkin(skin);
        rig.h.store->applyFeed(feed(t0 - 60, 12));
        FloatingWidgetView& view = *rig.controller->view();
        rig.settle();
        // The change from the default skin cross-fades: its frames are not idle paints.
        waitUntil([&] { return !view.isAnimating(); });
        const int before = view.paintCount();
        while (view.nextRedraw() && *view.nextRedraw() <= t0 + 300) {
            rig.h.clock.setWall(*view.nextRedraw());
            view.redrawNow();
            rig.settle();
            EXPECT_FALSE(view.isAnimating()) << name << " at " << rig.h.clock.now() - t0 << " s";
        }
        EXPECT_LE(view.paintCount() - before, 6) << name;
        EXPECT_GE(view.paintCount() - before, 4) << name;
    }
}

// The schedule wakes the widget with no reading every minute, and those entries leave the
// picture alone, while a minute of the reading's age and a notice appearing between two
// minutes are drawn. The manual refresh coming back, which the widget does not show, wakes
// it not at all.
TEST(FloatingWidgetView, ScheduledRedrawsPaintOnlyWhatTheyChange)
{
    WidgetRig rig;
    FloatingWidgetView& view = *rig.controller->view();
    // No reading yet: nothing on show ages.
    rig.settle();
    ASSERT_FALSE(view.currentState().reading());
    ASSERT_TRUE(view.nextRedraw());
    int before = view.paintCount();
    for (int i = 0; i < 3; ++i) {
        rig.h.clock.setWall(*view.nextRedraw());
        view.redrawNow();
        rig.settle();
    }
    EXPECT_EQ(view.paintCount(), before) << "no reading, minutes passing";

    rig.h.clock.setWall(t0);
    rig.h.source->then(FeedResult(feed(t0 - 50, 12)));
    TestSupport::runTask(rig.h.store->refresh());
    rig.settle();
    const Date refreshed = *rig.h.store->refreshAvailableAt();
    ASSERT_EQ(refreshed, t0 + 20);
    struct Entry {
        const char* what;
        Date at;
        bool paints;
    };
    const auto walk = [&](const std::vector<Entry>& entries) {
        for (const Entry& e : entries) {
            ASSERT_TRUE(view.nextRedraw()) << e.what;
            EXPECT_DOUBLE_EQ(*view.nextRedraw(), e.at) << e.what;
            rig.h.clock.setWall(*view.nextRedraw());
            before = view.paintCount();
            view.redrawNow();
            rig.settle();
            EXPECT_EQ(view.paintCount() > before, e.paints) << e.what;
        }
    };
    walk({{"the age reaches a minute", t0 + 10, true}});
    EXPECT_EQ(rig.h.store->nextDisplayChange(t0 + 10), t0 + 20) << "the dashboard's refresh button changes";
    ASSERT_TRUE(view.nextRedraw());
    EXPECT_DOUBLE_EQ(*view.nextRedraw(), t0 + 70) << "the widget's next change is the next minute";

    // A failed poll at 30 s: the offline notice shows a minute later, between two minutes.
    rig.h.clock.setWall(t0 + 30);
    rig.h.source->then(FeedResult(std::unexpected(CorlaError::network("offline"))));
    TestSupport::runTask(rig.h.store->refresh());
    rig.settle();
    ASSERT_EQ(rig.h.store->failingSince(), t0 + 30);
    walk({{"the age reaches a minute", t0 + 70, true},
          {"the offline notice appears", t0 + 90, true},
          {"the age reaches a minute", t0 + 130, true}});
    ASSERT_TRUE(view.currentState().reading());
    EXPECT_TRUE(view.currentState().reading()->note);
}

// What the widget says is what it draws: the age in the accessible name is the age on show,
// both of the instant of the last render. Asked between two renders (the schedule's timer may
// fire up to a second late, to share a wake-up), the name is the one already told; across a
// minute of the reading's age, with the store speaking in between, it changes once, to the
// minute drawn.
TEST(FloatingWidgetView, SaysTheMinuteItDrawsAndChangesItOnce)
{
    WidgetRig rig;
    // The last reading came 47 min 59.2 s ago.
    const GlucoseFeed lost = feed(t0 - 2879.2);
    rig.h.store->applyFeed(lost);
    FloatingWidgetView& view = *rig.controller->view();
    view.setLocale(english, QTimeZone::utc());
    rig.settle();
    auto* host = [&]() -> corla::ViewHost<WidgetStage>* {
        for (QWidget* child : view.findChildren<QWidget*>()) {
            if (auto* h = dynamic_cast<corla::ViewHost<WidgetStage>*>(child)) {
                return h;
            }
        }
        return nullptr;
    }();
    ASSERT_NE(host, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);

    const QRegularExpression spokenMinutes(QStringLiteral("No signal for (\\d+) minutes"));
    const QRegularExpression drawnMinutes(QStringLiteral("^No signal for (\\d+) min$"));
    QStringList heard;
    const auto ask = [&](const char* when) {
        SCOPED_TRACE(when);
        const QString name = accessible->text(QAccessible::Name);
        const WidgetReading* drawn = host->view().state.reading();
        ASSERT_NE(drawn, nullptr);
        const QString caption = drawn->statusCaption();
        const auto said = spokenMinutes.match(name);
        const auto shown = drawnMinutes.match(caption);
        ASSERT_TRUE(said.hasMatch()) << name.toStdString();
        ASSERT_TRUE(shown.hasMatch()) << caption.toStdString();
        EXPECT_EQ(said.captured(1), shown.captured(1)) << "said “" << name.toStdString() << "”, drawn “" << caption.toStdString() << "”";
        if (heard.isEmpty() || heard.last() != said.captured(1)) {
            heard << said.captured(1);
        }
    };
    ask("drawn at 47 min 59.2 s");
    ASSERT_TRUE(view.nextRedraw());
    const Date minute48 = *view.nextRedraw();
    EXPECT_NEAR(minute48 - t0, 0.8, 1e-6);
    rig.h.clock.setWall(t0 + 0.5);
    ask("asked at 47 min 59.7 s");
    rig.h.clock.setWall(minute48 + 0.3);
    ask("asked at 48 min 0.3 s, before the late timer fired");
    rig.h.store->applyFeed(lost); // the same answer again: nothing drawn changes
    rig.settle();
    ask("after the store spoke");
    view.redrawNow(); // the timer, late
    rig.settle();
    ask("drawn at 48 min 0.3 s");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(view.nextRedraw());
        rig.h.clock.setWall(*view.nextRedraw());
        view.redrawNow();
        rig.settle();
        ask("at the next whole minute");
    }
    EXPECT_EQ(heard, (QStringList{"47", "48", "49", "50"}));
}

// The window in every skin, size, face and state, light and dark, at 1× and 2×: kept in
// QB_WIDGET_PNG_DIR as <skin>/<appearance>/<size>-<face>-<state>@<scale>x.png when set.
TEST(WidgetWindowPictures, EverySkinSizeFaceAndState)
{
    const QString folder = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    struct Scene {
        QString name;
        std::function<void(Harness&)> stage;
    };
    const std::vector<Scene> scenes{
        {"reading", [](Harness& h) { h.store->applyFeed(wave(t0 - 60, 112)); }},
        {"urgent-low", [](Harness& h) { h.store->applyFeed(wave(t0 - 60, 50)); }},
        {"high", [](Harness& h) { h.store->applyFeed(wave(t0 - 60, 212)); }},
        {"stale", [](Harness& h) { h.store->applyFeed(wave(t0 - 420, 120)); }},
        {"signal-loss", [](Harness& h) { h.store->applyFeed(wave(t0 - 1800, 120)); }},
        {"no-readings",
         [](Harness& h) {
             GlucoseFeed f;
             f.patient = person();
             h.store->applyFeed(f);
         }},
        {"connecting", [](Harness&) {}},
        {"attention", [](Harness& h) { h.store->recordFailure(CorlaError::invalidCredentials(), t0 - 10); }},
        {"signed-out", [](Harness& h) { h.store->setDataSource(nullptr); }},
    };
    const std::vector<double> scales = folder.isEmpty() ? std::vector<double>{1.0} : std::vector<double>{1.0, 2.0};
    for (const Scene& scene : scenes) {
        WidgetRig rig(true, false);
        scene.stage(rig.h);
        const bool reading = WidgetState::make(*rig.h.store, t0, english).reading() != nullptr;
        for (const auto scheme : {Platform::ColorScheme::light, Platform::ColorScheme::dark}) {
            rig.appearance.set({scheme, Platform::ColorSchemeContrast::standard, true, false});
            for (const WidgetSkin skin : {WidgetSkin::glass, WidgetSkin::lcd}) {
                for (const WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                    for (const WidgetFace face : allWidgetFaces) {
                        if (!reading && face != WidgetFace::value) {
                            continue;
                        }
                        FloatingWidgetView& view = present(rig, skin, size, face);
                        for (const double scale : scales) {
                            const QImage image = windowPicture(view, scale);
                            ASSERT_EQ(image.size(), (QSizeF(size == WidgetSize::medium ? 364 : 170, 170) * scale).toSize());
                            if (!folder.isEmpty()) {
                                const QString name
                                    = QStringLiteral("%1/%2/%3-%4-%5@%6x.png")
                                          .arg(skin == WidgetSkin::lcd ? "lcd" : "glass",
                                               scheme == Platform::ColorScheme::dark ? "dark" : "light",
                                               size == WidgetSize::small ? "small" : "medium", title(face).toLower(),
                                               scene.name)
                                          .arg(scale);
                                ASSERT_TRUE(corla::OffscreenRenderer::writePng(image, QDir(folder).filePath(name)));
                            }
                        }
                    }
                }
            }
        }
    }
}

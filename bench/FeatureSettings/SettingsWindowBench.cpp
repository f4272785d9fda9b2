// What the settings window costs on a 2× screen, over a store with two weeks of readings and
// a signed-in account: opening it (all six panes built, the window shown and drawn; target at
// most 150 ms) and switching tab (the new pane laid out, the window resized and drawn again;
// target at most 16 ms, one frame). The window is drawn by the platform's backing store, as
// on screen; the "paints" counter says how many widgets drew per iteration.
#include "../../tests/FeatureSettings/support/TestSurfaceArt.h"
#include "../TwoWeekStore.h"
#include "FeatureSettings/Account/PreviewAccountService.h"
#include "FeatureSettings/SettingsView.h"

#include <QApplication>
#include <QEvent>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using FeatureSettings::SettingsPane;
using FeatureSettings::SettingsView;

/// Counts the paint events every widget receives.
class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Lets the window lay itself out and the backing store draw what changed.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

struct Rig {
    Bench::TwoWeekStore staged;
    std::unique_ptr<FeatureSettings::PreviewAccountService> account =
        FeatureSettings::PreviewAccountService::signedIn("ada@example.com", people());
    std::unique_ptr<FeatureSettings::NotificationPermission> permission =
        FeatureSettings::NotificationPermission::preview(FeatureSettings::NotificationPermission::Status::allowed);

    /// Two people share their readings with the account; the store follows the first.
    std::vector<corla::Patient> people() const
    {
        std::vector<corla::Patient> people = FeatureSettings::PreviewAccountService::twoPeople();
        people.front().id = staged.store->patient()->id;
        return people;
    }

    /// A settings window, built, shown and drawn.
    std::unique_ptr<SettingsView> open()
    {
        auto view = std::make_unique<SettingsView>(*staged.store, *account, *permission, QImage(), [] {},
                                                   FeatureSettingsTests::surfaceArt());
        corla::RenderContext context;
        context.timeZone = QTimeZone::utc();
        context.now = Bench::TwoWeekStore::now;
        view->theme().setContext(context);
        view->show();
        settle();
        return view;
    }

    /// Closes a window and lets what it left behind go.
    static void close(std::unique_ptr<SettingsView> view)
    {
        view.reset();
        settle();
    }
};

/// Stops the benchmark when the screen is not 2× or the window was not drawn.
bool checkDrawn(benchmark::State& state, const SettingsView& view, long paints)
{
    if (view.devicePixelRatioF() != 2) {
        state.SkipWithError("the screen is not at 2x");
        return false;
    }
    if (paints == 0) {
        state.SkipWithError("the window was not drawn");
        return false;
    }
    return true;
}

void BM_SettingsWindowOpen2x(benchmark::State& state)
{
    Rig rig;
    Rig::close(rig.open()); // fonts and glyph caches, as after the application's first window
    PaintCounter counter;
    long iterations = 0;
    for (auto _ : state) {
        std::unique_ptr<SettingsView> view = rig.open();
        state.PauseTiming();
        ++iterations;
        const bool drawn = iterations > 1 || checkDrawn(state, *view, counter.paints);
        Rig::close(std::move(view));
        state.ResumeTiming();
        if (!drawn) {
            break;
        }
    }
    state.counters["paints"] = benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettingsWindowOpen2x)->Unit(benchmark::kMillisecond);

void BM_SettingsTabSwitch2x(benchmark::State& state)
{
    Rig rig;
    std::unique_ptr<SettingsView> view = rig.open();
    // Every pane shown once, as a window open for a while has.
    for (const SettingsPane pane : FeatureSettings::allSettingsPanes) {
        view->setSelectedPane(pane);
        settle();
    }
    PaintCounter counter;
    std::size_t next = 0;
    for (auto _ : state) {
        view->setSelectedPane(FeatureSettings::allSettingsPanes[next]);
        settle();
        next = (next + 1) % FeatureSettings::allSettingsPanes.size();
    }
    if (!checkDrawn(state, *view, counter.paints)) {
        return;
    }
    state.counters["paints"] = benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
    Rig::close(std::move(view));
}
BENCHMARK(BM_SettingsTabSwitch2x)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Widgets on a 2× screen, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

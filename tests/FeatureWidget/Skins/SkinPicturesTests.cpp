#include "FeatureWidget/Skins/Glass/GlassWidget.h"
#include "FeatureWidget/Skins/LCD/LCDWidget.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
#include "SkinFixtures.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace FeatureWidget;
using namespace FeatureWidget::SkinFixtures;
using CorlaEngine::ConnectionNotice;
using CorlaEngine::WidgetSize;

// Both skins in every face, state and size, light and dark, at 1× and 2×. The pictures are
// for people; set QB_WIDGET_PNG_DIR to keep them:
//   QB_WIDGET_PNG_DIR=/tmp/widget build/debug/tests/FeatureWidget/FeatureWidgetTests --gtest_filter='SkinPictures.*'
// gives <folder>/<skin>/<appearance>/<size>-<face>-<state>@<scale>x.png. Without the folder,
// every picture is drawn once at 1× to prove the drawing.

namespace {

struct Scene {
    QString name;
    WidgetState state;
};

std::vector<Scene> scenes()
{
    const auto withNote = [](WidgetReading r, ConnectionNotice n) {
        r.note = std::move(n);
        return r;
    };
    const ConnectionNotice offline{ConnectionNotice::Offline{corla::CorlaError::network("down"), moment - 900}};
    const ConnectionNotice signIn{ConnectionNotice::NeedsAttention{corla::CorlaError::invalidCredentials()}};
    std::vector<Scene> list{
        {"fresh-in-range", state(reading(118, 60))},
        {"fresh-high", state(reading(212, 60, corla::TrendArrow::risingQuickly))},
        {"fresh-urgent-low", state(reading(48, 60, corla::TrendArrow::fallingQuickly))},
        {"fresh-lo", state(reading(38, 60, corla::TrendArrow::falling))},
        {"fresh-attention", state(withNote(reading(131, 60, corla::TrendArrow::stable), signIn))},
        {"stale-offline", state(withNote(reading(142, 480, corla::TrendArrow::falling), offline))},
        {"stale-urgent-low", state(reading(50, 420, corla::TrendArrow::falling))},
        {"signal-lost", state(reading(150, 1560, corla::TrendArrow::rising))},
        {"demo", state(reading(104, 120, corla::TrendArrow::falling), true)},
        {"connecting", state(WidgetMessage{QStringLiteral("antenna.radiowaves.left.and.right"),
                                           QStringLiteral("Connecting"), QStringLiteral("Reaching LibreLinkUp"), false,
                                           true})},
        {"sensor-ended", state(WidgetMessage::sensorEnded(), true)},
        {"signed-out", state(WidgetSignedOut{})},
    };
    Scene mmol{"mmol", state(reading(112, 60, corla::TrendArrow::rising))};
    mmol.state.unit = corla::GlucoseUnit::mmolL;
    list.push_back(mmol);
    return list;
}

} // namespace

TEST(SkinPictures, EveryFaceStateAndSize)
{
    const QString kept = qEnvironmentVariable("QB_WIDGET_PNG_DIR");
    TestSupport::TemporaryFolder temporary;
    const QString folder = kept.isEmpty() ? temporary.path() : kept;
    const std::vector<double> scales = kept.isEmpty() ? std::vector<double>{1.0} : std::vector<double>{1.0, 2.0};
    for (const Scene& scene : scenes()) {
        for (bool dark : {false, true}) {
            const corla::RenderContext c = context(dark);
            for (WidgetSize size : {WidgetSize::small, WidgetSize::medium}) {
                for (WidgetFace face : allWidgetFaces) {
                    if (!scene.state.reading() && face != WidgetFace::value) {
                        continue;
                    }
                    const QString base = QStringLiteral("%1/%2/%3-%4")
                                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                  size == WidgetSize::medium ? QStringLiteral("medium") : QStringLiteral("small"),
                                                  title(face).toLower(), scene.name);
                    for (double scale : scales) {
                        const QImage lcd = corla::OffscreenRenderer::render(LCDWidget{scene.state, face, size}, c, scale);
                        const QImage pane = corla::OffscreenRenderer::render(GlassWidget{scene.state, face, size}, c, scale);
                        ASSERT_EQ(lcd.width(), static_cast<int>((size == WidgetSize::medium ? 364 : 170) * scale));
                        ASSERT_EQ(pane.size(), lcd.size());
                        const QString suffix = QStringLiteral("@%1x.png").arg(static_cast<int>(scale));
                        ASSERT_TRUE(corla::OffscreenRenderer::writePng(lcd, folder + "/lcd/" + base + suffix));
                        ASSERT_TRUE(corla::OffscreenRenderer::writePng(pane, folder + "/glass/" + base + suffix));
                    }
                }
            }
        }
    }
}

#pragma once

#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "FeatureWidget/Skins/LCD/LCDWidgetParts.h"
#include "FeatureWidget/State/WidgetFace.h"
#include "FeatureWidget/State/WidgetState.h"

#include <optional>
#include <vector>

namespace FeatureWidget {

/// The LCD skin: the widget as a small liquid-crystal instrument. A moulded case holds a
/// sunken screen showing the reading in segment digits, a page indicator, legends in the
/// screen's ink, a trend rose and a dot-matrix graph, or a message screen without a reading.
/// It shows the state for the face and size it is given; it keeps no state and handles no
/// input (the widget view speaks for the whole widget).
struct LCDWidget {
    WidgetState state;
    WidgetFace face = WidgetFace::value;
    CorlaEngine::WidgetSize size = CorlaEngine::WidgetSize::small;

    // Dimensions, points.
    static constexpr double caseRadius = 24;
    static constexpr double screenRadius = 14;
    static constexpr double screenInset = 10;
    static constexpr double contentSide = 10;
    static constexpr double contentTop = 7;
    static constexpr double contentBottom = 6;
    static constexpr double rowSpacing = 2;
    static constexpr double topRowHeight = 14;
    static constexpr double bottomRowHeight = 12;
    static constexpr double legendSize = 9.5;
    static constexpr double graphWindow = 43'200;
    static constexpr int graphRows = 10;

    bool isMedium() const { return size == CorlaEngine::WidgetSize::medium; }
    /// A fresh reading in the urgent-low band: the screen turns red.
    bool isFreshUrgentLow() const;
    /// The screen's style in the light or dark appearance.
    const corla::LCDStyle& screenStyle(bool isDark) const;
    /// The style of values and the trend indicator: the screen's, dimmed when the reading is
    /// not fresh.
    corla::LCDStyle valueStyle(const corla::LCDStyle& screen) const;

    double valueDigitHeight() const { return isMedium() ? 62 : 54; }
    int graphColumns() const { return isMedium() ? 52 : 24; }

    /// The notice's short title in capitals, or "DEMO"; none while a fresh reading's notice is
    /// not pressing.
    std::optional<QString> statusLegend() const;
    /// "---", "LO", "HI" or the number, in ASCII digits.
    QString smallValueText(const QLocale& locale) const;
    /// "mmol/L" or "mg/dL".
    QString unitLegend() const;
    /// The trend face's legends beside the indicator (medium only): headline, rate, change.
    std::vector<LCDLegend> trendLegends(const corla::LCDStyle& screen, const QLocale& locale,
                                         const QTimeZone& timeZone) const;
    QString shortAgeText() const;
    QString longAgeText(const QLocale& locale) const;

    /// Which of the top row's fallbacks is drawn in `width`.
    struct TopRow {
        bool showsLegend = false;
        bool showsSmallValue = false;
    };
    TopRow topRow(double width, const corla::RenderContext& context) const;

    /// One item of the bottom row's left part.
    struct LeftItem {
        enum class Kind { legend, smallValue };
        Kind kind = Kind::legend;
        QString text;
    };
    std::vector<LeftItem> leftPart() const;
    /// Which of the bottom row's fallbacks is drawn in `width`: 0 the long age, 1 the short
    /// age, 2 the short age without the left part.
    int bottomRowVariant(double width, const corla::RenderContext& context) const;

    /// The screen and its content area inside the case drawn in `rect`.
    QRectF screenRect(const QRectF& rect) const;
    QRectF contentRect(const QRectF& rect) const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
    /// The 0.14 s ease of a face change and of the blend into and out of the urgent screen.
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext& context) const;

    static QString faceChannel() { return QStringLiteral("widget.lcd.face"); }
    static QString urgentChannel() { return QStringLiteral("widget.lcd.urgent"); }

private:
    /// The context the screen's content is drawn in (the reading dates' clock offset).
    corla::RenderContext screenContext(const corla::RenderContext& context) const;
    void paintReading(QPainter& painter, const QRectF& area, const corla::LCDStyle& screen,
                      const corla::RenderContext& context) const;
    void paintFace(QPainter& painter, const QRectF& area, WidgetFace shown, const corla::LCDStyle& screen,
                   const corla::RenderContext& context) const;
    void paintTopRow(QPainter& painter, const QRectF& row, const corla::LCDStyle& screen,
                     const corla::RenderContext& context) const;
    void paintBottomRow(QPainter& painter, const QRectF& row, const corla::LCDStyle& screen,
                        const corla::RenderContext& context) const;
};

} // namespace FeatureWidget

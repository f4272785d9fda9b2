#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaDesign/Views/GlucoseReadout.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QString>

#include <optional>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureMenuBar {

/// The popover's big reading: the value with its trend, and beside and under it what makes
/// it current or not (its band, its change and age, or why it is old). A reading is shown as
/// current only while the display is live.
struct PopoverHero {
    /// What stands at the right of the value.
    enum class Trailing { none, statusChip, ageLabel };
    /// The item in front of the second row when the reading is not current.
    enum class RowItem { none, chip, ageLabel };

    corla::GlucoseReading latest;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    std::optional<corla::GlucoseReading> current;
    corla::Freshness freshness = corla::Freshness::fresh();
    std::optional<corla::RangeStatus> status;
    corla::GlucoseValueStyle style = corla::GlucoseValueStyle::neutral;
    /// The moment drawn for, local.
    corla::Date now = 0;

    Trailing trailing = Trailing::none;

    // Second row with a current reading: the five-minute change and the age.
    std::optional<double> delta;
    bool showsLiveIndicator = false;

    // Second row without one.
    bool showsSecondRow = false;
    RowItem rowItem = RowItem::none;
    std::optional<corla::StatusChipKind> rowChip;
    std::optional<QString> lastReadingLine;
    /// When the last reading was measured, as that line says it, for the spoken sentence.
    QString lastReadingWhen;

    /// The width the hero lays out in.
    double width = 328;

    static PopoverHero make(const CorlaEngine::GlucoseStore& store, const CorlaEngine::GlucoseDisplayState& display,
                            corla::Date now, const QLocale& locale, const QTimeZone& timeZone);

    corla::GlucoseReadout readout() const;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;

private:
    struct Layout;
    Layout layout(const corla::RenderContext& context) const;
};

} // namespace FeatureMenuBar

#pragma once

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string>

namespace corla {

/// A small card with one statistic of a period: a title with an optional symbol, a large
/// value with an optional unit, and an optional caption of up to two lines, read out as one
/// element. The factories make the average, GMI, variability and time-in-range tiles.
struct StatTile {
    QString title;
    QString value;
    std::optional<QString> unit;
    std::optional<QString> caption;
    std::optional<std::string> symbol;
    CorlaColor surface = CorlaColor::card;
    /// What a screen reader says as the value; none reads the visible texts.
    std::optional<QString> spokenValue;

    StatTile(QString title, QString value, std::optional<QString> unit = std::nullopt,
             std::optional<QString> caption = std::nullopt, std::optional<std::string> symbol = std::nullopt,
             CorlaColor surface = CorlaColor::card, std::optional<QString> spokenValue = std::nullopt)
        : title(std::move(title)), value(std::move(value)), unit(std::move(unit)), caption(std::move(caption)),
          symbol(std::move(symbol)), surface(surface), spokenValue(std::move(spokenValue))
    {
    }

    static constexpr double padding = 12;
    static constexpr double cornerRadius = 12;
    static constexpr double spacing = 4;

    static StatTile average(const GlucoseStatistics& statistics, GlucoseUnit unit, CorlaColor surface,
                            const QLocale& locale);
    static StatTile gmi(const GlucoseStatistics& statistics, CorlaColor surface, const QLocale& locale);
    static StatTile variability(const GlucoseStatistics& statistics, CorlaColor surface, const QLocale& locale);
    static StatTile timeInRange(const GlucoseStatistics& statistics, const TargetRange& targetRange, GlucoseUnit unit,
                                CorlaColor surface, const QLocale& locale);

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;

    /// The caption's lines in a content width (at most two; the second ends in "…" when cut).
    QStringList captionLines(double width) const;
};

} // namespace corla

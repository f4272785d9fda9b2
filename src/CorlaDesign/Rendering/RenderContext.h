#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "Platform/Appearance.h"

#include <QColor>
#include <QLocale>
#include <QString>
#include <QHash>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace corla {

/// A change an animation channel is making: the target it left, the one it heads for, and
/// how far it is (0 at the start, 1 at rest; a spring may pass 1 on its way).
struct ChannelTransition {
    double from = 0;
    double to = 0;
    double progress = 1;
};

/// Everything a view reads from its surroundings, as one value handed down while drawing.
/// A surface passes a changed copy to its content; nothing here is global.
struct RenderContext {
    ColorScheme colorScheme = ColorScheme::light;
    ColorSchemeContrast contrast = ColorSchemeContrast::standard;
    bool reduceMotion = false;
    bool reduceTransparency = false;

    /// Set by a glass surface for its content (false again inside a card).
    bool isOnGlass = false;
    /// The corner radius of the enclosing surface, when one set it.
    std::optional<double> surfaceRadius;
    /// Set by a card row: the cards in it stretch to the row's height.
    bool fillsCardRow = false;
    /// The scale at which the drawing is finally seen (a surface drawn large and shown small
    /// sets it below 1).
    double renderingScale = 1.0;
    /// The tint of controls (set by a surface or host; none is the desktop's own).
    std::optional<QColor> tint;

    QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates);
    /// The time zone clock texts and day names use.
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    /// The moment to draw for. None draws live: a host fills in the current time for each
    /// paint and schedules the next one when the view asks for it.
    std::optional<Date> now;
    /// The service's clock minus the local clock, seconds. Reading dates are service
    /// timestamps; their local time is the date minus this offset.
    double serviceClockOffset = 0;
    /// True while a developer snapshot is rendered: endless animations stay still.
    bool isSnapshotRendering = false;

    /// Values of running animations, by channel key, filled by the host for each frame. A
    /// channel not listed is at rest on its target.
    std::shared_ptr<const QHash<QString, double>> animatedValues;

    /// The running changes of animation channels, by channel key, filled by the host for each
    /// frame. A view that must never show a value between two targets (a number that was
    /// not measured) cross-fades from `from` to `to` instead of reading `animated`.
    std::shared_ptr<const QHash<QString, ChannelTransition>> transitions;

    /// The change channel `key` is making, or none when it rests.
    std::optional<ChannelTransition> transition(const QString& key) const
    {
        if (transitions) {
            const auto it = transitions->constFind(key);
            if (it != transitions->constEnd()) {
                return *it;
            }
        }
        return std::nullopt;
    }

    /// The current value of an animation channel, or `target` when it rests.
    double animated(const QString& key, double target) const
    {
        if (animatedValues) {
            const auto it = animatedValues->constFind(key);
            if (it != animatedValues->constEnd()) {
                return *it;
            }
        }
        return target;
    }

    /// The variant of the chrome colours.
    PaletteVariant variant() const { return paletteVariant(colorScheme, contrast); }
    /// The variant band colours use here: increased contrast on glass.
    PaletteVariant statusVariant() const { return forMarks(variant(), isOnGlass); }
    bool isDark() const { return colorScheme == ColorScheme::dark; }
    bool isIncreasedContrast() const { return contrast == ColorSchemeContrast::increased; }

    /// The local date of a reading dated `serviceDate` on the service's clock.
    Date localDate(Date serviceDate) const { return serviceDate - serviceClockOffset; }

    void apply(const Platform::AppearanceSettings& appearance)
    {
        colorScheme = appearance.colorScheme;
        contrast = appearance.contrast;
        reduceMotion = appearance.reduceMotion;
        reduceTransparency = appearance.reduceTransparency;
    }

    static RenderContext forVariant(PaletteVariant v)
    {
        RenderContext c;
        c.colorScheme = corla::isDark(v) ? ColorScheme::dark : ColorScheme::light;
        c.contrast = corla::isIncreasedContrast(v) ? ColorSchemeContrast::increased
                                            : ColorSchemeContrast::standard;
        return c;
    }
};

} // namespace corla

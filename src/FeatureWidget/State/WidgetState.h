#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseUnit.h"
#include "FeatureWidget/State/WidgetFace.h"
#include "FeatureWidget/State/WidgetMessage.h"
#include "FeatureWidget/State/WidgetReading.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureWidget {

/// Nobody is signed in.
struct WidgetSignedOut {
    friend bool operator==(const WidgetSignedOut&, const WidgetSignedOut&) = default;
};

/// Everything the widget shows at one date, built from the glucose store for every render and
/// every click. Skins, accessibility and click handling read only this value.
struct WidgetState {
    /// What the widget shows: a message in place of a reading, a reading, or signed out.
    using Content = std::variant<WidgetMessage, WidgetReading, WidgetSignedOut>;

    Content content = WidgetSignedOut{};
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    bool isDemo = false;
    /// The followed person's first name; none when nobody is followed or the name is empty.
    std::optional<QString> patientName;
    /// The date the state was built for, on the local clock.
    Date now = 0;
    /// The service's clock minus the local clock (0 while unknown). Reading dates in the
    /// history are the service's; their local date is the date minus this.
    double serviceClockOffset = 0;

    /// Builds the state from the store at `now`. Main thread only. Clock times in messages
    /// are worded in `locale` and `timeZone`.
    static WidgetState make(const CorlaEngine::GlucoseStore& store, Date now, const QLocale& locale = QLocale::system(),
                            const QTimeZone& timeZone = QTimeZone::systemTimeZone());

    const WidgetReading* reading() const { return std::get_if<WidgetReading>(&content); }
    const WidgetMessage* message() const { return std::get_if<WidgetMessage>(&content); }
    bool isSignedOut() const { return std::holds_alternative<WidgetSignedOut>(content); }

    /// `now` on the service's clock: where the history ends.
    Date serviceNow() const { return now + serviceClockOffset; }
    /// The face a skin shows: `face` for a reading, the value face otherwise.
    WidgetFace faceOnShow(WidgetFace face) const { return reading() ? face : WidgetFace::value; }

    /// The widget's accessibility label.
    QString spokenLabel(const QLocale& locale = QLocale::system(),
                        const QTimeZone& timeZone = QTimeZone::systemTimeZone()) const;
    /// The widget's accessibility value for the face on show; empty unless a reading shows.
    QString spokenValue(WidgetFace face, const QLocale& locale = QLocale::system()) const;

    friend bool operator==(const WidgetState&, const WidgetState&) = default;
};

} // namespace FeatureWidget

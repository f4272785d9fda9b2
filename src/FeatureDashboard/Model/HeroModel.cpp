/*
 * Turns the store's latest reading, a given display state and the connection notice into one value
 * that describes the dashboard's main reading, and words that value for speech. make() fills the
 * value in steps, where detail depends on the kind and freshness settled before it. The helpers
 * map a state or notice to a chip or to a short phrase that starts in lower case, ready to stand
 * inside a sentence. spokenDescription() then works from the finished model without asking the
 * store again. The hash functions at the end reduce chips, kinds and details to one number each.
 */
#include "FeatureDashboard/Model/HeroModel.h"

#include "CorlaCore/Hashing.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

namespace {

using CorlaEngine::ConnectionNotice;
using CorlaEngine::GlucoseDisplayState;
using corla::CorlaError;
using corla::Freshness;
using corla::StatusChipKind;

bool isNetwork(const CorlaError& error) { return error.kind() == CorlaError::Kind::network; }

// Chip and phrase make the same distinction: a network error reads as offline, any other error as
// not updating.
QString offlineReason(const CorlaError& error)
{
    return isNetwork(error) ? QStringLiteral("offline") : QStringLiteral("not updating");
}

QString pausedUntilReason(const QString& until) { return QStringLiteral("updates paused until ") + until; }

// Works out the progress from the time remaining and the warm-up's whole length, which is the
// sensor's own if the patient has one and the default otherwise.
HeroModel::WarmingUp warmingUp(const CorlaEngine::GlucoseStore& store, double remaining, Date now)
{
    double warmup = HeroModel::defaultWarmup;
    if (store.patient() && store.patient()->sensor) {
        const double length = store.patient()->sensor->warmup;
        // The minimum bounds the divisor used below. NaN needs its own test, because std::max with
        // NaN as its first argument returns NaN.
        warmup = std::isnan(length) ? HeroModel::minimumWarmup : std::max(length, HeroModel::minimumWarmup);
    }
    // With a warm-up of 3600 seconds and 900 remaining, progress is 0.75. A remaining time longer
    // than the warm-up would give a negative value, which the clamp turns into 0.
    const double progress = 1.0 - remaining / warmup;
    return HeroModel::WarmingUp{std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0),
                                std::isnan(remaining) ? 0.0 : std::max(remaining, 0.0), now + remaining};
}

// Picks the chip by the state's type at compile time. A state type without a branch of its own
// ends in the last one and shows no chip, so a newly added type compiles without a warning here.
std::optional<HeroChip> chipFor(const GlucoseDisplayState& state, Date now, const QLocale& locale,
                                const QTimeZone& calendar)
{
    return std::visit(
        [&](const auto& s) -> std::optional<HeroChip> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, GlucoseDisplayState::Live>) {
                return HeroChip::status(StatusChipKind::glucose(s.status));
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::NeedsAttention>) {
                return HeroChip::connection(ConnectionChipKind::paused());
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::RateLimited>) {
                return HeroChip::connection(ConnectionChipKind::paused(untilText(s.until, now, calendar, locale)));
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::Offline>) {
                // Only a network error earns the offline chip; with other errors the connection
                // may well be up.
                return isNetwork(s.error) ? HeroChip::status(StatusChipKind::offline())
                                          : HeroChip::connection(ConnectionChipKind::notUpdating());
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::SignalLost>) {
                return HeroChip::status(StatusChipKind::signalLost());
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::Delayed>) {
                return HeroChip::status(StatusChipKind::delayed(s.age));
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::SignedOut>) {
                return HeroChip::connection(ConnectionChipKind::signedOut());
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::Connecting>) {
                return HeroChip::connection(ConnectionChipKind::connecting());
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::SensorEnded>) {
                return HeroChip::status(StatusChipKind::sensorEnded());
            } else {
                return std::nullopt; // warming up, no readings
            }
        },
        state.value);
}

// Words a problem with the connection while the reading itself is still live; reasonFor() calls it
// for that state alone.
std::optional<QString> noticeReason(const std::optional<ConnectionNotice>& notice, Date now, const QLocale& locale,
                                    const QTimeZone& calendar)
{
    if (!notice) {
        return std::nullopt;
    }
    if (const auto* offline = notice->as<ConnectionNotice::Offline>()) {
        return offlineReason(offline->error);
    }
    if (const auto* limited = notice->as<ConnectionNotice::RateLimited>()) {
        return pausedUntilReason(untilText(limited->until, now, calendar, locale));
    }
    if (notice->as<ConnectionNotice::NeedsAttention>()) {
        return QStringLiteral("updates paused");
    }
    // A notice of any kind not tested above is worded as connecting.
    return QStringLiteral("connecting to LibreLinkUp");
}

// Finds the phrase that explains why the reading may not be current. Outside the live state the
// phrase comes from the state itself and the notice is ignored, so the two cannot contradict each
// other in one sentence.
std::optional<QString> reasonFor(const GlucoseDisplayState& state, const std::optional<ConnectionNotice>& notice,
                                 Date now, const QLocale& locale, const QTimeZone& calendar)
{
    return std::visit(
        [&](const auto& s) -> std::optional<QString> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, GlucoseDisplayState::Live>) {
                return noticeReason(notice, now, locale, calendar);
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::NeedsAttention>) {
                return QStringLiteral("updates paused");
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::RateLimited>) {
                return pausedUntilReason(untilText(s.until, now, calendar, locale));
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::Offline>) {
                return offlineReason(s.error);
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::SignalLost>) {
                return QStringLiteral("signal lost");
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::SignedOut>) {
                return QStringLiteral("signed out");
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::Connecting>) {
                return QStringLiteral("connecting to LibreLinkUp");
            } else if constexpr (std::is_same_v<S, GlucoseDisplayState::SensorEnded>) {
                return QStringLiteral("sensor ended");
            } else {
                // For a delayed reading the spoken age already says what is wrong.
                return std::nullopt; // warming up, delayed, no readings
            }
        },
        state.value);
}

// The trend's and the band's own titles, in lower case; an unknown trend has no word.
std::optional<QString> trendWord(std::optional<corla::TrendArrow> trend)
{
    if (!trend || *trend == corla::TrendArrow::unknown) {
        return std::nullopt;
    }
    return QString::fromUtf8(corla::title(*trend)).toLower();
}

std::optional<QString> bandWord(std::optional<corla::RangeStatus> status)
{
    if (!status) {
        return std::nullopt;
    }
    return QString::fromUtf8(corla::title(*status)).toLower();
}

} // namespace

// Builds the model for one moment: every age, notice and freshness is asked for the same now. The
// state is passed in rather than taken from the store, so the caller must hand over the one it
// shows elsewhere.
HeroModel HeroModel::make(const CorlaEngine::GlucoseStore& store, const GlucoseDisplayState& state, Date now,
                          const QLocale& locale, const QTimeZone& calendar)
{
    HeroModel model;
    const auto& latest = store.latest();
    const std::optional<ConnectionNotice> notice = store.connectionNotice(now);

    if (store.patient()) {
        const std::string name = store.patient()->displayName();
        if (!name.empty()) {
            model.patientName = QString::fromStdString(name);
        }
    }
    model.isDemo = store.isDemo();
    model.sensorEndingIn = store.sensorEndingSoon(now);
    model.unit = store.unit();

    if (latest) {
        model.mgdL = latest->mgdL;
        model.status = store.status(latest->mgdL);
        model.age = store.age(*latest, now);
    }
    // Trend and delta describe the present, so they are filled in for a live state alone;
    // otherwise they keep their initial values.
    if (state.isLive()) {
        model.trend = latest ? latest->trend : std::nullopt;
        model.delta = store.currentFiveMinuteDelta(now);
        // Readings count as arriving when the state is live and no connection notice stands.
        model.isArriving = !notice.has_value();
    }

    // A reading is never shown as current while the display state says otherwise.
    const std::optional<Freshness> freshness = store.freshness(now);
    // Without a freshness from the store, fresh is a mere placeholder; the test below checks the
    // optional too, so that the placeholder is not turned into stale.
    model.freshness = freshness.value_or(Freshness::fresh());
    if (model.freshness.isFresh() && freshness && !state.isLive()) {
        // For example, a reading 120 seconds old that the store calls fresh becomes stale with age
        // 120 while the state is offline.
        model.freshness = Freshness::stale(model.age);
    }

    // Warming up comes before the reading: a value left from before the warm-up does not make this
    // a reading.
    if (const auto* warming = state.as<GlucoseDisplayState::SensorWarmingUp>()) {
        model.kind = warmingUp(store, warming->remaining, now);
    } else if (latest) {
        model.kind = Reading{};
    } else {
        model.kind = NoReadings{};
    }

    model.chip = chipFor(state, now, locale, calendar);

    // Must follow the steps above, since it uses the kind and the freshness after its correction.
    if (model.hasReading() && latest) {
        // Measured on this computer's clock.
        const Date measuredAt = store.localDate(latest->date);
        switch (model.freshness.kind()) {
        case Freshness::Kind::fresh: model.detail = Current{measuredAt}; break;
        case Freshness::Kind::stale:
            // The age is left out for a delayed state, whose chip already carries it.
            model.detail = OutOfDate{measuredAt, state.as<GlucoseDisplayState::Delayed>()
                                                     ? std::nullopt
                                                     : std::optional<double>(model.age)};
            break;
        case Freshness::Kind::signalLoss: model.detail = LastReading{latest->mgdL, measuredAt, model.age}; break;
        }
    }

    model.spokenReason = reasonFor(state, notice, now, locale, calendar);
    return model;
}

// Returns a copy with the model's age and the one inside its freshness set to zero. The kind of
// freshness is kept, so a stale reading stays stale; ages held by the chip or the detail are not
// touched.
HeroModel HeroModel::withoutAge() const
{
    HeroModel still = *this;
    still.age = 0;
    switch (freshness.kind()) {
    case Freshness::Kind::fresh:
        break;
    case Freshness::Kind::stale:
        still.freshness = Freshness::stale(0);
        break;
    case Freshness::Kind::signalLoss:
        still.freshness = Freshness::signalLoss(0);
        break;
    }
    return still;
}

// Answers the cases without a usable value first, then builds the sentence according to freshness.
// The value is spoken as current only when fresh; for a lost signal it comes last, after the
// statement that there is no current reading.
QString HeroModel::spokenDescription(const QLocale& locale, const QTimeZone& timeZone) const
{
    namespace Text = corla::GlucoseText;
    if (std::holds_alternative<NoReadings>(kind)) {
        return QStringLiteral("No readings yet");
    }
    if (const auto* warming = std::get_if<WarmingUp>(&kind)) {
        return QStringLiteral("Sensor warming up, ready in ") + Text::spokenDuration(warming->remaining) +
               QStringLiteral(", around ") + Text::time(warming->readyAt, locale, timeZone);
    }
    if (!mgdL) {
        return QStringLiteral("No reading");
    }
    const QString value = Text::spokenValue(*mgdL, unit, locale);
    std::optional<QString> reason;
    if (spokenReason && !spokenReason->isEmpty()) {
        // As a sentence of its own the phrase needs a capital: "updates paused" becomes "Updates
        // paused".
        reason = spokenReason->left(1).toUpper() + spokenReason->mid(1);
    }
    const auto withReason = [&reason](const QString& text) {
        return reason ? text + QStringLiteral(". ") + *reason : text;
    };
    switch (freshness.kind()) {
    case Freshness::Kind::fresh: {
        // A missing trend or band is skipped, so no empty piece is left between the commas.
        QStringList parts{value};
        if (auto word = trendWord(trend)) {
            parts << *word;
        }
        if (auto word = bandWord(status)) {
            parts << *word;
        }
        parts << Text::spokenAge(age);
        return withReason(parts.join(QStringLiteral(", ")));
    }
    case Freshness::Kind::stale:
        // The age stored in the freshness is preferred; the model's own age fills in when there is
        // none.
        return withReason(value + QStringLiteral(", out of date, measured ") +
                          Text::spokenAge(freshness.age().value_or(age)));
    case Freshness::Kind::signalLoss: {
        QString text = QStringLiteral("No current reading");
        if (spokenReason) {
            // Here the phrase continues a sentence, so the lower-case form is used: "No current
            // reading, signal lost".
            text += QStringLiteral(", ") + *spokenReason;
        }
        return text + QStringLiteral(". Last reading ") + value + QStringLiteral(", ") +
               Text::spokenAge(freshness.age().value_or(age));
    }
    }
    return value;
}

// As with the hashes below, equal values must give equal hashes. A field may be left out at the
// cost of more collisions, but one that equality ignores must not be added.
std::size_t hashValue(const ConnectionChipKind& kind)
{
    std::size_t seed = static_cast<std::size_t>(kind.which);
    corla::hashCombine(seed, corla::hashOptional(kind.until, [](const QString& s) { return qHash(s); }));
    return seed;
}

std::size_t hashValue(const HeroChip& chip)
{
    // Starting from the variant's index separates status chips from connection chips even when
    // their numbers inside agree.
    std::size_t seed = chip.value.index();
    if (const auto* status = chip.statusKind()) {
        corla::hashCombine(seed, static_cast<std::size_t>(status->which));
        corla::hashCombine(seed, corla::hashOptional(status->band, [](corla::RangeStatus b) {
                               return static_cast<std::size_t>(b);
                           }));
        corla::hashCombine(seed, corla::hashOptional(status->value, corla::hashDouble));
    } else if (const auto* connection = chip.connectionKind()) {
        corla::hashCombine(seed, hashValue(*connection));
    }
    return seed;
}

std::size_t hashValue(const HeroModel::WarmingUp& kind)
{
    std::size_t seed = corla::hashDouble(kind.progress);
    corla::hashCombine(seed, corla::hashDouble(kind.remaining));
    corla::hashCombine(seed, corla::hashDouble(kind.readyAt));
    return seed;
}

// The age is optional here, so its presence goes into the hash through hashOptional, unlike the
// plain age of the last reading below.
std::size_t hashValue(const HeroModel::OutOfDate& detail)
{
    std::size_t seed = corla::hashDouble(detail.measuredAt);
    corla::hashCombine(seed, corla::hashOptional(detail.age, corla::hashDouble));
    return seed;
}

std::size_t hashValue(const HeroModel::LastReading& detail)
{
    std::size_t seed = corla::hashDouble(detail.mgdL);
    corla::hashCombine(seed, corla::hashDouble(detail.measuredAt));
    corla::hashCombine(seed, corla::hashDouble(detail.age));
    return seed;
}

} // namespace FeatureDashboard

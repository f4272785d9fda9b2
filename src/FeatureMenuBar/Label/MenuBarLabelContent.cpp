/*
 * Turns one snapshot of the glucose store into what the tray label shows and the two texts that go
 * with it. Control runs in three steps: the store is read at a single instant, the display state
 * is reduced to one of the label's few states, and that state is put into words. The steps after
 * the read use plain values, so the content and the texts agree only when both come from the same
 * inputs. The wording step goes back to the display state wherever several causes were folded into
 * one label state.
 */
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"

#include "CorlaCore/Hashing.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/GlucoseStore.h"

#include <QStringList>

namespace FeatureMenuBar {

using corla::RangeStatus;
using corla::TrendArrow;
using Display = CorlaEngine::GlucoseDisplayState;
namespace GlucoseText = corla::GlucoseText;

// Every time-dependent query gets the same `now`, so the display state, age, freshness and delta
// describe one instant. Reading the clock again between calls could pair a live state with an age
// from a later moment.
MenuBarInputs MenuBarInputs::read(const CorlaEngine::GlucoseStore& store, Date now)
{
    MenuBarInputs in;
    in.display = store.displayState(now);
    in.unit = store.unit();
    in.latest = store.latest();
    // The local date and the age are filled only along with a latest reading; without one both
    // stay empty.
    if (in.latest) {
        in.latestLocalDate = store.localDate(in.latest->date);
        in.latestAge = store.age(*in.latest, now);
    }
    const auto freshness = store.freshness(now);
    // The store may have no freshness to report; that counts as not stale, so no old value is
    // offered to the label.
    in.latestIsStale = freshness && freshness->kind() == corla::Freshness::Kind::stale;
    in.current = store.currentReading(now);
    if (in.current) {
        in.currentStatus = store.status(in.current->mgdL);
    }
    in.currentFiveMinuteDelta = store.currentFiveMinuteDelta(now);
    in.sensorWarmupEnd = store.sensorWarmupEnd(now);
    return in;
}

// Reads the store and hands over to the overload below. A caller that also needs the description
// should read the inputs itself and pass the same ones to both, so that the picture and the texts
// cannot differ.
MenuBarLabelContent MenuBarLabelContent::make(const CorlaEngine::GlucoseStore& store, Date now)
{
    return make(MenuBarInputs::read(store, now));
}

MenuBarLabelContent MenuBarLabelContent::make(const MenuBarInputs& in)
{
    // Set only when a latest reading exists and is stale. Its presence is the single test that
    // `staleOr` makes.
    std::optional<double> staleValue;
    if (in.latestIsStale && in.latest) {
        staleValue = in.latest->mgdL;
    }
    // Prefers an outdated value to a bare status. With a stale latest reading of 142,
    // `staleOr(Waiting{})` gives `Stale{142}`; without one it gives `Waiting{}`. The return type
    // is spelled out because the two returns have different types.
    const auto staleOr = [&](State otherwise) -> State {
        if (staleValue) {
            return Stale{*staleValue};
        }
        return otherwise;
    };

    State state = std::visit(
        [&](const auto& s) -> State {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Display::Live>) {
                // A live display can still come without a current reading; then nothing may be
                // shown as current, and the stale value or the waiting state takes its place.
                if (in.current) {
                    // A missing trend becomes `unknown`, and a missing status falls back to the
                    // one carried by the live state, so `Current` has both set.
                    return Current{in.current->mgdL, in.current->trend.value_or(TrendArrow::unknown),
                                   in.currentStatus.value_or(s.status), in.currentFiveMinuteDelta};
                }
                return staleOr(Waiting{});
            } else if constexpr (std::is_same_v<S, Display::NeedsAttention>) {
                // Returned without `staleOr`, so an old value does not hide that the person has to
                // act. Signed out, warming up, signal lost and sensor ended bypass it in the same
                // way.
                return NeedsAttention{};
            } else if constexpr (std::is_same_v<S, Display::RateLimited>) {
                return staleOr(Offline{OfflineReason::paused});
            } else if constexpr (std::is_same_v<S, Display::Offline>) {
                // Only a network error counts as a network failure; any other kind of error is put
                // down to the service.
                const bool network = s.error.kind() == corla::CorlaError::Kind::network;
                return staleOr(Offline{network ? OfflineReason::network : OfflineReason::service});
            } else if constexpr (std::is_same_v<S, Display::SensorWarmingUp>) {
                return WarmingUp{};
            } else if constexpr (std::is_same_v<S, Display::SignalLost>) {
                return SignalLost{};
            } else if constexpr (std::is_same_v<S, Display::Delayed>) {
                // A delay shares the signal-lost state when there is no stale value. The
                // description tells the two apart again by looking at `in.display`.
                return staleOr(SignalLost{});
            } else if constexpr (std::is_same_v<S, Display::SignedOut>) {
                return SignedOut{};
            } else if constexpr (std::is_same_v<S, Display::SensorEnded>) {
                return SensorEnded{};
            } else {
                // connecting, noReadings
                return staleOr(Waiting{});
            }
        },
        in.display.value);
    return MenuBarLabelContent{std::move(state), in.unit};
}

// True only for a current reading. A stale value, however low, gives false because `Stale` carries
// no status.
bool MenuBarLabelContent::isUrgentLow() const
{
    const auto* c = as<Current>();
    return c && c->status == RangeStatus::urgentLow;
}

std::size_t hashValue(const MenuBarLabelContent& content)
{
    // Starting from the variant's index keeps states without fields apart, and also `Stale{100}`
    // from a `Current` at 100. Only members that take part in `operator==` may be mixed in, or
    // equal contents could hash differently.
    std::size_t seed = content.state.index();
    std::visit(
        [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, MenuBarLabelContent::Offline>) {
                corla::hashCombine(seed, static_cast<std::size_t>(s.reason));
            } else if constexpr (std::is_same_v<S, MenuBarLabelContent::Current>) {
                corla::hashCombine(seed, corla::hashDouble(s.mgdL));
                corla::hashCombine(seed, static_cast<std::size_t>(s.trend));
                corla::hashCombine(seed, std::hash<std::string_view>{}(corla::rawValue(s.status)));
                corla::hashCombine(seed, corla::hashOptional(s.deltaMgdL, corla::hashDouble));
            } else if constexpr (std::is_same_v<S, MenuBarLabelContent::Stale>) {
                corla::hashCombine(seed, corla::hashDouble(s.mgdL));
            }
        },
        content.state);
    corla::hashCombine(seed, std::hash<std::string_view>{}(corla::rawValue(content.unit)));
    return seed;
}

// `unknown` leaves the switch and yields no phrase, so a caller drops the part instead of naming
// an unknown trend. Without a default case, compilers that check enum switches can report a new
// enumerator here.
std::optional<QString> trendPhrase(TrendArrow trend)
{
    switch (trend) {
    case TrendArrow::fallingQuickly: return QStringLiteral("Falling quickly");
    case TrendArrow::falling: return QStringLiteral("Falling");
    case TrendArrow::stable: return QStringLiteral("Steady");
    case TrendArrow::rising: return QStringLiteral("Rising");
    case TrendArrow::risingQuickly: return QStringLiteral("Rising quickly");
    case TrendArrow::unknown: break;
    }
    return std::nullopt;
}

QString statusPhrase(RangeStatus status)
{
    switch (status) {
    case RangeStatus::urgentLow: return QStringLiteral("Urgent low");
    case RangeStatus::low: return QStringLiteral("Low");
    case RangeStatus::inRange: return QStringLiteral("In range");
    case RangeStatus::high: return QStringLiteral("High");
    case RangeStatus::veryHigh: return QStringLiteral("Very high");
    }
    // Reached only by a value outside the listed enumerators; the phrase is then empty.
    return {};
}

// Used to set phrases mid-sentence, so "Rising quickly" is spoken as "rising quickly". It works on
// a copy, moving A to Z up by 32 ('A' 65 becomes 'a' 97) and leaving other characters as they are.
QString asciiLower(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) {
            ch = QChar(ch.unicode() + 32);
        }
    }
    return out;
}

namespace {

// An error without a description gives the fallback, so a text never ends in a blank headline.
QString errorHeadline(const corla::CorlaError& error, const QString& fallback)
{
    const auto text = QString::fromStdString(error.errorDescription());
    return text.isEmpty() ? fallback : text;
}

} // namespace

// `content` picks the branch, while `in` supplies the age, the last reading and the exact cause.
// The spoken text is made of plain phrases with commas and full stops; the written one separates
// its parts with middle dots.
MenuBarDescription MenuBarDescription::make(const MenuBarInputs& in, const MenuBarLabelContent& content,
                                            const QLocale& locale, const QTimeZone& timeZone)
{
    const auto unit = content.unit;
    // All three are needed because the branches below dereference the reading and its local date.
    // The age's fallback of 0 is not used unless this is true.
    const bool hasLatest = in.latest && in.latestAge && in.latestLocalDate;
    const double age = in.latestAge.value_or(0);
    const auto spokenValue = [&](double v) { return GlucoseText::spokenValue(v, unit, locale); };
    const auto valueWithUnit = [&](double v) { return GlucoseText::valueWithUnit(v, unit, locale); };
    const QString cantReach = QStringLiteral("Can\u2019t reach LibreLinkUp");

    return std::visit(
        [&](const auto& s) -> MenuBarDescription {
            using S = std::decay_t<decltype(s)>;
            using C = MenuBarLabelContent;
            if constexpr (std::is_same_v<S, C::Current>) {
                // For a falling trend in range, the spoken parts are "Glucose, " with the value,
                // "falling", "in range" and the measured age; the written parts are the value,
                // "Falling", "In range" and the age. With an unknown trend both lists are one part
                // shorter.
                const auto trend = trendPhrase(s.trend);
                const auto status = statusPhrase(s.status);
                QStringList spoken{QStringLiteral("Glucose, ") + spokenValue(s.mgdL)};
                QStringList written{valueWithUnit(s.mgdL)};
                if (trend) {
                    spoken << asciiLower(*trend);
                    written << *trend;
                }
                spoken << asciiLower(status);
                written << status;
                if (hasLatest) {
                    spoken << QStringLiteral("measured ") + GlucoseText::spokenAge(age);
                    written << GlucoseText::age(age, *in.latestLocalDate, locale);
                }
                return {spoken.join(QStringLiteral(", ")), written.join(QStringLiteral(" \u00B7 "))};
            } else if constexpr (std::is_same_v<S, C::Stale>) {
                // The value comes from the content and the age from the inputs. If the age is not
                // known, the text still says that the value is out of date.
                if (hasLatest) {
                    return {QStringLiteral("Glucose, ") + spokenValue(s.mgdL) + QStringLiteral(", out of date, measured ")
                                + GlucoseText::spokenAge(age),
                            valueWithUnit(s.mgdL) + QStringLiteral(" \u00B7 Out of date \u00B7 ")
                                + GlucoseText::shortAge(age) + QStringLiteral(" ago")};
                }
                return {QStringLiteral("Glucose, ") + spokenValue(s.mgdL) + QStringLiteral(", out of date"),
                        valueWithUnit(s.mgdL) + QStringLiteral(" \u00B7 Out of date")};
            } else if constexpr (std::is_same_v<S, C::Offline>) {
                QString h = cantReach;
                // The offline state stands for both rate limiting and real connection errors, so
                // the display state decides the headline. If it is neither, the general one
                // remains.
                if (in.display.template as<Display::RateLimited>()) {
                    h = QStringLiteral("LibreLinkUp paused sign-ins");
                } else if (const auto* off = in.display.template as<Display::Offline>()) {
                    h = errorHeadline(off->error, cantReach);
                }
                return {QStringLiteral("Glucose, no current reading. ") + h, h};
            } else if constexpr (std::is_same_v<S, C::SignedOut>) {
                return {QStringLiteral("Quarnel Brenlowe, not signed in to LibreLinkUp"),
                        QStringLiteral("Quarnel Brenlowe \u00B7 Not signed in")};
            } else if constexpr (std::is_same_v<S, C::NeedsAttention>) {
                QString h = QStringLiteral("LibreLinkUp needs your attention");
                if (const auto* na = in.display.template as<Display::NeedsAttention>()) {
                    h = errorHeadline(na->error, h);
                }
                return {QStringLiteral("Quarnel Brenlowe needs your attention. ") + h,
                        QStringLiteral("Quarnel Brenlowe \u00B7 ") + h};
            } else if constexpr (std::is_same_v<S, C::Waiting>) {
                // Waiting also covers having no readings and a live display without a current one;
                // only connecting gets a text of its own.
                if (in.display.template as<Display::Connecting>()) {
                    return {QStringLiteral("Glucose, connecting to LibreLinkUp"),
                            QStringLiteral("Connecting to LibreLinkUp\u2026")};
                }
                return {QStringLiteral("Glucose, no readings yet"), QStringLiteral("No readings yet")};
            } else if constexpr (std::is_same_v<S, C::WarmingUp>) {
                if (in.sensorWarmupEnd) {
                    const auto t = GlucoseText::time(*in.sensorWarmupEnd, locale, timeZone);
                    return {QStringLiteral("Glucose, new sensor warming up, readings resume around ") + t,
                            QStringLiteral("Sensor warming up \u00B7 Readings resume around ") + t};
                }
                return {QStringLiteral("Glucose, new sensor warming up"), QStringLiteral("Sensor warming up")};
            } else if constexpr (std::is_same_v<S, C::SensorEnded>) {
                return {QStringLiteral("Glucose, no current reading. The sensor has ended"),
                        QStringLiteral("Sensor ended \u00B7 Readings resume with a new sensor")};
            } else {
                // This last branch is the signal-lost state, which also stands for delayed
                // readings. It holds no value, so the last reading is taken from `in.latest`.
                const QString l = in.display.template as<Display::Delayed>() ? QStringLiteral("Readings delayed")
                                                                             : QStringLiteral("Signal lost");
                if (hasLatest) {
                    return {QStringLiteral("Glucose, no current reading. ") + l + QStringLiteral(". Last reading ")
                                + spokenValue(in.latest->mgdL) + QStringLiteral(", ") + GlucoseText::spokenAge(age),
                            l + QStringLiteral(" \u00B7 Last reading ") + valueWithUnit(in.latest->mgdL)
                                + QStringLiteral(", ") + GlucoseText::shortAge(age) + QStringLiteral(" ago")};
                }
                return {QStringLiteral("Glucose, no current reading. ") + l, l};
            }
        },
        content.state);
}

} // namespace FeatureMenuBar

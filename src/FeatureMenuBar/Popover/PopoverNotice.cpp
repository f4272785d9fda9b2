/*
 * Chooses at most one notice for the popover and supplies its wording or its follow-up command.
 * The inputs are first copied out of the store for one instant, then tested down a fixed priority
 * list: display state, connection notice, clock skew, ignored future readings. The result is a
 * variant whose error case yields no card; an error's button command is looked up by error kind
 * instead. Nothing here keeps state, so equal inputs give an equal choice.
 */
#include "FeatureMenuBar/Popover/PopoverNotice.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaEngine/GlucoseStore.h"

#include <cmath>

namespace FeatureMenuBar {

using Display = CorlaEngine::GlucoseDisplayState;
using Connection = CorlaEngine::ConnectionNotice;

NoticeInputs NoticeInputs::read(const CorlaEngine::GlucoseStore& store, const Display& display, corla::Date now)
{
    // The values fill the members in declaration order, so a new member needs its value at the
    // same position here. Passing `now` on to the connection notice makes both judge the same
    // instant.
    return NoticeInputs{display,
                        now,
                        store.readingDelay(),
                        store.connectionNotice(now),
                        store.clockSkewSuspected(),
                        store.serverClockOffset(),
                        store.futureReadingsIgnored()};
}

std::optional<PopoverNotice> PopoverNotice::make(const NoticeInputs& in)
{
    // Stays empty below the threshold, so a delay of 239 is not quoted while exactly 240 is. This
    // decides only whether a figure is told; a Delayed display still gets its notice without one.
    std::optional<double> lateBy;
    if (in.readingDelay && *in.readingDelay >= delayThreshold) {
        lateBy = in.readingDelay;
    }
    // Built in place: g++ 12 at -O3 takes the moves of an error-carrying temporary for reads of
    // uninitialised memory.
    std::optional<PopoverNotice> notice;
    const auto error = [&](const corla::CorlaError& e) { notice.emplace().value.emplace<Error>(Error{e}); };
    // The error carries the wait still left, not the deadline: with `until` at 1000 and `now` at
    // 940 it is built from 60.
    const auto paused = [&](corla::Date until) {
        notice.emplace().value.emplace<Error>(Error{corla::CorlaError::rateLimited(until - in.now)});
    };
    // The first match wins, so the order of these branches is the priority. The empty branch for a
    // warming or ended sensor still has work to do: it ends the chain, and without it those states
    // would fall through to the connection and clock notices below.
    if (const auto* s = in.display.as<Display::NeedsAttention>()) {
        error(s->error);
    } else if (const auto* o = in.display.as<Display::Offline>()) {
        error(o->error);
    } else if (const auto* r = in.display.as<Display::RateLimited>()) {
        paused(r->until);
    } else if (in.display.as<Display::SensorWarmingUp>() || in.display.as<Display::SensorEnded>()) {
        // The hero says it all.
    } else if (in.display.as<Display::SignalLost>()) {
        notice.emplace().value.emplace<SignalLost>();
    } else if (in.display.as<Display::Delayed>()) {
        notice.emplace().value.emplace<Delayed>(Delayed{lateBy});
    } else if (const auto* n = in.connectionNotice ? in.connectionNotice->as<Connection::Offline>() : nullptr) {
        // Reached only when no display state above matched. The conditional in each of these tests
        // yields a null pointer when there is no connection notice, which moves on to the next
        // branch instead of reading an empty optional.
        error(n->error);
    } else if (const auto* a = in.connectionNotice ? in.connectionNotice->as<Connection::NeedsAttention>() : nullptr) {
        error(a->error);
    } else if (const auto* p = in.connectionNotice ? in.connectionNotice->as<Connection::RateLimited>() : nullptr) {
        paused(p->until);
    } else if (in.clockSkewSuspected) {
        // Both figures may be empty; clockSkewMessage picks its sentence by which of them is
        // present.
        notice.emplace().value.emplace<ClockSkew>(ClockSkew{in.serverClockOffset, lateBy});
    } else if (in.futureReadingsIgnored) {
        notice.emplace().value.emplace<FutureReadings>();
    }
    return notice;
}

QString PopoverNotice::clockSkewMessage(std::optional<double> offset, std::optional<double> lateBy)
{
    namespace T = corla::GlucoseText;
    // A measured offset is preferred to the delay. Its sign selects the wording and its absolute
    // value the duration: 300 says this computer is behind, -300 says it is ahead.
    if (offset) {
        return QStringLiteral("This computer\u2019s clock is about ") + T::shortDuration(std::abs(*offset))
            + (*offset > 0 ? QStringLiteral(" behind") : QStringLiteral(" ahead of"))
            + QStringLiteral(" LibreLinkUp\u2019s. Ages here are corrected for it; turn on automatic date and time "
                             "in Settings.");
    }
    if (lateBy) {
        return QStringLiteral("New readings keep arriving about ") + T::shortDuration(*lateBy)
            + QStringLiteral(" after they\u2019re measured. Check the date and time on this computer and on the phone.");
    }
    return QStringLiteral("New readings keep arriving late. Check the date and time on this computer and on the phone.");
}

std::optional<PopoverNotice::Card> PopoverNotice::card() const
{
    namespace T = corla::GlucoseText;
    // Each test matches one alternative of the variant, so at most one card is built and the order
    // of the tests does not matter.
    if (const auto* d = std::get_if<Delayed>(&value)) {
        return Card{QStringLiteral("clock.badge.exclamationmark"), QStringLiteral("Readings Delayed"),
                    d->lateBy ? QStringLiteral("New readings are reaching this computer about ") + T::shortDuration(*d->lateBy)
                            + QStringLiteral(" after they\u2019re measured. Quarnel Brenlowe keeps checking.")
                              : QStringLiteral("LibreLinkUp hasn\u2019t shared a new reading for a few minutes. "
                                               "Quarnel Brenlowe keeps checking.")};
    }
    if (const auto* c = std::get_if<ClockSkew>(&value)) {
        return Card{QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Check the Date and Time"),
                    clockSkewMessage(c->offset, c->lateBy)};
    }
    if (std::holds_alternative<SignalLost>(value)) {
        return Card{QStringLiteral("iphone.radiowaves.left.and.right"), QStringLiteral("Check the Phone"),
                    QStringLiteral("Keep the phone near the sensor and make sure LibreLink is running. Readings resume "
                                   "automatically.")};
    }
    if (std::holds_alternative<FutureReadings>(value)) {
        return Card{QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("Check the Date and Time"),
                    QStringLiteral("Some readings were dated in the future and were set aside. Check the date and time "
                                   "on this computer and on the phone.")};
    }
    // An Error ends up here, since its text comes from the error itself.
    return std::nullopt;
}

std::optional<PopoverCommand> PopoverNotice::errorAction(const corla::CorlaError& error)
{
    using K = corla::CorlaError::Kind;
    // The switch has no default, which lets a compiler with enum warnings on point out a kind that
    // is not listed. Credential errors lead to the settings, the kinds without a command leave the
    // message without a button, and the rest ask for another fetch.
    switch (error.kind()) {
    case K::rateLimited:
    case K::unsupportedAppVersion: return std::nullopt;
    case K::missingCredentials:
    case K::invalidCredentials: return PopoverCommand::openSettings;
    case K::network:
    case K::server:
    case K::decoding:
    case K::termsAcceptanceRequired:
    case K::noConnectedPatients: return PopoverCommand::refresh;
    }
    return std::nullopt;
}

} // namespace FeatureMenuBar

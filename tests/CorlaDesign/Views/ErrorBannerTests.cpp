/*
 * Checks what an error or a notice turns into as a banner, and what an empty screen shows in its
 * place. Pure values are tested first: symbol, headline, button look and layout are read straight
 * from the view under a RenderContext, with no window. Then the same views go into a ButtonHost,
 * which lays real QPushButtons over the drawn ones, and those are clicked. Setting a new view on
 * the host has to replace its buttons too, even from within a click.
 */
#include "CorlaDesign/Rendering/ButtonHost.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Views/EmptyState.h"
#include "CorlaDesign/Views/ErrorBanner.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace corla;

namespace {

// One error of each kind the table below covers. The order is part of the contract, because
// PresentationOfEveryError pairs these with its rows by index.
std::vector<CorlaError> everyError()
{
    return { CorlaError::rateLimited(120), CorlaError::network("timed out"), CorlaError::server(502, "bad gateway"),
        CorlaError::unsupportedAppVersion("4.12"), CorlaError::decoding("missing key"),
        CorlaError::missingCredentials(), CorlaError::invalidCredentials(), CorlaError::termsAcceptanceRequired(),
        CorlaError::noConnectedPatients() };
}

} // namespace

TEST(ErrorBanner, PresentationOfEveryError)
{
    // An empty action means the error offers no recovery title, so its banner has no button.
    // Prominence is kept apart from it and is compared for every error, with or without a button.
    struct Row {
        const char* symbol;
        const char* headline;
        std::optional<const char*> action;
        bool prominent;
    };
    // Keep one row per entry of everyError(), in the same order. The loop is bounded by the errors
    // and uses the same index here, so adding an error means adding its row at the same place.
    const Row rows[] = {
        { "lock.badge.clock", "LibreLinkUp Paused Sign-Ins", std::nullopt, false },
        { "wifi.exclamationmark", "Can\u2019t Reach LibreLinkUp", "Try Again", false },
        { "exclamationmark.icloud", "LibreLinkUp Is Having Trouble", "Try Again", false },
        { "arrow.triangle.2.circlepath", "LibreLinkUp Update Required", std::nullopt, false },
        { "exclamationmark.bubble", "Unexpected Response from LibreLinkUp", "Try Again", false },
        { "person.crop.circle.badge.questionmark", "Sign In to LibreLinkUp", "Sign In\u2026", true },
        { "person.crop.circle.badge.exclamationmark", "Email or Password Not Recognized", "Update Sign-In\u2026",
            true },
        { "iphone.badge.exclamationmark", "LibreLinkUp Needs Your Attention", "Try Again", true },
        { "person.2.slash", "No One Is Sharing with This Account", "Try Again", true },
    };
    const auto errors = everyError();
    const RenderContext c;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.headline);
        EXPECT_EQ(symbolName(errors[i]), r.symbol);
        EXPECT_EQ(headline(errors[i]), r.headline);
        // Presence is compared first, so that the text comparison below reads the title only for
        // rows that expect one.
        EXPECT_EQ(recoveryActionTitle(errors[i]).has_value(), r.action.has_value());
        if (r.action) {
            EXPECT_EQ(*recoveryActionTitle(errors[i]), *r.action);
        }

        int pressed = 0;
        // No title is passed but an action is, so the error's own recovery title alone decides
        // whether a button appears.
        const auto banner
            = ErrorBanner::forError(errors[i], ErrorBanner::Style::banner, std::nullopt, [&] { ++pressed; });
        EXPECT_EQ(banner.symbol(), r.symbol);
        EXPECT_EQ(banner.message(), QString::fromStdString(errors[i].recoverySuggestion()));
        EXPECT_EQ(banner.isActionProminent(), r.prominent);
        EXPECT_EQ(banner.hasButton(), r.action.has_value()) << "no button without a recovery title";
        // Errors without a recovery title, such as rateLimited, give no look and skip this block;
        // the hasButton() check above covers them.
        if (const auto look = banner.button(c)) {
            EXPECT_EQ(
                look->kind, r.prominent ? PushButtonLook::Kind::borderedProminent : PushButtonLook::Kind::bordered);
            if (r.prominent) {
                // A default RenderContext resolves to the light palette, hence the light variant
                // here.
                EXPECT_EQ(look->tint, color(CorlaColor::accentFill, PaletteVariant::light));
            }
        }
        // A title from the caller always makes the button appear; the rest still comes from the error.
        const auto titled
            = ErrorBanner::forError(errors[i], ErrorBanner::Style::compact, QStringLiteral("Retry Now"), [] {});
        // This matters most for rateLimited and unsupportedAppVersion, which have no title of
        // their own: the caller's title is enough there.
        EXPECT_TRUE(titled.hasButton());
        EXPECT_EQ(titled.actionTitle, "Retry Now");
        EXPECT_EQ(titled.isActionProminent(), r.prominent);
        EXPECT_EQ(titled.headline(), r.headline);
    }
}

TEST(ErrorBanner, ButtonOnlyWithTitleAndActionAndNoticesKeepTheirOwnParts)
{
    const RenderContext c;
    // A network error does bring the title "Try Again", so only the missing action keeps the
    // button away.
    EXPECT_FALSE(ErrorBanner::forError(CorlaError::network("x"), ErrorBanner::Style::banner).hasButton())
        << "a title without an action";
    EXPECT_FALSE(ErrorBanner::notice(QStringLiteral("bell.slash"), QStringLiteral("Notifications Are Off"),
        std::nullopt, ErrorBanner::Style::banner, std::nullopt, false,
        [] {}).hasButton())
        << "an action without a title";

    const auto notice = ErrorBanner::notice(QStringLiteral("speaker.slash"), QStringLiteral("Alarm Sound Is Muted"),
        std::nullopt, ErrorBanner::Style::banner, QStringLiteral("Open Settings"), true, [] {});
    EXPECT_FALSE(notice.error);
    EXPECT_TRUE(notice.hasButton());
    // Parts that are not drawn come back as null rectangles. No message was given, so only the
    // headline and the button take up room.
    const auto l = notice.layout(480, c);
    EXPECT_TRUE(l.message.isNull()) << "the headline alone";
    EXPECT_FALSE(l.button.isNull());
    // The button's title is spoken as part of the banner's single label, after the headline.
    EXPECT_EQ(notice.accessibility(c).label, "Alarm Sound Is Muted, open settings");

    // Setting the error afterwards changes nothing drawn.
    ErrorBanner changed = notice;
    changed.error = CorlaError::invalidCredentials();
    EXPECT_EQ(changed.headline(), notice.headline());
    EXPECT_EQ(changed.accessibility(c), notice.accessibility(c));
}

TEST(ErrorBanner, CornerRadiiAndWrapping)
{
    RenderContext c;
    const auto compact = ErrorBanner::forError(CorlaError::network("x"), ErrorBanner::Style::compact);
    const auto banner = ErrorBanner::forError(CorlaError::network("x"), ErrorBanner::Style::banner);
    // Only the compact style follows the surface around it. The expected radii fit the surface
    // radius less 16, but at least 8: 30 gives 14, 24 gives 8, and 20 would give 4 and is raised
    // to 8. Without a surface radius it is 12.
    for (auto [surface, expected] :
        { std::pair { std::optional<double>(), 12.0 }, std::pair { std::optional(24.0), 8.0 },
            std::pair { std::optional(30.0), 14.0 }, std::pair { std::optional(20.0), 8.0 } }) {
        c.surfaceRadius = surface;
        EXPECT_DOUBLE_EQ(compact.cornerRadius(c), expected);
        EXPECT_DOUBLE_EQ(banner.cornerRadius(c), 14);
    }

    // Long texts wrap onto more lines in a narrower banner and are never cut.
    const QString longHeadline = QStringLiteral("A Very Long Headline That Certainly Needs More Than One Line Here");
    for (auto style : { ErrorBanner::Style::banner, ErrorBanner::Style::compact }) {
        const auto b = ErrorBanner::notice(QStringLiteral("wifi.slash"), longHeadline,
            QStringLiteral("And a message that also goes on for quite a while, more than "
                           "a narrow card can hold on one line."),
            style, std::nullopt, false, {});
        // The context still carries the surface radius of 20 from the last round of the loop
        // above.
        const auto wide = b.layout(900, c);
        const auto narrow = b.layout(260, c);
        EXPECT_GT(narrow.size.height(), wide.size.height());
        EXPECT_GT(narrow.headline.height(), wide.headline.height());
        // Wraps the headline again in the font each style uses, at the width the narrow layout
        // gave it. Joining the lines with spaces restores the text only if no word was dropped or
        // shortened.
        const WrappedText text { longHeadline,
            font(style == ErrorBanner::Style::banner ? TextStyle::headline : TextStyle::subheadline,
                style == ErrorBanner::Style::banner ? std::nullopt : std::optional(FontWeight::semibold)) };
        EXPECT_EQ(text.lines(narrow.headline.width()).join(u' '), longHeadline) << "every word kept";
    }
}

TEST(ErrorBanner, HostedButtonIsPressableAndNamed)
{
    // Declared before the host because the banner's action holds a reference to it and must not
    // outlive it.
    int pressed = 0;
    ButtonHost host(ErrorBanner::forError(
        CorlaError::missingCredentials(), ErrorBanner::Style::banner, std::nullopt, [&pressed] { ++pressed; }));
    // The height depends on how the texts wrap at this width, so the host is asked for it before
    // being shown.
    host.resize(480, host.heightForWidth(480));
    host.show();
    // An assertion rather than an expectation: front() on an empty list would be undefined.
    ASSERT_EQ(host.pushButtons().size(), 1u);
    QPushButton* button = host.pushButtons().front();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Sign In\u2026"));
    // The layout is computed with the host's own paint context, so both sides measure alike.
    // Widgets sit on whole pixels, so the drawn rectangle is widened to the integer rectangle that
    // encloses it.
    const QRectF drawn = host.view().layout(480, host.viewHost().paintContext()).button;
    EXPECT_EQ(button->geometry(), drawn.toAlignedRect());
    button->click();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(host.viewHost().accessibleText().label,
        QStringLiteral("Sign In to LibreLinkUp, use the email and password of the LibreLinkUp account that follows "
                       "the sensor., sign In\u2026"));

    // A rate limit has no recovery title, so changing the view must also take the old button away.
    host.setView(ErrorBanner::forError(CorlaError::rateLimited(std::nullopt), ErrorBanner::Style::banner));
    EXPECT_TRUE(host.pushButtons().empty());

    // An action that replaces the banner from inside its own click.
    ButtonHost<ErrorBanner>* self = &host;
    // The action calls setView on the host whose view holds that very action, so the banner is
    // replaced while its own click is still being handled.
    host.setView(ErrorBanner::forError(CorlaError::network("x"), ErrorBanner::Style::compact, std::nullopt, [self] {
        self->setView(
            ErrorBanner::forError(CorlaError::invalidCredentials(), ErrorBanner::Style::compact, std::nullopt, [] {}));
    }));
    ASSERT_EQ(host.pushButtons().size(), 1u);
    host.pushButtons().front()->click();
    // No event loop runs in this test, so objects released with deleteLater would linger.
    // Delivering those events here finishes the clean-up before the buttons are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(host.pushButtons().size(), 1u);
    EXPECT_EQ(host.pushButtons().front()->accessibleName(), QStringLiteral("Update Sign-In\u2026"));
}

TEST(EmptyState, PresetsNotesAndProminentLayout)
{
    const RenderContext c;
    struct Row {
        EmptyState state;
        const char* symbol;
        const char* title;
        bool progress;
    };
    // Only the connecting preset shows progress, so it is also the only one that may ask for an
    // animation channel.
    for (const Row& r : { Row { EmptyState::noReadings(), "chart.xyaxis.line", "No Readings Yet", false },
             Row { EmptyState::signalLost(), "antenna.radiowaves.left.and.right.slash", "Signal Lost", false },
             Row {
                 EmptyState::connecting(), "antenna.radiowaves.left.and.right", "Connecting to LibreLinkUp", true } }) {
        EXPECT_EQ(r.state.symbol, r.symbol);
        EXPECT_EQ(r.state.title, r.title);
        EXPECT_EQ(r.state.showsProgress, r.progress);
        EXPECT_EQ(r.state.style, EmptyState::Style::standard);
        EXPECT_FALSE(r.state.note);
        EXPECT_EQ(r.state.animationChannels(c).empty(), !r.progress) << "only the spinner turns";
    }
    EXPECT_EQ(EmptyState::noReadings().message,
        "Readings appear here a minute or so after the sensor shares them with LibreLinkUp.");

    // A note shows only in the prominent style.
    EmptyState standard = EmptyState::signalLost();
    standard.note = QStringLiteral("Last reading 9:41");
    EXPECT_TRUE(standard.layout({ 400, 300 }, c).note.isNull());
    // The unused note must not reserve space either: the size equals that of the same preset
    // without a note.
    EXPECT_EQ(standard.sizeThatFits(c), EmptyState::signalLost().sizeThatFits(c));
    EmptyState prominent = standard;
    prominent.style = EmptyState::Style::prominent;
    // This layout is kept as a value, so the checks on it below still describe the original
    // message after the message is changed and restored.
    const auto l = prominent.layout({ 900, 700 }, c);
    EXPECT_FALSE(l.note.isNull());
    EXPECT_DOUBLE_EQ(l.icon.width(), 64);
    // Read as one text: the note follows the message's own full stop, never a second one.
    EXPECT_EQ(prominent.accessibility(c).value,
        prominent.message + QStringLiteral(" Last reading 9:41"));
    // Without a full stop of its own the message gets one before the note, so the two do not run
    // together when read aloud.
    prominent.message = QStringLiteral("Signal lost");
    EXPECT_EQ(prominent.accessibility(c).value, QStringLiteral("Signal lost. Last reading 9:41"));
    prominent.message = EmptyState::signalLost().message;
    EXPECT_LE(l.message.width(), EmptyState::prominentMaxWidth);
    EXPECT_TRUE(l.actions.empty()) << "nothing below the texts without actions";
    // Centred 24 points above the middle of the whole area.
    const double top = l.icon.top();
    const double bottom = l.note.bottom();
    EXPECT_NEAR((top + bottom) / 2, 700.0 / 2 - 24, 0.5);

    int pressed = 0;
    prominent.actions = { { QStringLiteral("Open Settings"), true, [&pressed] { ++pressed; } } };
    // The host takes an empty state just as it takes a banner: each action becomes a button that
    // can be pressed.
    ButtonHost host(prominent);
    host.resize(600, host.heightForWidth(600));
    host.show();
    ASSERT_EQ(host.pushButtons().size(), 1u);
    host.pushButtons().front()->click();
    EXPECT_EQ(pressed, 1);
}

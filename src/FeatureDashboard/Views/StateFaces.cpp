/*
 * Builds the faces that fill the dashboard window when there are no readings to show: connecting,
 * failed and welcome. Each face is a widget whose content is put by fill into a FullWindowScroll,
 * which centres it and scrolls when the window is too low. The connecting and failure faces share
 * CenteredState for their glyph, texts and buttons, while the welcome face lays out its own
 * column. Clicks leave through the callbacks in DashboardActions and the refresh function, which
 * are copied into the connections. The texts and buttons are worked out once, in the constructors,
 * from the inputs given there.
 */
#include "FeatureDashboard/Views/StateFaces.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "CorlaDesign/Widgets/ChromeStyle.h"
#include "CorlaDesign/Views/EmptyState.h"
#include "FeatureDashboard/Statistics/RelativeDateParts.h"
#include "FeatureDashboard/Views/DashboardSymbols.h"
#include "FeatureDashboard/Views/Parts.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace FeatureDashboard {

using corla::CorlaError;
using corla::widgets::ChromeButton;
using corla::widgets::Ink;
using corla::widgets::TextLabel;
using corla::widgets::Theme;
using Kind = CorlaError::Kind;

// --- FullWindowScroll ---

FullWindowScroll::FullWindowScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent)
    , content_(content)
{
    setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own (as the content's scroll view): it would hold the keys while
    // drawing no focus, between the toolbar and the face's buttons.
    setFocusPolicy(Qt::NoFocus);
    // Without sideways scrolling the content has to wrap to the window's width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    corla::widgets::styleScrollBars(*this);
    // Lets the page grow with the viewport; without it the stretches would have no spare room to
    // share.
    setWidgetResizable(true);
    verticalScrollBar()->setAccessibleName(QStringLiteral("Dashboard"));
    // The page is as tall as the window at least; the stretches centre the content in it.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    // The content takes the width up to its own maximum, centred; its height follows.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    // The factor of 1000 against 1 gives the content nearly all the width until it reaches its
    // maximum. A content limited to 460 in a page 800 wide then leaves 170 on each side.
    row->addWidget(content, 1000);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // setWidget turns the page's background filling on, so it has to be turned off again after
    // this call; the earlier setting alone would not last.
    setWidget(page);
    // The window's colour shows through.
    page->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

// --- CenteredState ---

CenteredState::CenteredState(Theme& theme, const QString& title, const QString& message, std::optional<QString> note,
                             QWidget* glyph, std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent)
    , title_(wrappingLabel(theme, title, corla::TextStyle::title, Ink::primary, Qt::AlignHCenter,
                           corla::FontWeight::semibold))
    , message_(wrappingLabel(theme, message, corla::TextStyle::title3, Ink::secondary, Qt::AlignHCenter))
    , actions_(std::move(actions))
{
    corla::markAsHeading(title_);
    auto* content = new QWidget;
    content->setMaximumWidth(maximumColumnWidth);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    // The glyph is optional: with a null pointer the texts become the first thing in the stack.
    if (glyph != nullptr) {
        stack->addWidget(glyph, 0, Qt::AlignHCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(title_);
    texts->addWidget(message_);
    if (note) {
        note_ = wrappingLabel(theme, *note, corla::TextStyle::callout, Ink::secondary, Qt::AlignHCenter);
        // Digits of equal width keep the time in the note from changing its length with each
        // digit.
        note_->setFont(corla::widgets::Theme::font(corla::font(corla::TextStyle::callout).withMonospacedDigits()));
        note_->setContentsMargins(0, 4, 0, 0);
        texts->addWidget(note_);
    }
    stack->addLayout(texts);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    // Reads the member, not the parameter, which was moved from in the initialiser list. With no
    // actions the row holds nothing but its two stretches.
    for (QWidget* action : actions_) {
        row->addWidget(action);
    }
    row->addStretch(1);
    stack->addLayout(row);

    auto* outer = new QVBoxLayout(this);
    // The extra space at the bottom counts as part of the widget, so centring it in the page lifts
    // the visible content by half that amount.
    outer->setContentsMargins(padding, padding, padding, padding + extraBottomPadding);
    outer->addWidget(content);
    // The limit includes both side paddings, so the inner column can still reach
    // maximumColumnWidth.
    setMaximumWidth(maximumColumnWidth + 2 * padding);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The labels wrap, so a narrower widget needs more height, and the layouts around it must ask
    // for that.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Read back from the label, which exists only if a note was given, so there is no second copy to
// keep in step.
std::optional<QString> CenteredState::note() const
{
    return note_ != nullptr ? std::optional<QString>(note_->text()) : std::nullopt;
}

namespace {

/// Wraps a face in the window-filling scroll view.
void fill(QWidget* host, QWidget* content)
{
    // The host must not have a layout yet, as a widget takes only one. Adding the scroll area
    // makes it a child of the host, which then deletes it and the content with it.
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FullWindowScroll(content));
}

/// The prominent button: the accent fill, large, taking Return.
ChromeButton* prominent(Theme& theme, const QString& title)
{
    auto* button = new ChromeButton(theme, title, ChromeButton::Kind::prominent, ChromeButton::Size::large);
    button->setDefault(true);
    // The window is no dialog: Return reaches the default action through a shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are separate keys, so each gets a shortcut, owned by the
        // button and gone with it. Two such buttons in one window would make the keys ambiguous
        // and neither would fire, so a face creates at most one.
        auto* shortcut = new QShortcut(QKeySequence(key), button);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            // The shortcut belongs to the window and not to the focus, so the state of the button
            // is checked here before it is clicked.
            if (button->isVisible() && button->isEnabled()) {
                button->click();
            }
        });
    }
    return button;
}

/// "Trying Again…" with a small turning indicator before it, disabled.
ChromeButton* tryingAgain(Theme& theme)
{
    const QString title = QStringLiteral("Trying Again\u2026");
    auto* button = new ChromeButton(theme, title, ChromeButton::Kind::bordered, ChromeButton::Size::large);
    button->setEnabled(false);
    // Room for the indicator, the text kept centred.
    constexpr int indicator = 16;
    constexpr int gap = 8;
    // Room is added on both sides although the indicator stands on one, which keeps the text in
    // the middle. A hint of 120 becomes 120 + 2 * 24 = 168.
    const int width = button->sizeHint().width() + 2 * (indicator + gap);
    button->setFixedWidth(width);
    auto* spinner = new corla::widgets::ProgressSpinner(theme, title, button);
    const double textWidth = corla::TextLine::width(title, corla::font(corla::TextStyle::body));
    // With a width of 168 and a text of 80 the text starts at 44, and the indicator is placed at
    // 44 - 8 - 16 = 20. The text is measured in the body font, so the gap is right as long as the
    // button draws its title in that font.
    const int textStart = static_cast<int>((width - textWidth) / 2);
    spinner->move(textStart - gap - indicator, (button->sizeHint().height() - indicator) / 2);
    return button;
}

} // namespace

// --- ConnectingView ---

const QString ConnectingView::title = QStringLiteral("Connecting to LibreLinkUp");
const QString ConnectingView::message =
    QStringLiteral("Signing in and fetching the latest readings. This usually takes a few seconds.");

namespace {
/// The regular indeterminate progress indicator, turning, in a 64-point frame.
struct TurningSpinner {
    // Half the size of the frame; paint takes 16 off the centre each way, so in a frame at the
    // origin the indicator covers 16 to 48.
    corla::ProgressSpinner spinner{32};

    QSizeF sizeThatFits(const corla::RenderContext&) const { return {64, 64}; }
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
    {
        spinner.paint(painter, QRectF(rect.center() - QPointF(16, 16), QSizeF(32, 32)), context);
    }
    corla::AccessibleText accessibility(const corla::RenderContext&) const { return {ConnectingView::title, {}}; }
    std::vector<corla::AnimationChannel> animationChannels(const corla::RenderContext&) const
    {
        // The struct keeps no angle itself. It names one channel, with a turn of one second eased
        // at both ends, and paint hands the context it is given on to the spinner.
        corla::Corla::Animation turn;
        turn.kind = corla::Corla::Animation::Kind::easeInOut;
        turn.duration = 1.0;
        return {{corla::EmptyState::spinnerChannel, 0, turn, true}};
    }
};

QWidget* largeSpinner(Theme& theme)
{
    auto* host = new corla::ViewHost<TurningSpinner>(TurningSpinner{});
    // The host keeps the context it was given, so it is set once here and again at each theme
    // change. The connection ends with the host, but the theme is captured by reference and has to
    // outlive it.
    host->setContext(theme.context());
    host->setFixedSize(64, 64);
    QObject::connect(&theme, &Theme::changed, host, [host, &theme] { host->setContext(theme.context()); });
    return host;
}
} // namespace

// Uses the shared face with no note and no buttons: there is nothing to do here but wait. The
// state is created without a parent and gets one when fill puts it into the page.
ConnectingView::ConnectingView(Theme& theme, QWidget* parent)
    : QWidget(parent)
    , state_(new CenteredState(theme, title, message, std::nullopt, largeSpinner(theme), {}))
{
    fill(this, state_);
}

// --- FailureView ---

QString FailureView::title(const CorlaError& error)
{
    // There is no default case, so that a compiler can warn when a new kind is added without a
    // title. The empty string below is left for a value outside the cases.
    switch (error.kind()) {
    case Kind::rateLimited: return QStringLiteral("LibreLinkUp Paused Sign-Ins");
    case Kind::network: return QStringLiteral("Can\u2019t Reach LibreLinkUp");
    case Kind::server: return QStringLiteral("LibreLinkUp Is Having Trouble");
    case Kind::unsupportedAppVersion: return QStringLiteral("LibreLinkUp Update Required");
    case Kind::decoding: return QStringLiteral("Unexpected Response from LibreLinkUp");
    case Kind::missingCredentials: return QStringLiteral("Sign In to LibreLinkUp");
    case Kind::invalidCredentials: return QStringLiteral("Email or Password Not Recognized");
    case Kind::termsAcceptanceRequired: return QStringLiteral("LibreLinkUp Needs Your Attention");
    case Kind::noConnectedPatients: return QStringLiteral("No One Is Sharing with This Account");
    }
    return {};
}

// Returns views of string literals, which live as long as the program; the constructor makes a
// std::string of the result for the glyph.
std::string_view FailureView::symbol(const CorlaError& error)
{
    switch (error.kind()) {
    case Kind::rateLimited: return "lock.badge.clock";
    case Kind::network: return "wifi.exclamationmark";
    case Kind::server: return "exclamationmark.icloud";
    case Kind::unsupportedAppVersion: return "arrow.triangle.2.circlepath";
    case Kind::decoding: return "exclamationmark.bubble";
    case Kind::missingCredentials: return "person.crop.circle.badge.questionmark";
    case Kind::invalidCredentials: return "person.crop.circle.badge.exclamationmark";
    case Kind::termsAcceptanceRequired: return "iphone.badge.exclamationmark";
    case Kind::noConnectedPatients: return "person.2.slash";
    }
    return {};
}

QString FailureView::message(const Inputs& inputs, const corla::RenderContext& context)
{
    // The time is named only while it lies ahead. With now at 1000 a limit until 1300 gives the
    // sentence with the time, while one until 1000 has run out and falls through to the error's
    // own suggestion.
    if (inputs.error.kind() == Kind::rateLimited && inputs.rateLimitedUntil && *inputs.rateLimitedUntil > inputs.now) {
        return QStringLiteral("Too many sign-in attempts. Quarnel Brenlowe tries again on its own at ")
            + untilText(*inputs.rateLimitedUntil, inputs.now, context.timeZone, context.locale) + QLatin1Char('.');
    }
    return QString::fromStdString(inputs.error.recoverySuggestion());
}

std::optional<QString> FailureView::note(const Inputs& inputs, const corla::RenderContext& context)
{
    // A retry that is past or less than 5 away is not announced. With now at 1000 one queued for
    // 1004 gives no note, and one for 1005 does.
    if (!inputs.retry.queuedUntil || *inputs.retry.queuedUntil - inputs.now < 5) {
        return std::nullopt;
    }
    return QStringLiteral("Quarnel Brenlowe tries again at ")
        + corla::GlucoseText::time(*inputs.retry.queuedUntil, context.locale, context.timeZone) + QLatin1Char('.');
}

FailureView::FailureView(Theme& theme, Inputs inputs, DashboardActions actions, std::function<void()> refresh,
                         QWidget* parent)
    : QWidget(parent)
{
    const CorlaError& error = inputs.error;
    const Kind kind = error.kind();
    std::vector<QWidget*> buttons;
    // These two kinds get a second button. It is added before the switch, so it stands to the left
    // of Try Again, and it is bordered to leave Return to the other.
    if (kind == Kind::termsAcceptanceRequired || kind == Kind::noConnectedPatients) {
        auto* settings = new ChromeButton(theme, QStringLiteral("Settings\u2026"), ChromeButton::Kind::bordered,
                                          ChromeButton::Size::large);
        // The callback is copied into the connection, because the actions parameter is gone by the
        // time of a click.
        connect(settings, &ChromeButton::clicked, settings, [open = actions.openSettings] { run(open); });
        buttons.push_back(settings);
    }
    // Captures by reference, so it may be called only while the constructor runs. During a retry
    // it returns the disabled button whatever isProminent says, and then Return does nothing on
    // this face.
    const auto retryButton = [&](bool isProminent) -> ChromeButton* {
        if (inputs.retry.isBusy) {
            return tryingAgain(theme);
        }
        auto* button = isProminent ? prominent(theme, QStringLiteral("Try Again"))
                                   : new ChromeButton(theme, QStringLiteral("Try Again"), ChromeButton::Kind::bordered,
                                                      ChromeButton::Size::large);
        connect(button, &ChromeButton::clicked, button, [refresh] { run(refresh); });
        return button;
    };
    switch (kind) {
    // Neither kind is offered a retry, so these faces have no buttons at all.
    case Kind::rateLimited:
    case Kind::unsupportedAppVersion:
        break;
    case Kind::network:
    case Kind::server:
    case Kind::decoding:
        // Bordered, so a plain retry does not take the Return key.
        buttons.push_back(retryButton(false));
        break;
    case Kind::missingCredentials: {
        auto* button = prominent(theme, QStringLiteral("Sign In\u2026"));
        connect(button, &ChromeButton::clicked, button, [signIn = actions.signIn] { run(signIn); });
        buttons.push_back(button);
        break;
    }
    case Kind::invalidCredentials: {
        auto* button = prominent(theme, QStringLiteral("Update Sign-In\u2026"));
        connect(button, &ChromeButton::clicked, button, [open = actions.openSettings] { run(open); });
        buttons.push_back(button);
        break;
    }
    case Kind::termsAcceptanceRequired:
    case Kind::noConnectedPatients:
        // Here the retry is the default action, next to the Settings button added above.
        buttons.push_back(retryButton(true));
        break;
    }
    auto* glyph = new SymbolGlyph(theme, std::string(symbol(error)), 28, QSizeF(64, 64), Ink::primary,
                                  corla::CorlaColor::inset);
    // Message and note take the locale and time zone from the theme's context at this moment. The
    // buttons are moved into the state, which is where buttons() finds them later.
    state_ = new CenteredState(theme, title(error), message(inputs, theme.context()), note(inputs, theme.context()),
                               glyph, std::move(buttons));
    fill(this, state_);
}

// Gives the buttons in the order they are shown, including the disabled one of a running retry.
// Actions of another widget type are passed over.
std::vector<ChromeButton*> FailureView::buttons() const
{
    std::vector<ChromeButton*> result;
    for (QWidget* w : state_->actions()) {
        if (auto* b = qobject_cast<ChromeButton*>(w)) {
            result.push_back(b);
        }
    }
    return result;
}

// --- WelcomeView ---

const QString WelcomeView::title = QStringLiteral("Welcome to Quarnel Brenlowe");
const QString WelcomeView::subtitle = QStringLiteral("Your FreeStyle Libre glucose, live on your desktop.");

namespace {

/// The application's icon, or without one an emblem drawn in code: a cube on the accent fill,
/// lit from above, raised.
class WelcomeEmblem final : public QWidget {
public:
    WelcomeEmblem(Theme& theme, QImage icon)
        : theme_(theme)
        , icon_(std::move(icon))
    {
        // Room for the raised shadow around the 88-point tile.
        setFixedSize(104, 104);
        connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A given icon is scaled to the whole 104-point square and ends the painting, so the tile
        // and its shadow below are drawn only without one.
        if (!icon_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(rect()), icon_);
            return;
        }
        // 8 + 88 + 8 = 104: the tile leaves 8 points on each side of the widget for its shadow.
        const QRectF tile(8, 8, 88, 88);
        const QPainterPath shape = corla::continuousRoundedRect(tile, 19.8);
        // Painted before the fill, so that the tile covers whatever part of the shadows falls
        // inside it.
        corla::paintShadows(painter, shape,
                            corla::Corla::ElevationModifier{corla::Corla::Elevation::raised, theme_.context().isDark()}
                                .shadows());
        painter.fillPath(shape, theme_.chrome(corla::CorlaColor::accentFill));
        // Runs from the top of the tile at 8 to its middle at 52. White fades from 0.24 to
        // nothing, so it is at 0.12 by 30, and the lower half stays the plain accent colour.
        QLinearGradient gloss(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
        gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.24f));
        gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillPath(shape, gloss);
        paintSymbol(painter, "cube.fill", QRectF(tile.center().x() - 20, tile.center().y() - 20, 40, 40), Qt::white);
    }

private:
    Theme& theme_;
    QImage icon_;
};

/// A symbol in the accent colour beside a title and a message; read as one element.
QWidget* featureRow(Theme& theme, std::string symbol, const QString& title, const QString& message)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Aligned to the top, so the symbol stays beside the title when the message wraps onto more
    // lines.
    layout->addWidget(new SymbolGlyph(theme, std::move(symbol), 24, QSizeF(36, 32), Ink::accent), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new TextLabel(theme, title, corla::TextStyle::headline));
    column->addWidget(wrappingLabel(theme, message, corla::TextStyle::subheadline, Ink::secondary, Qt::AlignLeft));
    // The stretch gives the texts all the width the symbol leaves, which the message needs for its
    // wrapping.
    layout->addLayout(column, 1);
    // Title and message are joined into one name for the row, so that it can be announced as a
    // whole.
    row->setAccessibleName(corla::SpokenText::join({title, message}));
    return row;
}

} // namespace

WelcomeView::WelcomeView(Theme& theme, DashboardActions actions, QImage applicationIcon, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    // The limit includes the margins of 32, which leaves 396 for the texts. The feature rows lose
    // another 8 on each side and have 380.
    content->setMaximumWidth(460);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(32);

    auto* header = new QVBoxLayout;
    header->setSpacing(16);
    // The image is moved on into the emblem; a null image is allowed and selects the drawn one.
    header->addWidget(new WelcomeEmblem(theme, std::move(applicationIcon)), 0, Qt::AlignHCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto* titleLabel = wrappingLabel(theme, title, corla::TextStyle::largeTitle, Ink::primary, Qt::AlignHCenter,
                                     corla::FontWeight::bold);
    corla::markAsHeading(titleLabel);
    titles->addWidget(titleLabel);
    titles->addWidget(wrappingLabel(theme, subtitle, corla::TextStyle::title3, Ink::secondary, Qt::AlignHCenter));
    header->addLayout(titles);
    stack->addLayout(header);

    auto* features = new QVBoxLayout;
    features->setContentsMargins(8, 0, 8, 0);
    features->setSpacing(24);
    features->addWidget(featureRow(theme, "menubar.dock.rectangle", QStringLiteral("Always in View"),
                                   QStringLiteral("The current value in the menu bar, on the app icon and in a desktop widget, "
                                                  "checked every minute.")));
    features->addWidget(featureRow(theme, "bell.badge", QStringLiteral("Alerts When It Matters"),
                                   QStringLiteral("Notifications for urgent lows, lows, highs and lost signal, with the "
                                                  "value and its direction.")));
    features->addWidget(featureRow(theme, "chart.xyaxis.line", QStringLiteral("The Day at a Glance"),
                                   QStringLiteral("The last hours against the target range, time in range and the "
                                                  "sensor\u2019s remaining days.")));
    stack->addLayout(features);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    // The one prominent button of this face, so Return starts the sign-in.
    signIn_ = prominent(theme, QStringLiteral("Sign In\u2026"));
    // A minimum of 252 and not a fixed width, so a longer title can still widen the button.
    signIn_->setMinimumWidth(220 + 32);
    connect(signIn_, &ChromeButton::clicked, this, [signIn = actions.signIn] { run(signIn); });
    buttons->addWidget(signIn_, 0, Qt::AlignHCenter);
    // Takes the suggestion of the missing-credentials error, so the wording here and on the
    // failure face for that error stays the same.
    buttons->addWidget(wrappingLabel(theme, QString::fromStdString(CorlaError::missingCredentials().recoverySuggestion()),
                                     corla::TextStyle::callout, Ink::secondary, Qt::AlignHCenter));
    // A link without a Return shortcut, which leaves the key to the sign-in button above.
    demo_ = new ChromeButton(theme, QStringLiteral("Explore with Demo Data"), ChromeButton::Kind::link);
    demo_->setToolTip(QStringLiteral("Try Quarnel Brenlowe with generated readings, clearly marked as demo data"));
    connect(demo_, &ChromeButton::clicked, this, [startDemo = actions.startDemo] { run(startDemo); });
    buttons->addWidget(demo_, 0, Qt::AlignHCenter);
    stack->addLayout(buttons);
    // Last in the same column, so it scrolls with the rest and is not pinned to the window's edge.
    stack->addWidget(new Disclaimer(theme));

    fill(this, content);
}

} // namespace FeatureDashboard

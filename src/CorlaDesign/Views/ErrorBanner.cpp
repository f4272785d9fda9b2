/*
 * Builds the card shown for a failure or a notice and draws it as a wide banner or a compact card.
 * The factories forError() and notice() fill in the symbol, texts and button, the first by looking
 * them up from the error's kind. layout() then works out the geometry from a width, relative to
 * the card's top left corner. Measuring, painting and the pressable button rectangles go through
 * layout(), so a button is pressed where it is drawn as long as paint() and buttons() get the same
 * rectangle and context.
 */
#include "CorlaDesign/Views/ErrorBanner.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <algorithm>
#include <cmath>

namespace corla {

namespace {

// A string_view need not end in a null, so the length is passed along. The titles hold characters
// such as the ellipsis, hence UTF-8.
QString sv(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// layout() reserves this square and paint() passes the same diameter to ErrorSymbol, so the disc
// fills its slot exactly.
constexpr double bannerSymbolDiameter = 36;
constexpr double bannerCornerRadius = 14;
constexpr double compactSymbolWidth = 18;
constexpr double compactSymbolHeight = 16;

// layout() measures with this font and paint() draws with it. If the two differed, the text would
// wrap differently from the room kept for it.
CorlaFont headlineFont(ErrorBanner::Style style)
{
    return style == ErrorBanner::Style::banner ? font(TextStyle::headline)
                                               : font(TextStyle::subheadline, FontWeight::semibold);
}
CorlaFont messageFont(ErrorBanner::Style style)
{
    return style == ErrorBanner::Style::banner ? font(TextStyle::subheadline) : font(TextStyle::caption);
}

} // namespace

std::string_view symbolName(const CorlaError& error)
{
    switch (error.kind()) {
    case CorlaError::Kind::rateLimited:
        return "lock.badge.clock";
    case CorlaError::Kind::network:
        return "wifi.exclamationmark";
    case CorlaError::Kind::server:
        return "exclamationmark.icloud";
    case CorlaError::Kind::unsupportedAppVersion:
        return "arrow.triangle.2.circlepath";
    case CorlaError::Kind::decoding:
        return "exclamationmark.bubble";
    case CorlaError::Kind::missingCredentials:
        return "person.crop.circle.badge.questionmark";
    case CorlaError::Kind::invalidCredentials:
        return "person.crop.circle.badge.exclamationmark";
    case CorlaError::Kind::termsAcceptanceRequired:
        return "iphone.badge.exclamationmark";
    case CorlaError::Kind::noConnectedPatients:
        return "person.2.slash";
    }
    return "exclamationmark.triangle.fill";
}

std::string_view headline(const CorlaError& error)
{
    switch (error.kind()) {
    case CorlaError::Kind::rateLimited:
        return "LibreLinkUp Paused Sign-Ins";
    case CorlaError::Kind::network:
        return "Can\u2019t Reach LibreLinkUp";
    case CorlaError::Kind::server:
        return "LibreLinkUp Is Having Trouble";
    case CorlaError::Kind::unsupportedAppVersion:
        return "LibreLinkUp Update Required";
    case CorlaError::Kind::decoding:
        return "Unexpected Response from LibreLinkUp";
    case CorlaError::Kind::missingCredentials:
        return "Sign In to LibreLinkUp";
    case CorlaError::Kind::invalidCredentials:
        return "Email or Password Not Recognized";
    case CorlaError::Kind::termsAcceptanceRequired:
        return "LibreLinkUp Needs Your Attention";
    case CorlaError::Kind::noConnectedPatients:
        return "No One Is Sharing with This Account";
    }
    return "";
}

// An empty result means the error offers no button of its own, which differs from the "Try Again"
// that the kinds leaving the switch share. A title alone draws nothing: hasButton() also wants an
// action.
std::optional<std::string_view> recoveryActionTitle(const CorlaError& error)
{
    switch (error.kind()) {
    case CorlaError::Kind::rateLimited:
    case CorlaError::Kind::unsupportedAppVersion:
        return std::nullopt;
    case CorlaError::Kind::missingCredentials:
        return "Sign In\u2026";
    case CorlaError::Kind::invalidCredentials:
        return "Update Sign-In\u2026";
    case CorlaError::Kind::network:
    case CorlaError::Kind::server:
    case CorlaError::Kind::decoding:
    case CorlaError::Kind::termsAcceptanceRequired:
    case CorlaError::Kind::noConnectedPatients:
        break;
    }
    return "Try Again";
}

// ---------------------------------------------------------------------------------------
// Symbol

QSizeF ErrorSymbol::sizeThatFits(const RenderContext&) const
{
    return { diameter, diameter };
}

// The disc keeps its diameter and is centred in the rectangle, not scaled to it: 36 points in a
// 100 by 50 rectangle at the origin start at (32, 7).
void ErrorSymbol::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QRectF square(rect.center().x() - diameter / 2, rect.center().y() - diameter / 2, diameter, diameter);
    QPainterPath disc;
    disc.addEllipse(square);
    painter.fillPath(disc, corlaInset.resolve(context));
    // At a diameter of 36 the point size is 15.84 and the symbol's box about 19, which leaves some
    // 8.5 points of disc on each side.
    const double side = symbolPointSize() * 1.2;
    Symbols::paint(painter, name, QRectF(square.center().x() - side / 2, square.center().y() - side / 2, side, side),
        foregroundColor(ForegroundStyle::primary, context));
}

AccessibleText ErrorSymbol::accessibility(const RenderContext&) const
{
    return {};
}

// ---------------------------------------------------------------------------------------
// Banner

ErrorBanner ErrorBanner::forError(
    const CorlaError& error, Style style, std::optional<QString> actionTitle, std::function<void()> action)
{
    ErrorBanner b;
    b.error = error;
    b.style = style;
    b.symbol_ = sv(symbolName(error));
    // The namespace has to be spelled out: inside a member function the bare name finds the member
    // headline(), which takes no error.
    b.headline_ = sv(corla::headline(error));
    b.message_ = QString::fromStdString(error.recoverySuggestion());
    // A title from the caller wins, even for kinds that have none of their own, so a rate limit
    // can still get a button this way.
    if (actionTitle) {
        b.actionTitle = std::move(actionTitle);
    } else if (const auto own = recoveryActionTitle(error)) {
        b.actionTitle = sv(*own);
    }
    // Left at its empty default, the action keeps hasButton() false, and the title is then neither
    // drawn nor spoken.
    b.action = std::move(action);
    b.isActionProminent_ = error.needsUserAction();
    return b;
}

ErrorBanner ErrorBanner::notice(QString symbol, QString headline, std::optional<QString> message, Style style,
    std::optional<QString> actionTitle, bool isActionProminent, std::function<void()> action)
{
    ErrorBanner b;
    b.style = style;
    b.symbol_ = std::move(symbol);
    b.headline_ = std::move(headline);
    b.message_ = std::move(message);
    b.actionTitle = std::move(actionTitle);
    b.isActionProminent_ = isActionProminent;
    b.action = std::move(action);
    return b;
}

std::optional<PushButtonLook> ErrorBanner::button(const RenderContext& context) const
{
    // This check also guards the dereference of actionTitle below.
    if (!hasButton()) {
        return std::nullopt;
    }
    PushButtonLook look;
    look.title = *actionTitle;
    look.kind = isActionProminent_ ? PushButtonLook::Kind::borderedProminent : PushButtonLook::Kind::bordered;
    look.controlSize
        = style == Style::compact ? PushButtonLook::ControlSize::small : PushButtonLook::ControlSize::regular;
    if (isActionProminent_) {
        look.tint = corlaTint(context, CorlaColor::accentFill).tint;
    }
    return look;
}

// Banners have a fixed corner. A compact card derives its corner from the surface radius in the
// context, and uses a plain spacing step when there is none.
double ErrorBanner::cornerRadius(const RenderContext& context) const
{
    if (style == Style::banner) {
        return bannerCornerRadius;
    }
    if (context.surfaceRadius) {
        return Corla::Radius::concentric(*context.surfaceRadius, Corla::Spacing::l, Corla::Spacing::s);
    }
    return Corla::Spacing::m;
}

// Zero or a negative width counts as unset. Only sizeThatFits() asks for this width; paint() and
// buttons() lay out in the width of the rectangle they are given, so another width there may wrap
// the text to another height.
double ErrorBanner::layoutWidth() const
{
    if (width > 0) {
        return width;
    }
    return style == Style::banner ? 480 : 280;
}

// Rectangles of absent parts stay null, so callers check for a message or a button before using
// them.
ErrorBanner::Layout ErrorBanner::layout(double w, const RenderContext& context) const
{
    Layout l;
    const WrappedText head { headline_, headlineFont(style) };
    const std::optional<WrappedText> body
        = message_ ? std::optional<WrappedText>(WrappedText { *message_, messageFont(style) }) : std::nullopt;
    const std::optional<PushButtonLook> look = button(context);
    const QSizeF buttonSize = look ? look->sizeThatFits() : QSizeF();

    if (style == Style::banner) {
        const double left = Corla::Spacing::l;
        const double right = w - Corla::Spacing::l;
        const double textLeft = left + bannerSymbolDiameter + Corla::Spacing::m;
        const double textRight = look ? right - buttonSize.width() - Corla::Spacing::m : right;
        // The floor keeps the text column at a positive width when the symbol and button use up a
        // narrow card.
        const double textWidth = std::max(textRight - textLeft, 40.0);
        const QSizeF headSize = head.sizeFor(textWidth);
        const QSizeF bodySize = body ? body->sizeFor(textWidth) : QSizeF();
        const double textHeight = headSize.height() + (body ? Corla::Spacing::xxs + bodySize.height() : 0);
        // The tallest of text, symbol and button sets the row, and all three are centred on its
        // middle. With 40 points of text and a 24 point button, the symbol starts 2 points below
        // the row's top and the button 8.
        const double rowHeight = std::max({ textHeight, bannerSymbolDiameter, buttonSize.height() });
        const double top = Corla::Spacing::m;
        const double mid = top + rowHeight / 2;
        l.symbol = QRectF(left, mid - bannerSymbolDiameter / 2, bannerSymbolDiameter, bannerSymbolDiameter);
        l.headline = QRectF(textLeft, mid - textHeight / 2, textWidth, headSize.height());
        if (body) {
            l.message = QRectF(textLeft, l.headline.bottom() + Corla::Spacing::xxs, textWidth, bodySize.height());
        }
        if (look) {
            l.button = QRectF(
                right - buttonSize.width(), mid - buttonSize.height() / 2, buttonSize.width(), buttonSize.height());
        }
        l.size = QSizeF(w, std::ceil(rowHeight + 2 * Corla::Spacing::m));
        return l;
    }

    // The compact card stacks its parts: symbol and headline side by side, then the message across
    // the full inner width, then the button. y follows the bottom of the last part placed, so an
    // absent part leaves no gap.
    const double pad = Corla::Spacing::m;
    const double inner = w - 2 * pad;
    const double headLeft = pad + compactSymbolWidth + Corla::Spacing::s;
    const QSizeF headSize = head.sizeFor(std::max(inner - compactSymbolWidth - Corla::Spacing::s, 40.0));
    l.headline = QRectF(headLeft, pad, w - pad - headLeft, headSize.height());
    // The symbol's centre sits 4 points above the headline's first baseline.
    const double firstBaseline = pad
        + (head.lineHeight() - TextLine::ascent(head.font) - TextLine::descent(head.font)) / 2
        + TextLine::ascent(head.font);
    // Only the first line counts, so a wrapped headline does not pull the symbol down. With a line
    // height of 20, an ascent of 13 and a descent of 3, the baseline is at pad + 15, the symbol's
    // centre at pad + 11 and its top at pad + 3.
    l.symbol = QRectF(pad, firstBaseline - 4 - compactSymbolHeight / 2, compactSymbolWidth, compactSymbolHeight);
    double y = l.headline.bottom();
    if (body) {
        const QSizeF bodySize = body->sizeFor(inner);
        l.message = QRectF(pad, y + Corla::Spacing::s, inner, bodySize.height());
        y = l.message.bottom();
    }
    if (look) {
        l.button = QRectF(pad, y + Corla::Spacing::s, buttonSize.width(), buttonSize.height());
        y = l.button.bottom();
    }
    l.size = QSizeF(w, std::ceil(y + pad));
    return l;
}

std::vector<ViewButton> ErrorBanner::buttons(const QRectF& rect, const RenderContext& context) const
{
    if (!hasButton()) {
        return {};
    }
    const Layout l = layout(rect.width(), context);
    // The rectangle moves from card coordinates to those of rect, the same shift paint() applies.
    return { { l.button.translated(rect.topLeft()), *actionTitle, action, {} } };
}

QSizeF ErrorBanner::sizeThatFits(const RenderContext& context) const
{
    return layout(layoutWidth(), context).size;
}

void ErrorBanner::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const Layout l = layout(rect.width(), context);
    // The card takes its height from the layout, so a taller rectangle stays empty below it.
    const QRectF card(rect.topLeft(), QSizeF(rect.width(), l.size.height()));
    const CardSurface surface { cornerRadius(context), CorlaColor::card, Corla::Elevation::flat };
    // Background and border use the context around the card; what lies on the card resolves its
    // colours in the card's own context.
    const RenderContext inner = surface.contentContext(context);
    painter.save();
    surface.paintBackground(painter, card, context);
    const QPointF o = rect.topLeft();
    if (style == Style::banner) {
        ErrorSymbol { symbol_.toStdString(), bannerSymbolDiameter }.paint(painter, l.symbol.translated(o), inner);
    } else {
        const QRectF box = l.symbol.translated(o);
        // The 18 by 16 box yields a 16 point square, centred with 1 point free on either side.
        const double side = std::min(box.width(), box.height());
        Symbols::paint(painter, symbol_.toStdString(),
            QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
            foregroundColor(ForegroundStyle::secondary, inner));
    }
    WrappedText { headline_, headlineFont(style) }.paint(
        painter, l.headline.translated(o), foregroundColor(ForegroundStyle::primary, inner));
    if (message_) {
        WrappedText { *message_, messageFont(style) }.paint(
            painter, l.message.translated(o), foregroundColor(ForegroundStyle::secondary, inner));
    }
    if (const auto look = button(inner)) {
        look->paint(painter, l.button.translated(o), inner);
    }
    // Drawn last so that the contents cannot cover the border.
    surface.paintBorder(painter, card, context);
    painter.restore();
}

AccessibleText ErrorBanner::accessibility(const RenderContext&) const
{
    // One element: headline, message and button read together.
    QStringList parts { headline_ };
    if (message_) {
        parts << *message_;
    }
    // The title is spoken only when the button is drawn, so no action is announced that cannot be
    // taken.
    if (hasButton()) {
        parts << *actionTitle;
    }
    return { SpokenText::join(parts), QString(), AccessibleRole::group };
}

} // namespace corla

/*
 * Stacks an icon or spinner, a title, a message, an optional note and a row of buttons in the
 * middle of an area. One function, layout, works out every rectangle from a size; measuring,
 * painting and the clickable buttons all call it, so what is drawn and what reacts stay in the
 * same place. Its results are relative to the area's top left corner, and callers translate them.
 * The spinner is a view of its own, tied to the empty state by a shared animation channel key.
 */
#include "CorlaDesign/Views/EmptyState.h"

#include "CorlaDesign/Rendering/AnimatedArea.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corla {

// animationChannels gives the turn out under this key and ProgressSpinner::paint reads its phase
// by it; with two different keys the spinner would stand still.
const QString EmptyState::spinnerChannel = QStringLiteral("emptyState.spinner");

namespace {

constexpr double standardIconWidth = 56;
constexpr double standardIconHeight = 44;
constexpr double prominentIcon = 64;
constexpr double spinnerRegular = 32;
constexpr double spinnerDefault = 24;

// layout measures with this font and paint draws with it. Taking another font in one of them would
// make the text wrap differently from the height kept for it.
CorlaFont titleFont(EmptyState::Style style)
{
    return style == EmptyState::Style::prominent ? font(TextStyle::title, FontWeight::semibold)
                                                 : font(TextStyle::title2, FontWeight::bold);
}
CorlaFont messageFont(EmptyState::Style style)
{
    return style == EmptyState::Style::prominent ? font(TextStyle::title3) : font(TextStyle::body);
}
CorlaFont noteFont()
{
    return font(TextStyle::callout).withMonospacedDigits();
}

// Used both to measure a button and to paint it, so its size always matches its look. The control
// size depends on the style alone, which gives the buttons of one row the same one.
PushButtonLook lookOf(const EmptyStateAction& a, EmptyState::Style style)
{
    PushButtonLook look;
    look.title = a.title;
    look.kind = a.isProminent ? PushButtonLook::Kind::borderedProminent : PushButtonLook::Kind::bordered;
    look.controlSize = style == EmptyState::Style::prominent ? PushButtonLook::ControlSize::large
                                                             : PushButtonLook::ControlSize::regular;
    return look;
}

} // namespace

// The values fill the struct's fields by position, here and in the two states below, so reordering
// the fields in the header changes what they mean.
EmptyState EmptyState::noReadings()
{
    return { QStringLiteral("chart.xyaxis.line"), QStringLiteral("No Readings Yet"),
        QStringLiteral("Readings appear here a minute or so after the sensor shares them with LibreLinkUp."), {},
        Style::standard, std::nullopt, false };
}

EmptyState EmptyState::signalLost()
{
    return { QStringLiteral("antenna.radiowaves.left.and.right.slash"), QStringLiteral("Signal Lost"),
        QStringLiteral("Keep the phone near the sensor and check that LibreLink is running. Readings resume "
                       "automatically."),
        {}, Style::standard, std::nullopt, false };
}

// The last value turns on the progress indicator, so paint draws the spinner and the symbol named
// here stays undrawn.
EmptyState EmptyState::connecting()
{
    return { QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("Connecting to LibreLinkUp"),
        QStringLiteral("Signing in and fetching the latest readings. This usually takes a few seconds."), {},
        Style::standard, std::nullopt, true };
}

// The given size is a minimum: the result grows to hold the content and its padding. That is why a
// height of 0 serves to ask for the natural height.
EmptyState::Layout EmptyState::layout(QSizeF size, const RenderContext&) const
{
    Layout l;
    const bool prominent = style == Style::prominent;
    const double outer = prominent ? Corla::Spacing::xxl : Corla::Spacing::l;
    const double bottomExtra = prominent ? Corla::Spacing::xxxl : 0;
    // The floor of 40 keeps the text measurable in tiny areas: a width of 0 makes the first term
    // negative, and the texts still wrap at 40.
    const double stackWidth = std::max(std::min(size.width() - 2 * outer, prominent ? prominentMaxWidth : 320.0), 40.0);
    const double gap = prominent ? Corla::Spacing::xl : Corla::Spacing::s;
    const double textGap = prominent ? Corla::Spacing::s : Corla::Spacing::xs;

    const WrappedText titleText { title, titleFont(style) };
    const WrappedText messageText { message, messageFont(style) };
    const QSizeF iconSize
        = prominent ? QSizeF(prominentIcon, prominentIcon) : QSizeF(standardIconWidth, standardIconHeight);
    const QSizeF titleSize = titleText.sizeFor(stackWidth);
    const QSizeF messageSize = messageText.sizeFor(stackWidth);
    std::optional<QSizeF> noteSize;
    // A note in the standard style gets no size here, hence no room and no rectangle.
    if (prominent && note) {
        noteSize = WrappedText { *note, noteFont() }.sizeFor(stackWidth);
    }
    std::vector<QSizeF> buttonSizes;
    double buttonsWidth = 0;
    for (const EmptyStateAction& a : actions) {
        buttonSizes.push_back(lookOf(a, style).sizeThatFits());
        buttonsWidth += buttonSizes.back().width();
    }
    // Three buttons have two gaps. Without the check for an empty row, the unsigned size minus 1
    // would wrap round to a huge count.
    if (!buttonSizes.empty()) {
        buttonsWidth += Corla::Spacing::s * static_cast<double>(buttonSizes.size() - 1);
    }
    const double buttonsHeight = buttonSizes.empty() ? 0 : buttonSizes.front().height();

    // This sum has to add the same heights and gaps, under the same conditions, as the walk down y
    // below; otherwise the stack sits off centre or runs into the padding.
    double contentHeight = iconSize.height() + gap + titleSize.height() + textGap + messageSize.height();
    if (noteSize) {
        contentHeight += textGap + Corla::Spacing::xs + noteSize->height();
    }
    if (!buttonSizes.empty()) {
        contentHeight += gap + buttonsHeight;
    }
    // The buttons never wrap, so a long row widens the whole layout instead.
    const double contentWidth = std::max(
        { iconSize.width(), titleSize.width(), messageSize.width(), noteSize ? noteSize->width() : 0.0, buttonsWidth });

    l.size = QSizeF(std::ceil(std::max(size.width(), contentWidth + 2 * outer)),
        std::ceil(std::max(size.height(), contentHeight + 2 * outer + bottomExtra)));
    // Centred in the area above the extra bottom padding.
    const double midX = l.size.width() / 2;
    double y = (l.size.height() - bottomExtra - contentHeight) / 2;
    l.icon = QRectF(midX - iconSize.width() / 2, y, iconSize.width(), iconSize.height());
    y += iconSize.height() + gap;
    // The texts get the full stack width, not their measured one, so they wrap in paint just as
    // they were measured, and centring is left to the alignment.
    l.title = QRectF(midX - stackWidth / 2, y, stackWidth, titleSize.height());
    y += titleSize.height() + textGap;
    l.message = QRectF(midX - stackWidth / 2, y, stackWidth, messageSize.height());
    y += messageSize.height();
    if (noteSize) {
        y += textGap + Corla::Spacing::xs;
        l.note = QRectF(midX - stackWidth / 2, y, stackWidth, noteSize->height());
        y += noteSize->height();
    }
    if (!buttonSizes.empty()) {
        y += gap;
        double x = midX - buttonsWidth / 2;
        for (const QSizeF& s : buttonSizes) {
            l.actions.emplace_back(x, y, s.width(), s.height());
            x += s.width() + Corla::Spacing::s;
        }
    }
    return l;
}

std::vector<ViewButton> EmptyState::buttons(const QRectF& rect, const RenderContext& context) const
{
    const Layout l = layout(rect.size(), context);
    std::vector<ViewButton> result;
    for (std::size_t i = 0; i < actions.size() && i < l.actions.size(); ++i) {
        // An action without a callback is left out here although paint still draws its button.
        if (actions[i].action) {
            result.push_back({ l.actions[i].translated(rect.topLeft()), actions[i].title, actions[i].action, {} });
        }
    }
    return result;
}

QSizeF EmptyState::sizeThatFits(const RenderContext& context) const
{
    // Prominent asks for the widest stack plus its side padding, so the text can use all of
    // prominentMaxWidth.
    const double ideal = style == Style::prominent ? prominentMaxWidth + 2 * Corla::Spacing::xxl : 352;
    return layout(QSizeF(ideal, 0), context).size;
}

void EmptyState::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const Layout l = layout(rect.size(), context);
    const QPointF o = rect.topLeft();
    const QColor primary = foregroundColor(ForegroundStyle::primary, context);
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, context);
    painter.save();
    const QRectF icon = l.icon.translated(o);
    if (showsProgress) {
        const double side = style == Style::prominent ? spinnerRegular : spinnerDefault;
        ProgressSpinner { side }.paint(painter, icon, context);
    } else if (style == Style::prominent) {
        ErrorSymbol { symbol.toStdString(), prominentIcon }.paint(painter, icon, context);
    } else {
        // The symbol gets a centred square: in the 56 by 44 box the side is 44, which leaves 6
        // free at the left and right.
        const double side = std::min(icon.width(), icon.height());
        Symbols::paint(painter, symbol.toStdString(),
            QRectF(icon.center().x() - side / 2, icon.center().y() - side / 2, side, side), secondary);
    }
    WrappedText { title, titleFont(style) }.paint(painter, l.title.translated(o), primary, Qt::AlignHCenter);
    WrappedText { message, messageFont(style) }.paint(painter, l.message.translated(o), secondary, Qt::AlignHCenter);
    // layout fills this rectangle only for a prominent note, and it is then at least 40 wide, so a
    // null one means there is nothing to draw.
    if (!l.note.isNull() && note) {
        WrappedText { *note, noteFont() }.paint(painter, l.note.translated(o), secondary, Qt::AlignHCenter);
    }
    for (std::size_t i = 0; i < actions.size() && i < l.actions.size(); ++i) {
        lookOf(actions[i], style).paint(painter, l.actions[i].translated(o), context);
    }
    painter.restore();
}

AccessibleText EmptyState::accessibility(const RenderContext&) const
{
    // A container whose title is announced as a header, then the message; the icon is skipped.
    QString spoken = message;
    // Spoken only where it is drawn. "Try again" with the note "Code 5" becomes "Try again. Code
    // 5"; with an empty message the note stands alone, without a leading space.
    if (style == Style::prominent && note && !note->isEmpty()) {
        // The message is usually a whole sentence already: a second full stop would be read out.
        static const QString sentenceEnds = QStringLiteral(".!?…");
        if (!spoken.isEmpty() && !sentenceEnds.contains(spoken.back())) {
            spoken += QLatin1Char('.');
        }
        spoken += (spoken.isEmpty() ? QString() : QStringLiteral(" ")) + *note;
    }
    return { title, spoken, AccessibleRole::group };
}

std::vector<AnimationChannel> EmptyState::animationChannels(const RenderContext&) const
{
    if (!showsProgress) {
        return {};
    }
    Corla::Animation turn;
    turn.kind = Corla::Animation::Kind::easeInOut;
    turn.duration = 1.0;
    return { { spinnerChannel, 0, turn, true } };
}

QSizeF ProgressSpinner::sizeThatFits(const RenderContext&) const
{
    return { side, side };
}

void ProgressSpinner::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // The turn steps spoke by spoke, as the desktop's spinners do; still in snapshots.
    const double phase = context.animated(EmptyState::spinnerChannel, 0);
    // Tells the host where this channel is drawn, so a frame of the endless turn can repaint that
    // area instead of the whole view.
    AnimatedAreas::note(EmptyState::spinnerChannel, painter, rect);
    // Phase 0.3 gives 3.6, so spoke 3 leads. Phase 1 gives 12, which the remainder takes back to
    // 0, so the end of a turn joins its start.
    const int lead = static_cast<int>(std::floor(std::clamp(phase, 0.0, 1.0) * 12)) % 12;
    const QPointF c = rect.center();
    const QColor base = foregroundColor(ForegroundStyle::secondary, context);
    painter.save();
    // A side of 24 gives a pen of 2; below 18 the minimum of 1.5 takes over and keeps the spokes
    // visible.
    QPen pen(base, std::max(side / 12, 1.5));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        // The lead subtracted here is added back in dir, so spoke i stays at i times 30 degrees
        // clockwise from the top. The spokes stand still and only their strength moves round.
        const double angle = (i - lead) * 2 * std::numbers::pi / 12 - std::numbers::pi / 2;
        // Steps since spoke i led. Adding 12 keeps the remainder from going negative: with lead 3,
        // spoke 3 has age 0 and full strength, spoke 2 has age 1 and 0.93, and spoke 4 has age 11
        // and 0.23.
        const int age = (lead - i + 12) % 12;
        pen.setColor(withOpacity(base, 1.0 - age * 0.07));
        painter.setPen(pen);
        const QPointF dir(
            std::cos(angle + lead * 2 * std::numbers::pi / 12), std::sin(angle + lead * 2 * std::numbers::pi / 12));
        painter.drawLine(c + dir * side * 0.25, c + dir * side * 0.46);
    }
    painter.restore();
}

// Empty, because the title and message of the empty state around it already say what is going on.
AccessibleText ProgressSpinner::accessibility(const RenderContext&) const
{
    return {};
}

} // namespace corla

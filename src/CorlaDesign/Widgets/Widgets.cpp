/*
 * Implements the themed controls that windows are built from, along with the palette helpers they
 * share. Each control keeps a reference to the window's Theme, which must outlive it, and listens
 * to its `changed` signal. Controls that paint themselves just repaint and read the colours
 * afresh; those that leave drawing to Qt rebuild their palette or style sheet in a restyle method.
 * Colours start in inkColor() or the theme's chrome roles, and translucent ones are composed over
 * a background where an opaque colour is wanted.
 */
#include "CorlaDesign/Widgets/Widgets.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Widgets/ChromeStyle.h"
#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace corla::widgets {

namespace {

// Writes a colour for a style sheet with alpha as a fraction: white at 18% gives
// "rgba(255,255,255,0.180)". The plain place markers ignore the locale, so the decimal sign stays
// a point.
QString cssColor(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

/// A translucent text colour composed over the window colour (pickers and fields draw
/// their text opaque).
QColor over(const QColor& ink, const QColor& background)
{
    return corla::mixColors(background, QColor(ink.red(), ink.green(), ink.blue()), ink.alphaF());
}
} // namespace

// Qt takes a single ampersand in button text as a shortcut mark and hides it. "Save & Close"
// becomes "Save && Close", which shows as the original.
QString literalButtonText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

// Hides the widget now and deletes it once control is back in the event loop, so it can be called
// from a signal handler of the widget itself. Null is ignored.
void dispose(QWidget* widget)
{
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    widget->deleteLater();
}

QColor inkColor(Ink ink, const Theme& theme)
{
    switch (ink) {
    case Ink::primary:
        return theme.foreground(corla::ForegroundStyle::primary);
    case Ink::secondary:
        return theme.foreground(corla::ForegroundStyle::secondary);
    case Ink::tertiary:
        return theme.foreground(corla::ForegroundStyle::tertiary);
    case Ink::accent:
        return theme.chrome(corla::CorlaColor::accent);
    }
    // Reached only by a value outside the enumeration. Having no default case lets the compiler
    // warn when a new ink is not handled above.
    return Qt::black;
}

// Sets the theme's colours on `root`; child widgets inherit them, but child windows such as menus
// and popups do not, which is why those are given the palette separately. Text colours are made
// opaque over the window colour first. The palette starts from the one the widget has, so roles
// not named here keep their values.
void applyPalette(QWidget& root, const Theme& theme)
{
    const QColor window = theme.chrome(corla::CorlaColor::window);
    const QColor primary = over(inkColor(Ink::primary, theme), window);
    const QColor secondary = over(inkColor(Ink::secondary, theme), window);
    const QColor tertiary = over(inkColor(Ink::tertiary, theme), window);
    // The same pair of field colours stands in FieldEdit::restyle() and PickerBox::paintEvent();
    // change them together.
    const QColor field = theme.context().isDark() ? QColor(0x2A, 0x2A, 0x2C) : QColor(Qt::white);
    QPalette p = root.palette();
    // Active and inactive get the same colours, so a window does not change its look when it loses
    // the focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, primary);
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, field);
        p.setColor(group, QPalette::Text, primary);
        p.setColor(group, QPalette::Button, theme.chrome(corla::CorlaColor::card));
        p.setColor(group, QPalette::ButtonText, primary);
        p.setColor(group, QPalette::Highlight, theme.chrome(corla::CorlaColor::accentFill));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, tertiary);
        p.setColor(group, QPalette::ToolTipBase, field);
        p.setColor(group, QPalette::ToolTipText, primary);
        p.setColor(group, QPalette::Light, theme.chrome(corla::CorlaColor::hairline));
        p.setColor(group, QPalette::Mid, theme.chrome(corla::CorlaColor::hairline));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::WindowText, tertiary);
    p.setColor(QPalette::Disabled, QPalette::Text, tertiary);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tertiary);
    p.setColor(QPalette::Disabled, QPalette::Base, field);
    p.setColor(QPalette::Disabled, QPalette::Button, theme.chrome(corla::CorlaColor::card));
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, tertiary);
    (void)secondary;
    root.setPalette(p);
}

namespace {

/// Gives every menu under a menu bar the theme's palette: the menus there now, each one
/// polished later (menus are built while they open) and all of them again at a change of
/// the theme.
class MenuPalette final : public QObject {
public:
    // A child of the bar, so it is deleted with the bar and the reference to it holds for as long
    // as it is needed.
    MenuPalette(QMenuBar& bar, Theme& theme) : QObject(&bar), bar_(bar), theme_(&theme)
    {
        restyle();
        connect(&theme, &Theme::changed, this, &MenuPalette::restyle);
    }

protected:
    // Qt sends ChildPolished to the parent of the new child. Since follow() also installs this
    // filter on each menu it styles, a submenu added to that menu later is caught in the same way,
    // at any depth. The event is passed on, not consumed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A child is whole by the time it is polished, before it first shows.
        if (event->type() == QEvent::ChildPolished) {
            if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child())) {
                follow(*menu);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void restyle()
    {
        if (theme_.isNull()) {
            return;
        }
        follow(bar_);
        // The search is recursive, so submenus nested below the bar's menus are included.
        for (QMenu* menu : bar_.findChildren<QMenu*>()) {
            follow(*menu);
        }
    }

    void follow(QWidget& widget)
    {
        if (theme_.isNull()) {
            return;
        }
        applyPalette(widget, *theme_);
        // Installing twice would call the filter twice: remove first.
        widget.removeEventFilter(this);
        widget.installEventFilter(this);
    }

    QMenuBar& bar_;
    // The theme may go before the bar while the window comes apart.
    QPointer<Theme> theme_;
};

} // namespace

// The bar owns the new object, so no pointer is kept. Call this once for a bar, as each call adds
// another follower.
void followThemeInMenus(QMenuBar& bar, Theme& theme)
{
    new MenuPalette(bar, theme);
}

// --- TextLabel ---

TextLabel::TextLabel(Theme& theme, const QString& text, corla::TextStyle style, Ink ink,
                     std::optional<corla::FontWeight> weight, QWidget* parent)
    : QLabel(parent), theme_(theme), ink_(ink)
{
    // Shows the caller's text as typed: "<b>" appears as three characters and is not read as
    // markup. Set before the text, so that Qt does not first guess at a format.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(text);
    // The font is set here once and not in restyle(), because a theme change alters only the
    // colours.
    setFont(Theme::font(style, weight));
    restyle();
    connect(&theme_, &Theme::changed, this, &TextLabel::restyle);
}

void TextLabel::setInk(Ink ink)
{
    ink_ = ink;
    restyle();
}

void TextLabel::restyle()
{
    QPalette p = palette();
    const QColor c = inkColor(ink_, theme_);
    p.setColor(QPalette::Active, QPalette::WindowText, c);
    p.setColor(QPalette::Inactive, QPalette::WindowText, c);
    // A disabled label is drawn in the tertiary ink whatever its own ink is.
    p.setColor(QPalette::Disabled, QPalette::WindowText, inkColor(Ink::tertiary, theme_));
    setPalette(p);
}

// --- SymbolView ---

SymbolView::SymbolView(Theme& theme, std::string name, double glyphSize, QSizeF frame, Ink ink, QWidget* parent)
    : QWidget(parent), theme_(theme), name_(std::move(name)), glyphSize_(glyphSize), frame_(frame), ink_(ink)
{
    // The size comes from the frame and not from the symbol, so setName() and setInk() need only a
    // repaint and the layout around the view does not move.
    setFixedSize(sizeHint());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void SymbolView::setName(std::string name)
{
    name_ = std::move(name);
    update();
}

void SymbolView::setInk(Ink ink)
{
    ink_ = ink;
    update();
}

// Rounds up so that a fractional frame is not cut: 20.5 becomes 21.
QSize SymbolView::sizeHint() const
{
    return {static_cast<int>(std::ceil(frame_.width())), static_cast<int>(std::ceil(frame_.height()))};
}

// Centres a square of the glyph size in the widget. With a frame of 24 by 20 and a glyph of 17,
// the square starts at (3.5, 1.5). A name that paintSymbol() does not know leaves the space empty.
void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Symbols fill their em square; a glyph of a point size is that tall.
    const QRectF box(QPointF(width() / 2.0 - glyphSize_ / 2, height() / 2.0 - glyphSize_ / 2),
                     QSizeF(glyphSize_, glyphSize_));
    QColor c = inkColor(ink_, theme_);
    if (!isEnabled()) {
        c = inkColor(Ink::tertiary, theme_);
    }
    paintSymbol(painter, name_, box, c);
}

// --- CardFrame ---

CardFrame::CardFrame(Theme& theme, double cornerRadius, QWidget* parent)
    : QWidget(parent), theme_(theme), cornerRadius_(cornerRadius)
{
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void CardFrame::setSelected(bool selected)
{
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    update();
}

// Later layers cover earlier ones: the background, then the border, then the selection ring. Child
// widgets are painted by Qt after this, on top of them all.
void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const corla::CardSurface surface{cornerRadius_, corla::CorlaColor::card, corla::Corla::Elevation::flat};
    const QRectF r = QRectF(rect());
    surface.paintBackground(painter, r, theme_.context());
    surface.paintBorder(painter, r, theme_.context());
    if (selected_) {
        // A tint set in the context takes precedence over the theme's accent.
        const QColor tint = theme_.context().tint.value_or(theme_.chrome(corla::CorlaColor::accent));
        corla::strokeInside(painter, corla::SurfaceShape::roundedRectangle(cornerRadius_).insetPath(r, 1), tint, 2);
    }
}

// --- ChromeButton ---

ChromeButton::ChromeButton(Theme& theme, const QString& title, Kind kind, Size size, QWidget* parent)
    : QPushButton(parent), theme_(theme), kind_(kind), size_(size)
{
    setTitle(title);
    setCursor(kind == Kind::link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Strong focus takes both Tab and clicks, so having the focus does not by itself tell how it
    // came; focusInEvent() records that.
    setFocusPolicy(Qt::StrongFocus);
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ChromeButton::setTitle(const QString& title)
{
    title_ = title;
    // The accessible text and the one tests read; drawing uses `title_` verbatim. It is also
    // the button's accessible name (a doubled ampersand reads as one): naming the button as
    // well would tell a screen reader the same name twice.
    setText(literalButtonText(title));
    // The size hint depends on the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Measures with the same look and control size that paintEvent() draws with; the two must stay
// alike or the title will not fit. A link has no bezel: its text width plus 4, by 18, so a text
// 50.3 wide gives 55 by 18.
QSize ChromeButton::sizeHint() const
{
    corla::PushButtonLook look;
    look.title = title_;
    look.controlSize = size_ == Size::large ? corla::PushButtonLook::ControlSize::large
                                            : corla::PushButtonLook::ControlSize::regular;
    QSizeF s = look.sizeThatFits();
    if (kind_ == Kind::link) {
        s = QSizeF(corla::TextLine::width(title_, corla::font(corla::TextStyle::callout)) + 4, 18);
    }
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

void ChromeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect());
    // The opacity applies to all painting that follows. Disabled is tested first, so a disabled
    // button is drawn at 0.4 even if it is down.
    if (!isEnabled()) {
        painter.setOpacity(0.4);
    } else if (isDown()) {
        painter.setOpacity(0.75);
    }
    if (kind_ == Kind::link) {
        corla::drawTextLine(painter, r, title_, corla::font(corla::TextStyle::callout),
                            theme_.chrome(corla::CorlaColor::accent), Qt::AlignHCenter);
    } else {
        corla::PushButtonLook look;
        look.title = title_;
        look.kind = kind_ == Kind::prominent ? corla::PushButtonLook::Kind::borderedProminent
                                             : corla::PushButtonLook::Kind::bordered;
        look.controlSize = size_ == Size::large ? corla::PushButtonLook::ControlSize::large
                                                : corla::PushButtonLook::ControlSize::regular;
        if (kind_ == Kind::prominent) {
            look.tint = theme_.chrome(corla::CorlaColor::accentFill);
        }
        look.paint(painter, r, theme_.context());
    }
    // The ring marks where the keyboard is, not where the last click went.
    if (hasFocus() && keyboardFocus_ && isEnabled()) {
        // Undoes the pressed state's opacity, so the ring keeps its full strength while the button
        // is held down.
        painter.setOpacity(1);
        const double radius = size_ == Size::large ? corla::Corla::Radius::control : 6;
        painter.setBrush(Qt::NoBrush);
        if (kind_ == Kind::prominent) {
            // On the accent fill an accent ring would not be seen: the title's white, a little
            // inside the edge, with the fill on both sides of it.
            painter.setPen(QPen(Qt::white, 2));
            // A pen 2 wide on a path inset by 3 covers the band from 2 to 4 inside the edge. The
            // path lies 2 further in than the accent ring's below, so its radius is 2 less: 6
            // becomes 4.
            painter.drawPath(corla::continuousRoundedRect(r.adjusted(3, 3, -3, -3), std::max(0.0, radius - 2)));
        } else {
            painter.setPen(QPen(theme_.chrome(corla::CorlaColor::accent), 2));
            // Inset by 1 with a pen 2 wide, the ring covers 0 to 2 inside the edge and is not
            // clipped by the widget.
            painter.drawPath(corla::continuousRoundedRect(r.adjusted(1, 1, -1, -1), radius));
        }
    }
}

void ChromeButton::focusInEvent(QFocusEvent* event)
{
    // Tab, Shift+Tab and shortcuts count as the keyboard. Other reasons, such as a click or the
    // window becoming active again, give the focus without a ring.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

void ChromeButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QPushButton::focusOutEvent(event);
}

// --- ProgressSpinner ---

ProgressSpinner::ProgressSpinner(Theme& theme, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), theme_(theme)
{
    setAccessibleName(accessibleName);
    setFixedSize(sizeHint());
    // Twelve steps of 80 ms make one turn in 960 ms.
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % 12;
        update();
    });
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

// The timer runs only while the spinner is shown. The snapshot flag is read here, so changing it
// later has no effect until the next show.
void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A still picture shows it at rest.
    if (!theme_.context().isSnapshotRendering) {
        timer_.start();
    }
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden spinner would otherwise keep waking the event loop. The phase is kept, so it goes
    // on from there when shown again.
    timer_.stop();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor ink = inkColor(Ink::secondary, theme_);
    for (int i = 0; i < 12; ++i) {
        const double angle = (i * 30.0) * M_PI / 180.0;
        // Steps since the spoke was the leading one. Adding 12 keeps the value from going
        // negative: in phase 0, spoke 11 has age 1 and spoke 1 has age 11.
        const int age = (phase_ - i + 12) % 12;
        QColor c = ink;
        // Dividing by 14 and not 12 keeps the oldest spoke visible: age 11 leaves about 21% of the
        // ink's alpha.
        c.setAlphaF(static_cast<float>(ink.alphaF() * (1.0 - age / 14.0)));
        QPen pen(c, 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up, and as y grows downwards the spokes follow clockwise, 30
        // degrees apart.
        const QPointF dir(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + dir * 3.6, centre + dir * 7.0);
    }
}

// --- FieldEdit ---

FieldEdit::FieldEdit(Theme& theme, bool large, QWidget* parent) : QLineEdit(parent), theme_(theme), large_(large)
{
    restyle();
    connect(&theme_, &Theme::changed, this, &FieldEdit::restyle);
}

// Rebuilds everything that depends on the theme: font, style sheet, placeholder colour and minimum
// height. Called by the constructor and at each change of the theme.
void FieldEdit::restyle()
{
    const QColor accent = theme_.chrome(corla::CorlaColor::accent);
    const QColor field = theme_.context().isDark() ? QColor(0x2A, 0x2A, 0x2C) : QColor(Qt::white);
    const QColor border = theme_.context().isDark() ? QColor::fromRgbF(1, 1, 1, 0.18f) : QColor::fromRgbF(0, 0, 0, 0.16f);
    setFont(large_ ? Theme::font(corla::font(corla::TextStyle::body).withPointSize(14))
                   : Theme::font(corla::TextStyle::body));
    const QColor window = theme_.chrome(corla::CorlaColor::window);
    // Each arg() call fills the lowest-numbered markers still left, so the calls below must keep
    // the order of the numbers. Border and padding add up to the same in both states, so the text
    // does not shift on focus: 1 + 3 against 2 + 2 vertically (large: 1 + 5 against 2 + 4), and 1
    // + 8 against 2 + 7 at the sides.
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: %3px 8px; "
                                 "color: %6; selection-background-color: %7; selection-color: white; }"
                                 "QLineEdit:focus { border: 2px solid %4; padding: %5px 7px; }"
                                 "QLineEdit:disabled { color: %8; }")
                      .arg(cssColor(field), cssColor(border))
                      .arg(large_ ? 5 : 3)
                      .arg(cssColor(corla::withOpacity(accent, 0.8)))
                      .arg(large_ ? 4 : 2)
                      .arg(cssColor(over(inkColor(Ink::primary, theme_), field)),
                           cssColor(theme_.chrome(corla::CorlaColor::accentFill)),
                           cssColor(over(inkColor(Ink::tertiary, theme_), window))));
    // Placeholders come from the palette, which a style sheet leaves alone.
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, over(inkColor(Ink::tertiary, theme_), field));
    setPalette(p);
    setMinimumHeight(large_ ? 30 : 24);
}

// Return and Enter become returnKey() and stop here. QLineEdit does not see them, so it does not
// emit returnPressed for them, and because the event is accepted it does not travel on to a
// dialog's default button.
void FieldEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnKey();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- PickerBox ---

PickerBox::PickerBox(Theme& theme, QWidget* parent) : QComboBox(parent), theme_(theme)
{
    setFont(Theme::font(corla::TextStyle::body));
    // The popup's list has its own scroll bars, which are styled apart from the box.
    styleScrollBars(*view());
    restylePopup();
    connect(&theme_, &Theme::changed, this, [this] {
        restylePopup();
        update();
    });
}

void PickerBox::restylePopup()
{
    // The list opens in a window of its own, and a window takes no palette from the widget
    // it belongs to: it would stay in the desktop's colours in a dark window. The combo box
    // gives that window a menu's palette at every opening; the list inside keeps its own.
    applyPalette(*view(), theme_);
    applyPalette(*view()->window(), theme_);
}

void PickerBox::showPopup()
{
    // The base call comes first: opening is when the combo box sets the popup window's palette,
    // which would undo colours applied before it.
    QComboBox::showPopup();
    restylePopup();
}

QSize PickerBox::sizeHint() const
{
    double widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, corla::TextLine::width(itemText(i), corla::font(corla::TextStyle::body)));
    }
    return {static_cast<int>(std::ceil(widest)) + 8 + 6 + 14 + 8, 26};
}

// Draws the whole closed box without calling the base class, so nothing of the desktop's combo box
// shows.
void PickerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = theme_.context().isDark();
    const QColor field = dark ? QColor(0x2A, 0x2A, 0x2C) : QColor(Qt::white);
    const QColor border = dark ? QColor::fromRgbF(1, 1, 1, 0.18f) : QColor::fromRgbF(0, 0, 0, 0.16f);
    // Moving in by half a pixel centres the 1-pixel border on a row of pixels, which keeps its
    // straight edges sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = corla::continuousRoundedRect(r, 6);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    painter.fillPath(shape, field);
    painter.setPen(QPen(hasFocus() ? corla::withOpacity(theme_.chrome(corla::CorlaColor::accent), 0.8) : border,
                        hasFocus() ? 2 : 1));
    painter.drawPath(shape);
    const QColor ink = over(inkColor(Ink::primary, theme_), field);
    // The text area runs from 8 to 22 short of the right edge, where the arrows begin. At the
    // hinted width of 137 it is 107 wide: 101 for the longest text and the gap of 6.
    corla::drawTextLine(painter, QRectF(8, 0, width() - 30, height()), currentText(),
                        corla::font(corla::TextStyle::body), ink);
    paintSymbol(painter, "chevron.up.chevron.down", QRectF(width() - 22, height() / 2.0 - 7, 14, 14),
                inkColor(Ink::secondary, theme_));
}

// --- Divider ---

Divider::Divider(Theme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    setFixedHeight(1);
    // Takes the width the layout offers while the height stays at one pixel.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is read at each paint, so the repaint connected to the theme's signal is enough
    // to follow a change.
    painter.fillRect(rect(), theme_.chrome(corla::CorlaColor::hairline));
}

} // namespace corla::widgets

/*
 * Builds the small widgets that the onboarding pages are put together from, and the helper that
 * centres them on a page. The app icon and the step dots paint themselves: they keep a reference
 * to the theme and repaint on its change signal, so the theme must outlive them. The symbol,
 * header and feature row are layouts of child widgets that receive the theme when they are made. A
 * page creates its parts without a parent and passes them to centredColumn(), whose layouts give
 * them the page as their parent.
 */
#include "FeatureSettings/Onboarding/StepParts.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "FeatureSettings/Previews/SurfaceThumbnails.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace FeatureSettings {

// --- AppIconView ---

AppIconView::AppIconView(Theme& theme, QImage icon, double side, QWidget* parent)
    : QWidget(parent), theme_(theme), icon_(std::move(icon)), side_(side)
{
    setFixedSize(sizeHint());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize AppIconView::sizeHint() const
{
    // Rounded up, so a fractional side is not cut off: 80.5 gives a square of 81, while 112 stays
    // 112. The constructor fixes the widget at this size, and paintEvent() fills the whole of it.
    const int s = static_cast<int>(std::ceil(side_));
    return {s, s};
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintAppIcon(painter, QRectF(rect()), icon_, theme_.context());
}

// --- StepSymbol ---

StepSymbol::StepSymbol(Theme& theme, std::string name, QWidget* parent)
    : QWidget(parent), symbol_(new SymbolView(theme, std::move(name), 52, QSizeF(64, 64), Ink::accent))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(symbol_, 0, Qt::AlignCenter);
    // Only the height is fixed. The width may grow with the page, and the symbol stays centred in
    // it.
    setFixedHeight(64);
}

// --- StepHeader ---

StepHeader::StepHeader(Theme& theme, const QString& title, const QString& subtitle, QWidget* picture, QWidget* parent)
    : QWidget(parent)
    , picture_(picture)
    , title_(new TextLabel(theme, title, corla::TextStyle::largeTitle, Ink::primary, corla::FontWeight::bold))
    , subtitle_(new TextLabel(theme, subtitle, corla::TextStyle::title3, Ink::secondary))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The picture is optional: with null the column starts at the title, and picture() returns
    // null too.
    if (picture_ != nullptr) {
        picture_->setAccessibleName(QString());
        column->addWidget(picture_, 0, Qt::AlignHCenter);
    }
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    // A heading the onboarding gives the focus to when its step appears, so it is read first.
    corla::markAsHeading(title_, true);
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    // More than a limit: centredColumn() reads this maximum and holds the header at exactly 460,
    // so the wrapped texts get their height for that width.
    setMaximumWidth(460);
}

// --- FeatureRow ---

FeatureRow::FeatureRow(Theme& theme, std::string symbol, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent)
    , title_(new TextLabel(theme, title, corla::TextStyle::headline))
    , message_(new TextLabel(theme, message, corla::TextStyle::body, Ink::secondary))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* symbolView = new SymbolView(theme, std::move(symbol), 26, QSizeF(40, 30), Ink::accent);
    row->addWidget(symbolView, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    message_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(message_);
    row->addLayout(column, 1);
    // Set once from the constructor's texts. The row has no setter for either of them, so the
    // spoken name cannot fall behind what is shown.
    setAccessibleName(corla::SpokenText::join({title, message}));
}

// --- StepDots ---

StepDots::StepDots(Theme& theme, OnboardingStep current, QWidget* parent)
    : QWidget(parent), theme_(theme), current_(current)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(spokenLabel(current));
    setFixedSize(sizeHint());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

QString StepDots::spokenLabel(OnboardingStep current)
{
    // Raw values count from zero and the spoken number from one: a raw value of 0 is read as step
    // 1.
    return QStringLiteral("Step %1 of %2").arg(rawValue(current) + 1).arg(allOnboardingSteps.size());
}

void StepDots::setCurrent(OnboardingStep current)
{
    // The spoken name is set together with the painted state; changing current_ alone would leave
    // a screen reader on the old step.
    current_ = current;
    setAccessibleName(spokenLabel(current));
    update();
}

QSize StepDots::sizeHint() const
{
    // Five dots of 6 and the four gaps of 7 between them: 30 + 28 = 58 wide, 6 high. The five is
    // written out here while paintEvent() walks allOnboardingSteps, so a change in the number of
    // steps must be made here as well.
    return {5 * 6 + 4 * 7, 6};
}

void StepDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor base = theme_.context().isDark() ? QColor(Qt::white) : QColor(Qt::black);
    for (const OnboardingStep step : allOnboardingSteps) {
        QColor c = base;
        c.setAlphaF(step == current_ ? 0.75f : 0.18f);
        painter.setBrush(c);
        // One dot and one gap make a pitch of 13. Raw value 4 starts at 52 and ends at 58, exactly
        // the right edge of sizeHint().
        painter.drawEllipse(QRectF(rawValue(step) * 13.0, 0, 6, 6));
    }
}

// Returns a page without a parent, which the caller must place in a layout or otherwise own. Null
// items are skipped, so a page can pass an optional part as it is. The equal stretches at the top
// and bottom keep the column in the middle of the height.
QWidget* centredColumn(std::initializer_list<QWidget*> items, int spacing, int sideMargin)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, 0, sideMargin, 0);
    column->setSpacing(spacing);
    column->addStretch(1);
    for (QWidget* item : items) {
        if (item == nullptr) {
            continue;
        }
        // An item with a largest width is held at it and centred between two stretches, so
        // that a wrapping text is measured at the width it is drawn at; the others take
        // the whole width.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // QWIDGETSIZE_MAX is what Qt reports for a widget without a maximum of its own. The limit
        // is read once, here, so an item must have its maximum set before it is passed in.
        if (item->maximumWidth() < QWIDGETSIZE_MAX) {
            item->setFixedWidth(item->maximumWidth());
            row->addStretch(1);
            row->addWidget(item);
            row->addStretch(1);
        } else {
            row->addWidget(item);
        }
        column->addLayout(row);
    }
    column->addStretch(1);
    return page;
}

} // namespace FeatureSettings

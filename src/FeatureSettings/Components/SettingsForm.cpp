#include "FeatureSettings/Components/SettingsForm.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/Surfaces.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace FeatureSettings {

namespace {

/// The card behind a section's rows, with a hairline above every visible row but the first.
class SectionCard final : public QWidget {
public:
    SectionCard(Theme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
    {
        connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const corla::CardSurface surface{FormSection::cornerRadius, corla::CorlaColor::card,
                                         corla::Corla::Elevation::flat};
        const QRectF r = QRectF(rect());
        surface.paintBackground(painter, r, theme_.context());
        surface.paintBorder(painter, r, theme_.context());
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QColor line = theme_.chrome(corla::CorlaColor::hairline);
        bool first = true;
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (row == nullptr || row->isHidden()) {
                continue;
            }
            if (!first) {
                painter.fillRect(QRectF(FormSection::cardInset, row->geometry().top(),
                                        width() - 2 * FormSection::cardInset, 0.5),
                                 line);
            }
            first = false;
        }
    }

private:
    Theme& theme_;
};

} // namespace

// --- FormSection ---

FormSection::FormSection(Theme& theme, std::optional<QString> header, QWidget* parent)
    : QWidget(parent), theme_(theme), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    // The header is made before the card: screen readers read a widget's children in the
    // order they were made, and the heading comes before its rows.
    if (header) {
        header_ = new TextLabel(theme, *header, corla::TextStyle::headline);
        header_->setContentsMargins(cardInset, 0, cardInset, 0);
        header_->setWordWrap(true);
        corla::markAsHeading(header_);
        layout_->addWidget(header_);
    }
    card_ = new SectionCard(theme, this);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(cardInset, 0, cardInset, 0);
    rows_->setSpacing(0);
    layout_->addWidget(card_);
}

void FormSection::addRow(QWidget* row)
{
    rows_->addWidget(row);
}

void FormSection::setFooter(QWidget* footer)
{
    if (footer_ != nullptr) {
        dispose(footer_);
    }
    footer_ = footer;
    if (footer_ != nullptr) {
        footer_->setContentsMargins(cardInset, 0, cardInset, 0);
        layout_->addWidget(footer_);
    }
}

TextLabel* FormSection::setFooterText(const QString& text)
{
    auto* label = new TextLabel(theme_, text, corla::TextStyle::footnote, Ink::secondary);
    label->setWordWrap(true);
    setFooter(label);
    return label;
}

std::vector<QWidget*> FormSection::visibleRows() const
{
    std::vector<QWidget*> rows;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        if (row != nullptr && !row->isHidden()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// --- SettingsForm ---

SettingsForm::SettingsForm(Theme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(20, 20, 20, 20);
    layout_->setSpacing(18);
    layout_->setAlignment(Qt::AlignTop);
    setAutoFillBackground(false);
    connect(&theme_, &Theme::changed, this, [this] {
        applyPalette(*this, theme_);
        update();
    });
    applyPalette(*this, theme_);
}

FormSection* SettingsForm::addSection(std::optional<QString> header)
{
    auto* section = new FormSection(theme_, std::move(header), this);
    layout_->addWidget(section);
    return section;
}

std::vector<FormSection*> SettingsForm::sections() const
{
    std::vector<FormSection*> all;
    for (int i = 0; i < layout_->count(); ++i) {
        if (auto* section = qobject_cast<FormSection*>(layout_->itemAt(i)->widget())) {
            all.push_back(section);
        }
    }
    return all;
}

void SettingsForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme_.chrome(corla::CorlaColor::window));
}

// --- LabelledRow ---

LabelledRow::LabelledRow(Theme& theme, QWidget* label, QWidget* content, QWidget* parent)
    : QWidget(parent), label_(label), content_(content)
{
    (void)theme;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(FormSection::rowMargins);
    layout->setSpacing(12);
    layout->addWidget(label_, 1);
    layout->addWidget(content_, 0, Qt::AlignRight | Qt::AlignVCenter);
}

LabelledRow::LabelledRow(Theme& theme, const QString& label, QWidget* content, QWidget* parent)
    : LabelledRow(theme, new TextLabel(theme, label, corla::TextStyle::body), content, parent)
{
    static_cast<TextLabel*>(label_)->setWordWrap(true);
    // Screen readers name a drop-down on Linux by its value and read the row's label through
    // the labelled-by relation, which Qt draws from a sibling label's buddy.
    static_cast<TextLabel*>(label_)->setBuddy(content_);
    // A text (a value such as the target range) reads itself; a control is named by the row.
    if (content_->accessibleName().isEmpty() && qobject_cast<QLabel*>(content_) == nullptr) {
        content_->setAccessibleName(label);
    }
}

// --- FormSwitch ---

FormSwitch::FormSwitch(Theme& theme, QWidget* parent) : QAbstractButton(parent), theme_(theme)
{
    setCheckable(true);
    // Qt's own object for a checkable button toggles it without a click for a screen reader's
    // (or voice control's) toggle action, and the panes act on clicks: this one clicks.
    corla::setAccessibleRole(this, QAccessible::CheckBox);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void FormSwitch::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void FormSwitch::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void FormSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(ringMargin, ringMargin, -ringMargin, -ringMargin);
    const double radius = track.height() / 2;
    const bool dark = theme_.context().isDark();
    QColor fill = isChecked() ? theme_.chrome(corla::CorlaColor::accentFill)
                              : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 30));
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 2;
    const double x = isChecked() ? track.right() - 1 - knob : track.left() + 1;
    QColor knobColor = dark && !isChecked() ? QColor(0xCC, 0xCC, 0xCC) : QColor(Qt::white);
    if (!isEnabled()) {
        knobColor.setAlphaF(0.7);
    }
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
    if (showsFocusRing()) {
        // Outside the capsule, with the window between: the accent ring on the accent fill
        // of a switch that is on would not be seen.
        const double half = ringWidth / 2.0;
        const QRectF ring = track.adjusted(-ringGap - half, -ringGap - half, ringGap + half, ringGap + half);
        painter.setPen(QPen(theme_.chrome(corla::CorlaColor::accent), ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

} // namespace FeatureSettings

#include "FeatureSettings/Window/PaneTabBar.h"

#include "CorlaDesign/Widgets/SymbolGlyphs.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace FeatureSettings {

namespace {
constexpr double symbolSize = 20;
constexpr int tabHeight = 50;
constexpr int tabMinimumWidth = 64;
} // namespace

PaneTab::PaneTab(Theme& theme, SettingsPane pane, QWidget* parent)
    : QAbstractButton(parent), theme_(theme), pane_(pane)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setText(literalButtonText(title(pane)));
    setAccessibleName(title(pane));
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize PaneTab::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(corla::TextStyle::caption, corla::FontWeight::medium));
    const int text = metrics.horizontalAdvance(title(pane_));
    return {std::max(tabMinimumWidth, text + 16), tabHeight};
}

void PaneTab::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PaneTab::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void PaneTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 2, -1, -2);
    const bool dark = theme_.context().isDark();
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 18));
        painter.drawRoundedRect(r, 6, 6);
    }
    if (keyboardFocus_ && hasFocus()) {
        painter.setPen(QPen(theme_.chrome(corla::CorlaColor::accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    const QColor ink = isChecked() ? theme_.chrome(corla::CorlaColor::accent) : inkColor(Ink::secondary, theme_);
    const QRectF symbol(r.center().x() - symbolSize / 2, r.top() + 5, symbolSize, symbolSize);
    corla::widgets::paintSymbol(painter, systemImage(pane_), symbol, ink);
    painter.setPen(isChecked() ? inkColor(Ink::primary, theme_) : inkColor(Ink::secondary, theme_));
    painter.setFont(Theme::font(corla::TextStyle::caption, corla::FontWeight::medium));
    painter.drawText(QRectF(r.left(), symbol.bottom() + 2, r.width(), r.bottom() - symbol.bottom() - 2),
                     Qt::AlignHCenter | Qt::AlignTop, title(pane_));
}

PaneTabBar::PaneTabBar(Theme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    layout->addStretch(1);
    for (const SettingsPane pane : allSettingsPanes) {
        auto* tab = new PaneTab(theme, pane, this);
        tabs_.push_back(tab);
        layout->addWidget(tab);
        connect(tab, &QAbstractButton::clicked, this, [this, pane] {
            setSelected(pane);
            emit chosen(pane);
        });
    }
    layout->addStretch(1);
    setAccessibleName(QStringLiteral("Settings"));
    tabs_.front()->setChecked(true);
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void PaneTabBar::setSelected(SettingsPane pane)
{
    selected_ = pane;
    for (PaneTab* tab : tabs_) {
        tab->setChecked(tab->pane() == pane);
    }
}

void PaneTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme_.chrome(corla::CorlaColor::window));
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), theme_.chrome(corla::CorlaColor::hairline));
}

} // namespace FeatureSettings

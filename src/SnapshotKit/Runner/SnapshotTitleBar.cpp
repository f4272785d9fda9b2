/*
 * Paints the header bar of a window scene and picks its colours. The bar starts in a fixed grey
 * for the appearance; matching it to the content replaces that grey with the main colour of the
 * content's top pixel row. Painting derives the title and button colours from the colour held at
 * that moment, so a match schedules a repaint.
 */
#include "SnapshotKit/Runner/SnapshotTitleBar.h"

#include "CorlaDesign/Widgets/Theme.h"

#include <QHash>
#include <QImage>
#include <QPainter>

namespace SnapshotKit {

bool drawsOwnHeaderBar(const WindowChrome& chrome)
{
    return chrome.toolbarStyle == WindowChrome::ToolbarStyle::unified
        || chrome.toolbarStyle == WindowChrome::ToolbarStyle::unifiedCompact;
}

SnapshotTitleBar::SnapshotTitleBar(QString title, SnapshotAppearance appearance, QWidget* parent)
    : QWidget(parent), title_(std::move(title)),
      colour_(appearance == SnapshotAppearance::dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xec, 0xec, 0xec))
{
    setFixedHeight(barHeight);
}

void SnapshotTitleBar::matchContent(QWidget& content)
{
    if (content.width() <= 0 || content.height() <= 0) {
        return;
    }
    QImage row(content.width(), 1, QImage::Format_ARGB32_Premultiplied);
    // Pixels the content leaves unpainted stay transparent, so the alpha test below can pass over
    // them.
    row.fill(Qt::transparent);
    content.render(&row, QPoint(), QRegion(0, 0, content.width(), 1), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QHash<QRgb, int> counts;
    QRgb common = 0;
    int most = 0;
    for (int x = 0; x < row.width(); ++x) {
        const QRgb pixel = row.pixel(x, 0);
        const int n = ++counts[pixel];
        // Only opaque pixels can win, and a tie keeps the earlier leader: in A A B B, B's count of
        // 2 does not beat A's.
        if (n > most && qAlpha(pixel) == 255) {
            most = n;
            common = pixel;
        }
    }
    if (most > 0 && QColor(common) != colour_) {
        colour_ = QColor(common);
        update();
    }
}

void SnapshotTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colour_);
    // Judged from the bar's colour, not the appearance, so dark content in a light scene still
    // gets light text.
    const bool darkBar = colour_.lightnessF() < 0.5;
    if (!title_.isEmpty()) {
        p.setPen(darkBar ? QColor(0xe5, 0xe5, 0xe7) : QColor(0x1d, 0x1d, 0x1f));
        p.setFont(corla::widgets::Theme::font(corla::TextStyle::subheadline, corla::FontWeight::semibold));
        p.drawText(rect(), Qt::AlignCenter, title_);
    }
    // The close button at the right, as desktops draw it.
    const QPointF centre(width() - 20, height() / 2.0);
    // Without this the disc would be outlined in the title's pen.
    p.setPen(Qt::NoPen);
    p.setBrush(darkBar ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 22));
    p.drawEllipse(centre, 9, 9);
    p.setPen(QPen(darkBar ? QColor(0xe5, 0xe5, 0xe7) : QColor(0x3a, 0x3a, 0x3c), 1.4));
    p.drawLine(centre + QPointF(-3, -3), centre + QPointF(3, 3));
    p.drawLine(centre + QPointF(-3, 3), centre + QPointF(3, -3));
}

} // namespace SnapshotKit

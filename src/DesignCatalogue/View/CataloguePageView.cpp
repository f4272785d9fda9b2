#include "DesignCatalogue/View/CataloguePageView.h"

#include "CorlaDesign/Accessibility/ReadableSpot.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Rendering/OffscreenRenderer.h"

#include <QPainter>

#include <cmath>

namespace corla {

namespace {
QSize whole(QSizeF size) { return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))}; }
} // namespace

CataloguePageView::CataloguePageView(AnyView page, QSizeF size, bool fillsWindow, RenderContext context, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), size_(size), fillsWindow_(fillsWindow), context_(std::move(context))
{
    setFixedSize(whole(size_));
    if (!fillsWindow_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    parts_ = readingLayout(page_, size_, context_);
    const QRect bounds = rect();
    for (const kit::ReadablePart& part : parts_) {
        const QRect area = part.rect.toAlignedRect() & bounds;
        if (area.isEmpty()) {
            continue;
        }
        auto* spot = new ReadableSpot(this);
        spot->setGeometry(area);
        spot->setRingRadius(4);
        spot->setHeading(part.role == kit::ReadingRole::heading);
        spot->setText(part.text);
    }
    setFocusPolicy(Qt::ClickFocus);
}

void CataloguePageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page itself holds the focus when its window opens (asked for once it sits in that
    // window): the first spot would otherwise take it and show its ring on the picture.
    if (!focusTaken_) {
        focusTaken_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

QSize CataloguePageView::sizeHint() const { return whole(size_); }

std::vector<kit::ReadablePart> CataloguePageView::readingLayout(const AnyView& page, QSizeF size,
    const RenderContext& context)
{
    // Drawn once where nothing is seen: only the layout's notes of what it drew are kept.
    QImage scratch = OffscreenRenderer::canvas(QSizeF(1, 1), 1, Qt::transparent);
    QPainter painter(&scratch);
    OffscreenRenderer::preparePainter(painter);
    const kit::ReadingRecorder recorder;
    page.paint(painter, QRectF(QPointF(0, 0), size), context);
    painter.end();
    return recorder.parts();
}

void CataloguePageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OffscreenRenderer::preparePainter(painter);
    const QRectF area(QPointF(0, 0), size_);
    if (fillsWindow_) {
        painter.fillRect(rect(), color(CorlaColor::window, context_.variant()));
    }
    painter.setClipRect(area);
    page_.paint(painter, area, context_);
}

} // namespace corla

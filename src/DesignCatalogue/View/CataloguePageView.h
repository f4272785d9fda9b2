#pragma once

#include "CorlaDesign/Rendering/ReadingView.h"
#include "DesignCatalogue/Support/Layout.h"

#include <QWidget>

#include <vector>

namespace corla {

/// One catalogue page as a widget of exactly its scene's size: the page at the top-leading
/// corner, on the window colour when it fills a window and on nothing otherwise (a wallpaper
/// behind shows around and through it). What each part of the page says is laid over that
/// part for screen readers, one ReadableSpot each, in reading order.
class CataloguePageView final : public QWidget {
    Q_OBJECT
public:
    CataloguePageView(AnyView page, QSizeF size, bool fillsWindow, RenderContext context, QWidget* parent = nullptr);

    /// The parts a screen reader finds, in the order they were drawn.
    const std::vector<kit::ReadablePart>& readableParts() const { return parts_; }
    QSize sizeHint() const override;

    /// What a screen reader finds on `page` drawn in `size`: every part that says something
    /// and the rectangle it was drawn in, in drawing order.
    static std::vector<kit::ReadablePart> readingLayout(const AnyView& page, QSizeF size, const RenderContext& context);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AnyView page_;
    QSizeF size_;
    bool fillsWindow_;
    RenderContext context_;
    std::vector<kit::ReadablePart> parts_;
    bool focusTaken_ = false;
};

} // namespace corla

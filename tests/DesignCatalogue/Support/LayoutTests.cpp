/*
 * Tests the layout elements by placing leaves of known size in them and reading back where each
 * was drawn. Drawing measures the children, hands out the space and calls the leaf's draw
 * function, which stores its rectangle. Expected positions are therefore plain sums of sizes,
 * spacings and margins.
 */
#include "DesignCatalogue/Support/GallerySupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace corla;
using namespace corla::kit;

namespace {
/// A leaf of a fixed size that records where it was drawn.
El probe(QSizeF size, std::shared_ptr<QRectF> drawn)
{
    return custom([size](QSizeF, const RenderContext&) { return size; },
        [drawn](QPainter&, const QRectF& r, const RenderContext&) { *drawn = r; });
}

// Gives the root exactly the rectangle from (0, 0) with this size, so recorded positions are
// relative to that corner.
void drawIn(const El& root, QSizeF size)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    root->draw(painter, QRectF(QPointF(0, 0), size), RenderContext());
}
} // namespace

TEST(GalleryLayout, PageKeepsItsMarginsAtTheTopLeadingCorner)
{
    auto content = std::make_shared<QRectF>();
    const GalleryPage page{QStringLiteral("Tokens"), QStringLiteral("A rule."), probe({100, 50}, content)};
    drawIn(page.element(), {1000, 800});
    // Rebuilds the header's height from the same fonts, because text heights differ between
    // machines. The short subtitle fits on one line, so the exact width of 900 has no influence.
    const double header = std::ceil(TextLine::ascent(font(TextStyle::title2, FontWeight::bold)) +
                              TextLine::descent(font(TextStyle::title2, FontWeight::bold))) +
        GalleryPage::headerSpacing + WrappedText{QStringLiteral("A rule."), font(TextStyle::subheadline)}.sizeFor(900).height();
    EXPECT_EQ(content->left(), 32);
    // Top margin, header and a gap of 24, with one point of tolerance for rounding.
    EXPECT_NEAR(content->top(), 16 + std::ceil(header) + 24, 1);
    EXPECT_EQ(content->size(), QSizeF(100, 50));
}

TEST(GalleryLayout, SectionLabelIsUpperCase)
{
    EXPECT_EQ((GallerySection{QStringLiteral("Banners"), empty()}.label()), QStringLiteral("BANNERS"));
}

TEST(GalleryLayout, StacksShareWhatIsLeftAmongSpacersAndFlexibleChildren)
{
    auto first = std::make_shared<QRectF>();
    auto last = std::make_shared<QRectF>();
    auto wide = std::make_shared<QRectF>();
    FrameSpec spec;
    spec.maxWidth = true;
    const El flexible = frame(probe({10, 10}, wide), spec);
    // Of the 200 points, the leaves take 40 and 30 and the two gaps 20. The spacer gets the
    // remaining 110, which pushes the last leaf to the right edge.
    drawIn(hstack(VAlign::top, 10, {probe({40, 20}, first), spacer(), probe({30, 10}, last)}), {200, 20});
    EXPECT_EQ(first->left(), 0);
    EXPECT_EQ(last->right(), 200);
    // A frame with maxWidth takes the same 110 points that the spacer did. Centring puts the leaf
    // of height 10 at 5 in a row of 20.
    drawIn(hstack(VAlign::center, 10, {probe({40, 20}, first), flexible, probe({30, 10}, last)}), {200, 20});
    EXPECT_EQ(last->right(), 200);
    EXPECT_EQ(last->top(), 5);
}

TEST(GalleryLayout, GridColumnsAreAsWideAsTheirWidestCell)
{
    auto a = std::make_shared<QRectF>();
    auto b = std::make_shared<QRectF>();
    auto c = std::make_shared<QRectF>();
    GridSpec spec;
    spec.horizontalSpacing = 12;
    spec.verticalSpacing = 8;
    spec.columnAlignments = {HAlign::leading, HAlign::trailing};
    const El g = grid(spec, {{{probe({50, 10}, a), probe({20, 10}, b)}}, {{probe({30, 16}, c), empty()}}});
    // Columns are 50 and 20 wide and rows 10 and 16 high, each set by its largest cell. With one
    // spacing each way this makes 82 by 34.
    EXPECT_EQ(g->measure({unbounded, unbounded}, RenderContext()), QSizeF(50 + 12 + 20, 10 + 8 + 16));
    drawIn(g, {82, 34});
    EXPECT_EQ(c->topLeft(), QPointF(0, 18));
    // The second column starts after the first and its spacing: 50 + 12.
    EXPECT_EQ(b->left(), 62);
}

// Stacks ask each child for several sizes; nested ones keep their answers, so a leaf deep
// inside is measured a few times, not once for every path down to it. An answer is kept only
// for the surroundings it was given in.
TEST(GalleryLayout, NestedStacksMeasureALeafAFewTimesAndAnswerForTheirSurroundings)
{
    auto measured = std::make_shared<int>(0);
    El node = custom(
        [measured](QSizeF, const RenderContext& c) {
            ++*measured;
            return c.isDark() ? QSizeF(20, 20) : QSizeF(10, 10);
        },
        [](QPainter&, const QRectF&, const RenderContext&) {});
    // Eight levels alternate between vertical and horizontal, so four gaps of 4 add up each way.
    // The spacers add no length when the space is unbounded.
    for (int depth = 0; depth < 8; ++depth) {
        node = depth % 2 == 0 ? vstack(HAlign::leading, 4, {node, spacer()}) : hstack(VAlign::top, 4, {node, spacer()});
    }
    RenderContext light;
    RenderContext dark;
    dark.colorScheme = ColorScheme::dark;
    EXPECT_EQ(node->measure({unbounded, unbounded}, light), QSizeF(10 + 4 * 4, 10 + 4 * 4));
    drawIn(node, {400, 300});
    // If every level measured its child afresh for just two sizes, the leaf would be asked 2 to
    // the power of 8, or 256 times, already over this limit.
    EXPECT_LT(*measured, 200);
    // Measured after the light context on purpose: a kept light answer would give 26 each way,
    // while the dark leaf needs 36.
    EXPECT_EQ(node->measure({unbounded, unbounded}, dark), QSizeF(20 + 4 * 4, 20 + 4 * 4));
}

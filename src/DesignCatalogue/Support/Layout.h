#pragma once

// The few layout pieces the catalogue pages are written with: stacks, grids, padding, frames,
// surfaces and lines of text, over the product's own views. A node answers the size it takes
// for a proposed size (unbounded on an axis means "say your ideal"), and draws into the
// rectangle it was given. Developer-only: the product lays its windows out itself.

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QMarginsF>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <optional>
#include <vector>

namespace corla::kit {

inline constexpr double unbounded = std::numeric_limits<double>::infinity();

class Node {
public:
    virtual ~Node() = default;
    /// The size taken when offered `proposal` (an unbounded axis asks for the ideal).
    virtual QSizeF measure(QSizeF proposal, const RenderContext& context) const = 0;
    virtual void draw(QPainter& painter, const QRectF& rect, const RenderContext& context) const = 0;
};

using El = std::shared_ptr<const Node>;

enum class HAlign { leading, center, trailing };
enum class VAlign { top, center, bottom };

struct Alignment {
    HAlign horizontal = HAlign::center;
    VAlign vertical = VAlign::center;
    static Alignment topLeading() { return {HAlign::leading, VAlign::top}; }
    static Alignment center() { return {}; }
};

/// Where a box of `size` sits inside `rect`.
QRectF placed(QSizeF size, const QRectF& rect, Alignment alignment);

/// A subtree made by `make` for the surroundings it is drawn in (made again when they change).
El built(std::function<El(const RenderContext&)> make);

/// A leaf made of two functions.
El custom(std::function<QSizeF(QSizeF, const RenderContext&)> measure,
    std::function<void(QPainter&, const QRectF&, const RenderContext&)> draw);

/// How a screen reader meets a part of a page: as text, or as a heading it can jump to.
enum class ReadingRole { text, heading };

/// One part of a drawn page: what a screen reader says for it, and where it was drawn (in
/// the coordinates of the painter's device, points).
struct ReadablePart {
    QString text;
    QRectF rect;
    ReadingRole role = ReadingRole::text;
    friend bool operator==(const ReadablePart&, const ReadablePart&) = default;
};

/// Collects the readable parts of everything drawn while it lives, in drawing order. Pages are
/// drawn on the main thread; a recorder made while another lives takes over until it goes.
class ReadingRecorder {
public:
    ReadingRecorder();
    ~ReadingRecorder();
    ReadingRecorder(const ReadingRecorder&) = delete;
    ReadingRecorder& operator=(const ReadingRecorder&) = delete;

    const std::vector<ReadablePart>& parts() const { return parts_; }

    /// Notes a part drawn in `rect` of the painter's current coordinates; nothing when no
    /// recorder lives, the text has no letter or digit (a lone separator), or an enclosing
    /// part is read as one.
    static void record(const QPainter& painter, const QRectF& rect, const QString& text, ReadingRole role);

    /// While one lives, nothing more is recorded: the part around it was read as one.
    class Silence {
    public:
        Silence();
        ~Silence();
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;
    };

private:
    ReadingRecorder* previous_;
    std::vector<ReadablePart> parts_;
    int silenced_ = 0;
};

/// The child read as one part with the words it is given where it is drawn; nothing inside it
/// is read on its own. Empty words leave the child's own parts to be read.
El readAs(El child, std::function<QString(const RenderContext&)> words, ReadingRole role = ReadingRole::text);
/// The child read as a heading with these words.
El heading(El child, QString words);

/// A product view at the size `measure` gives it for an offer, read in its own words.
template <ReadingView V>
El fitted(V v, std::function<QSizeF(const V&, QSizeF, const RenderContext&)> measure)
{
    auto shared = std::make_shared<const V>(std::move(v));
    return readAs(custom([shared, measure](QSizeF proposal, const RenderContext& c) { return measure(*shared, proposal, c); },
                      [shared](QPainter& p, const QRectF& r, const RenderContext& c) { shared->paint(p, r, c); }),
        [shared](const RenderContext& c) { return shared->accessibility(c).sentence(); });
}

/// A product view at its ideal size.
template <ReadingView V>
El view(V v)
{
    return fitted<V>(std::move(v), [](const V& view, QSizeF, const RenderContext& c) { return view.sizeThatFits(c); });
}

/// A product view that takes all it is offered on the flexible axes (its ideal size where the
/// offer is unbounded), such as the chart.
template <ReadingView V>
El greedy(V v, bool horizontally = true, bool vertically = true)
{
    return fitted<V>(std::move(v), [horizontally, vertically](const V& view, QSizeF proposal, const RenderContext& c) {
        const QSizeF ideal = view.sizeThatFits(c);
        return QSizeF(horizontally && std::isfinite(proposal.width()) ? proposal.width() : ideal.width(),
            vertically && std::isfinite(proposal.height()) ? proposal.height() : ideal.height());
    });
}

/// A colour chosen where the node is drawn.
using Ink = std::function<QColor(const RenderContext&)>;
Ink ink(ForegroundStyle style, double opacity = 1);
Ink ink(CorlaColor role, double opacity = 1);
Ink ink(QColor color);

/// One line of text, never wrapped.
El text(QString text, CorlaFont font, Ink color = ink(ForegroundStyle::primary));
/// Text wrapped to the width offered.
El wrapped(QString text, CorlaFont font, Ink color = ink(ForegroundStyle::primary));

/// Shapes that fill what they are offered: a rounded rectangle with continuous corners, a
/// circle centred in its box, and the 1-point border drawn inside a rounded rectangle's edge.
El roundedRect(double radius, Ink fill);
El circle(Ink fill);
El roundedBorder(double radius, Ink stroke, double width = 1);
/// A symbol of the design's table in a square of `side` points.
El symbol(std::string name, double side, Ink color);

/// Empty room that grows along its stack's axis, at least `minLength` long.
El spacer(double minLength = 0);
/// Nothing, of no size.
El empty();
/// A hairline across the width offered, or up a fixed height.
El horizontalDivider();
El verticalDivider(double height);

El vstack(HAlign alignment, double spacing, std::vector<El> children);
El hstack(VAlign alignment, double spacing, std::vector<El> children);
/// Cards side by side, each drawn as tall as the tallest (top-aligned content).
El cardRow(double spacing, std::vector<El> cards);
/// Children drawn over each other, each at its own size, aligned.
El zstack(Alignment alignment, std::vector<El> children);

El padding(El child, QMarginsF margins);
El padding(El child, double all);

struct FrameSpec {
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> minHeight;
    bool maxWidth = false;  // takes the width offered
    bool maxHeight = false; // takes the height offered
    Alignment alignment = Alignment::center();
};
El frame(El child, FrameSpec spec);
El fixed(El child, std::optional<double> width, std::optional<double> height,
    Alignment alignment = Alignment::center());

/// A shape painted behind the child, the size of the child.
El background(El child, std::function<void(QPainter&, const QRectF&, const RenderContext&)> paint);
/// The child on a card or glass surface, with the surface's context inside.
El onCard(El child, CardSurface surface);
El onGlass(El child, GlassSurface surface);
/// The child drawn in a changed context.
El withContext(El child, std::function<RenderContext(RenderContext)> change);
/// The child drawn `scale` times its size about its centre, in a box of its own size.
El scaled(El child, double scale);

/// A grid: columns as wide as their widest cell, rows as tall as their tallest. A row that
/// `spans` holds one cell across every column; a spanning row of a hairline is drawn in the
/// middle of the gap above it and takes no room of its own.
struct GridRow {
    std::vector<El> cells;
    bool spans = false;
    std::optional<VAlign> alignment;

    GridRow(std::vector<El> cells, bool spans = false, std::optional<VAlign> alignment = std::nullopt)
        : cells(std::move(cells)), spans(spans), alignment(alignment)
    {
    }
};
struct GridSpec {
    double horizontalSpacing = 8;
    double verticalSpacing = 8;
    HAlign alignment = HAlign::center;
    /// Per column; missing entries take `alignment`.
    std::vector<HAlign> columnAlignments;
    VAlign rowAlignment = VAlign::center;
    /// Every cell is drawn filling its whole cell (cards of one row equally tall).
    bool fillsCells = false;
};
El grid(GridSpec spec, std::vector<GridRow> rows);

/// A tree of nodes as a view.
struct NodeView {
    El root;
    QString label;
    /// The size drawn in when nothing else says.
    QSizeF proposal{unbounded, unbounded};

    QSizeF sizeThatFits(const RenderContext& context) const { return root->measure(proposal, context); }
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
    {
        root->draw(painter, rect, context);
    }
    AccessibleText accessibility(const RenderContext&) const { return {label, QString(), AccessibleRole::group}; }
};

} // namespace corla::kit

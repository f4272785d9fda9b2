/*
 * Implements a small tree of layout nodes: a parent offers a child a size, the child answers with
 * the size it wants, and drawing hands it a rectangle. The factory functions at the end wrap the
 * private node classes, so callers handle shared elements alone. Stacks, grids and built subtrees
 * cache their answers by surroundings, because one layout asks the same question many times. While
 * drawing, text and labelled elements also report their words to the recorder current on the
 * thread, if one exists.
 */
#include "DesignCatalogue/Support/Layout.h"

#include "CorlaDesign/Foundation/Symbols.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corla::kit {

namespace {

// Turns an unbounded offer into a usable length; infinity must not end up in a reported size.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

/// What of the surroundings can change a node's size. Stacks and grids measure their children
/// several times for one answer, so nested ones would measure a leaf many thousand times; they
/// keep their answers for the surroundings they were asked in.
bool sameSurroundings(const RenderContext& a, const RenderContext& b)
{
    // A context field that affects size or a built subtree has to be compared here, or a cached
    // answer would outlive the change. As `now` is included, a later time is a miss.
    return a.colorScheme == b.colorScheme && a.contrast == b.contrast && a.reduceMotion == b.reduceMotion &&
            a.reduceTransparency == b.reduceTransparency && a.isOnGlass == b.isOnGlass &&
            a.surfaceRadius == b.surfaceRadius && a.fillsCardRow == b.fillsCardRow &&
            a.renderingScale == b.renderingScale && a.locale == b.locale && a.timeZone == b.timeZone &&
            a.now == b.now && a.serviceClockOffset == b.serviceClockOffset &&
            a.isSnapshotRendering == b.isSnapshotRendering && a.animatedValues == b.animatedValues &&
            a.transitions == b.transitions;
}

/// The last few answers of one node, by proposal and surroundings.
template <typename Answer>
class Answers {
public:
    // Returns the stored answer for an equal proposal and context, or makes and stores one. The
    // reference points into `entries_`, so it must not be kept across a later call on the same
    // object that may add an entry.
    template <typename Make>
    const Answer& get(QSizeF proposal, const RenderContext& context, Make make) const
    {
        for (const Entry& e : entries_) {
            if (samePoint(e.proposal, proposal) && sameSurroundings(e.context, context)) {
                return e.answer;
            }
        }
        Answer answer = make();
        // Drops the entry added first; a hit does not move an entry, so a much-used one can go too
        // and is then made again.
        if (entries_.size() >= capacity) {
            entries_.erase(entries_.begin());
        }
        entries_.push_back({proposal, context, std::move(answer)});
        return entries_.back().answer;
    }

private:
    static constexpr std::size_t capacity = 32;
    // Unbounded offers are infinities, which compare equal to themselves.
    static bool samePoint(QSizeF a, QSizeF b) { return a.width() == b.width() && a.height() == b.height(); }
    struct Entry {
        QSizeF proposal;
        RenderContext context;
        Answer answer;
    };
    // Mutable because measuring and drawing are const. There is no lock, so a node must not be
    // used from two threads at once.
    mutable std::vector<Entry> entries_;
};

class CustomNode final : public Node {
public:
    CustomNode(std::function<QSizeF(QSizeF, const RenderContext&)> m,
        std::function<void(QPainter&, const QRectF&, const RenderContext&)> d)
        : measure_(std::move(m)), draw_(std::move(d))
    {
    }
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override { return measure_(proposal, c); }
    void draw(QPainter& p, const QRectF& r, const RenderContext& c) const override
    {
        // Pens, hints and transforms set by the function end with this node and do not reach its
        // siblings.
        p.save();
        draw_(p, r, c);
        p.restore();
    }

private:
    std::function<QSizeF(QSizeF, const RenderContext&)> measure_;
    std::function<void(QPainter&, const QRectF&, const RenderContext&)> draw_;
};

// Empty space that a stack recognises by its type. The stack reads `minLength` directly and gives
// it no cross size; elsewhere it measures as a square of that length. Wrapped in padding or a
// frame it is no longer recognised as a spacer.
class SpacerNode final : public Node {
public:
    explicit SpacerNode(double minLength) : minLength(minLength) {}
    QSizeF measure(QSizeF, const RenderContext&) const override { return {minLength, minLength}; }
    void draw(QPainter&, const QRectF&, const RenderContext&) const override {}
    double minLength;
};

/// A stack along one axis. The main axis is the stack's direction; children share what is
/// left after the fixed ones, spacers and flexible children alike.
class StackNode final : public Node {
public:
    StackNode(bool vertical, int alignment, double spacing, std::vector<El> children, bool stretchesCross = false)
        : vertical_(vertical), alignment_(alignment), spacing_(spacing), children_(std::move(children)),
          stretchesCross_(stretchesCross)
    {
    }

    QSizeF measure(QSizeF proposal, const RenderContext& c) const override
    {
        // Children's lengths plus the gaps make the main size, the largest non-spacer child the
        // cross size. Heights of 20, 30 and 20 with a spacing of 4 give 78.
        const auto& sizes = layout(proposal, c);
        double main = 0;
        double cross = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            main += mainOf(sizes[i]);
            if (!isSpacer(i)) {
                cross = std::max(cross, crossOf(sizes[i]));
            }
        }
        // Raising the count to at least 1 before subtracting keeps an empty stack at zero gaps;
        // the unsigned subtraction would otherwise wrap round.
        main += spacing_ * static_cast<double>(std::max<std::size_t>(sizes.size(), 1) - 1);
        return vertical_ ? QSizeF(cross, main) : QSizeF(main, cross);
    }

    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        // Lays out again for the rectangle really given, which may differ from the size proposed
        // while measuring, so flexible children fill the final space. An equal size comes from the
        // cache.
        const auto& sizes = layout(rect.size(), c);
        double position = vertical_ ? rect.top() : rect.left();
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const QSizeF s = sizes[i];
            if (!isSpacer(i)) {
                const double crossSpace = vertical_ ? rect.width() : rect.height();
                // Limits the cross size to the stack, or stretches it to the full space. The main
                // size is not limited, so rigid children that need more room run past the end of
                // the rectangle.
                const double crossSize = stretchesCross_ ? crossSpace : std::min(crossOf(s), crossSpace);
                double offset = 0;
                if (alignment_ == 1) {
                    offset = (crossSpace - crossSize) / 2;
                } else if (alignment_ == 2) {
                    offset = crossSpace - crossSize;
                }
                const QRectF box = vertical_ ? QRectF(rect.left() + offset, position, crossSize, s.height())
                                             : QRectF(position, rect.top() + offset, s.width(), crossSize);
                children_[i]->draw(p, box, c);
            }
            // Spacers advance the position as well, so a spacer has the normal gap on both sides
            // besides its own length.
            position += mainOf(s) + spacing_;
        }
    }

private:
    bool isSpacer(std::size_t i) const { return dynamic_cast<const SpacerNode*>(children_[i].get()) != nullptr; }
    double mainOf(QSizeF s) const { return vertical_ ? s.height() : s.width(); }
    double crossOf(QSizeF s) const { return vertical_ ? s.width() : s.height(); }
    // Builds a size from main and cross lengths, the reverse of `mainOf` and `crossOf`, so that
    // the layout below need not know the direction.
    QSizeF proposalOf(double main, double cross) const
    {
        return vertical_ ? QSizeF(cross, main) : QSizeF(main, cross);
    }

    const std::vector<QSizeF>& layout(QSizeF proposal, const RenderContext& c) const
    {
        return layouts_.get(proposal, c, [&] { return computeLayout(proposal, c); });
    }

    // Sizes the children in two passes: the first settles the rigid ones and collects the flexible
    // ones at their minimum, the second shares out what is left. The result has one size per
    // child, in child order.
    std::vector<QSizeF> computeLayout(QSizeF proposal, const RenderContext& c) const
    {
        const double mainSpace = vertical_ ? proposal.height() : proposal.width();
        const double crossSpace = vertical_ ? proposal.width() : proposal.height();
        std::vector<QSizeF> sizes(children_.size());
        std::vector<std::size_t> flexible;
        double fixedTotal = 0;
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (isSpacer(i)) {
                flexible.push_back(i);
                const double m = static_cast<const SpacerNode*>(children_[i].get())->minLength;
                sizes[i] = proposalOf(m, 0);
                continue;
            }
            // The natural length, measured without a limit on the main axis. It stands for rigid
            // children, and for all but spacers when the stack itself has no limit.
            const QSizeF ideal = children_[i]->measure(proposalOf(unbounded, crossSpace), c);
            sizes[i] = ideal;
            if (std::isfinite(mainSpace)) {
                const QSizeF small = children_[i]->measure(proposalOf(0, crossSpace), c);
                // Probes with a large finite length instead of infinity, because shapes answer an
                // unbounded offer with 0 and would look rigid.
                const QSizeF large = children_[i]->measure(proposalOf(1e6, crossSpace), c);
                // A child is flexible if it grows between the two probes; half a unit is
                // tolerated. A rounded rectangle goes from 0 to 1,000,000 and is flexible, a
                // single line of text stays the same and is rigid.
                if (mainOf(large) > mainOf(small) + 0.5) {
                    flexible.push_back(i);
                    sizes[i] = small;
                    continue;
                }
            }
            fixedTotal += mainOf(ideal);
        }
        // Without a limit there is no remainder to share: spacers stay at their minimum and the
        // others at their natural length.
        if (!std::isfinite(mainSpace) || flexible.empty()) {
            return sizes;
        }
        const double gaps = spacing_ * static_cast<double>(std::max<std::size_t>(children_.size(), 1) - 1);
        // With 300 to fill, 180 of rigid children and two gaps of 10, 100 is left. It is zero when
        // the rigid children already need more.
        double left = std::max(0.0, mainSpace - fixedTotal - gaps);
        // Least flexible first: each takes its share or its minimum, whichever is larger.
        std::size_t remaining = flexible.size();
        // Goes through the flexible children in child order and divides the remainder anew each
        // time. With 100 left for two, a first spacer with a minimum of 70 takes 70 instead of 50,
        // and the second child is offered 30.
        for (std::size_t i : flexible) {
            const double share = left / static_cast<double>(remaining--);
            if (isSpacer(i)) {
                const double m = std::max(share, mainOf(sizes[i]));
                sizes[i] = proposalOf(m, 0);
                left -= m;
            } else {
                // Counts what the child answers, not what it was offered: a child that takes 20 of
                // a share of 50 leaves the other 30 to those after it.
                const QSizeF s = children_[i]->measure(proposalOf(std::max(share, mainOf(sizes[i])), crossSpace), c);
                sizes[i] = s;
                left -= mainOf(s);
            }
            // A minimum can be larger than the remainder; without this floor later shares would be
            // negative.
            left = std::max(0.0, left);
        }
        return sizes;
    }

    bool vertical_;
    int alignment_; // 0 start, 1 centre, 2 end (cross axis)
    double spacing_;
    std::vector<El> children_;
    bool stretchesCross_;
    Answers<std::vector<QSizeF>> layouts_;
};

// Layers children in one box, later ones on top. Width and height are maximised separately, so
// children of 30 by 10 and 20 by 40 need 30 by 40.
class ZStackNode final : public Node {
public:
    ZStackNode(Alignment alignment, std::vector<El> children) : alignment_(alignment), children_(std::move(children)) {}
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override
    {
        QSizeF size(0, 0);
        for (const El& child : children_) {
            size = size.expandedTo(child->measure(proposal, c));
        }
        return size;
    }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        for (const El& child : children_) {
            // Each child is measured again for the final box and cut to it, so alignment works
            // with a size that fits.
            const QSizeF s = child->measure(rect.size(), c).boundedTo(rect.size());
            child->draw(p, placed(s, rect, alignment_), c);
        }
    }

private:
    Alignment alignment_;
    std::vector<El> children_;
};

class PaddingNode final : public Node {
public:
    PaddingNode(El child, QMarginsF margins) : child_(std::move(child)), margins_(margins) {}
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override
    {
        const double h = margins_.left() + margins_.right();
        const double v = margins_.top() + margins_.bottom();
        // An infinite offer stays infinite after the subtraction, and one smaller than the margins
        // becomes 0. Offered a width of 10 with margins of 16 on each side, the child gets 0 and
        // the node reports its answer plus 32.
        const QSizeF inner(std::max(0.0, proposal.width() - h), std::max(0.0, proposal.height() - v));
        const QSizeF s = child_->measure(inner, c);
        return {s.width() + h, s.height() + v};
    }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        child_->draw(p, rect.marginsRemoved(margins_), c);
    }

private:
    El child_;
    QMarginsF margins_;
};

class FrameNode final : public Node {
public:
    FrameNode(El child, FrameSpec spec) : child_(std::move(child)), spec_(spec) {}
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override
    {
        const QSizeF offer = childProposal(proposal);
        const QSizeF child = child_->measure(offer, c);
        // A fixed size comes first, then the offered size if the frame fills and the offer is
        // finite, and otherwise the child's size.
        double w = spec_.width.value_or(spec_.maxWidth ? finiteOr(proposal.width(), child.width()) : child.width());
        double h = spec_.height.value_or(spec_.maxHeight ? finiteOr(proposal.height(), child.height()) : child.height());
        // A filling frame is never narrower than its child: offered 200 with a child of 260, it
        // reports 260. For height, the floor is `minHeight`, which applies whether or not the
        // frame fills.
        if (spec_.maxWidth && !spec_.width) {
            w = std::max(w, child.width());
        }
        if (spec_.minHeight && !spec_.height) {
            h = std::max(h, *spec_.minHeight);
        }
        return {w, h};
    }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        // Uses the same offer rule as measuring, so fixed lengths reach the child in both steps;
        // the answer is then cut to the rectangle before it is aligned.
        const QSizeF child = child_->measure(childProposal(rect.size()), c).boundedTo(rect.size());
        child_->draw(p, placed(child, rect, spec_.alignment), c);
    }

private:
    // A fixed length replaces the offer, which makes wrapped text break at the frame's width.
    // `minHeight` is not passed on to the child.
    QSizeF childProposal(QSizeF proposal) const
    {
        return {spec_.width.value_or(proposal.width()), spec_.height.value_or(proposal.height())};
    }
    El child_;
    FrameSpec spec_;
};

// Paints below and above a child without changing its size. The child is measured and drawn in the
// context made by `inner_`, while both painters get the outer one. `above_` may be empty, but
// `below_` is called unconditionally and must hold a function.
class SurfaceNode final : public Node {
public:
    SurfaceNode(El child, std::function<RenderContext(const RenderContext&)> inner,
        std::function<void(QPainter&, const QRectF&, const RenderContext&)> below,
        std::function<void(QPainter&, const QRectF&, const RenderContext&)> above)
        : child_(std::move(child)), inner_(std::move(inner)), below_(std::move(below)), above_(std::move(above))
    {
    }
    // Measuring has to use the same inner context as drawing, or a child whose size depends on it
    // would get a box that does not suit it.
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override { return child_->measure(proposal, inner_(c)); }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        p.save();
        below_(p, rect, c);
        p.restore();
        child_->draw(p, rect, inner_(c));
        if (above_) {
            p.save();
            above_(p, rect, c);
            p.restore();
        }
    }

private:
    El child_;
    std::function<RenderContext(const RenderContext&)> inner_;
    std::function<void(QPainter&, const QRectF&, const RenderContext&)> below_;
    std::function<void(QPainter&, const QRectF&, const RenderContext&)> above_;
};

// Scales the picture, not the layout: the reported size stays the child's. A child of 100 by 40 at
// 1.1 is painted as 110 by 44 and reaches 5 units past the left and right edges and 2 past the top
// and bottom.
class ScaledNode final : public Node {
public:
    ScaledNode(El child, double scale) : child_(std::move(child)), scale_(scale) {}
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override { return child_->measure(proposal, c); }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        p.save();
        // Moves the origin to the centre, scales, and moves it back, so the centre stays in place.
        // In another order the child would drift away from its box.
        p.translate(rect.center());
        p.scale(scale_, scale_);
        p.translate(-rect.center());
        child_->draw(p, rect, c);
        p.restore();
    }

private:
    El child_;
    double scale_;
};

// Sizes columns by their widest cell and rows by their tallest, whatever size is offered. Spanning
// rows take the full width but never widen a column. Measuring and drawing share one set of
// metrics, so row heights and positions agree.
class GridNode final : public Node {
public:
    GridNode(GridSpec spec, std::vector<GridRow> rows) : spec_(std::move(spec)), rows_(std::move(rows)) {}

    QSizeF measure(QSizeF, const RenderContext& c) const override
    {
        const Metrics& m = metrics(c);
        return {m.width, m.height};
    }

    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        const Metrics& m = metrics(c);
        double top = rect.top();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const GridRow& row = rows_[r];
            const double height = m.rowHeights[r];
            const VAlign va = row.alignment.value_or(spec_.rowAlignment);
            if (row.spans) {
                if (!row.cells.empty()) {
                    const QSizeF s = row.cells.front()->measure(QSizeF(m.width, unbounded), c);
                    if (isSeparator(row, m.width, c)) {
                        const double y = r > 0 ? top - spec_.verticalSpacing / 2 - s.height() / 2 : top;
                        row.cells.front()->draw(p, QRectF(rect.left(), y, m.width, s.height()), c);
                        // Leaves `top` as it is: a separator uses neither height nor an extra gap,
                        // just as the metrics count it.
                        continue;
                    }
                    row.cells.front()->draw(p, QRectF(rect.left(), top, m.width, s.height()), c);
                }
            } else {
                double left = rect.left();
                // Runs over all columns, not just the row's cells, so a short row leaves its last
                // columns blank.
                for (std::size_t col = 0; col < m.columnWidths.size(); ++col) {
                    if (col < row.cells.size()) {
                        const QSizeF s = row.cells[col]->measure(QSizeF(unbounded, unbounded), c);
                        const QRectF cell(left, top, m.columnWidths[col], height);
                        // Filling cells get the whole column width and row height; others keep
                        // their natural size, cut to the cell and aligned in it.
                        row.cells[col]->draw(p,
                            spec_.fillsCells ? cell : placed(s.boundedTo(cell.size()), cell, {columnAlignment(col), va}), c);
                    }
                    left += m.columnWidths[col] + spec_.horizontalSpacing;
                }
            }
            top += height + spec_.verticalSpacing;
        }
    }

private:
    struct Metrics {
        std::vector<double> columnWidths;
        std::vector<double> rowHeights;
        double width = 0;
        double height = 0;
    };
    // A spanning row counts as a separator when its single cell is at most 1 high at the grid's
    // width. That holds for the horizontal divider, and for an empty element too.
    static bool isSeparator(const GridRow& row, double width, const RenderContext& c)
    {
        return row.spans && row.cells.size() == 1 && row.cells.front()->measure(QSizeF(width, unbounded), c).height() <= 1;
    }
    // Columns beyond the given list use the grid's general alignment.
    HAlign columnAlignment(std::size_t col) const
    {
        return col < spec_.columnAlignments.size() ? spec_.columnAlignments[col] : spec_.alignment;
    }
    const Metrics& metrics(const RenderContext& c) const
    {
        // The key is a constant size because the offer has no influence here; the surroundings
        // alone tell entries apart.
        return metrics_.get(QSizeF(), c, [&] { return computeMetrics(c); });
    }

    // Columns come first, since spanning rows are measured at the total width, which is known once
    // every ordinary row has been seen.
    Metrics computeMetrics(const RenderContext& c) const
    {
        Metrics m;
        for (const GridRow& row : rows_) {
            if (row.spans) {
                continue;
            }
            if (m.columnWidths.size() < row.cells.size()) {
                m.columnWidths.resize(row.cells.size(), 0);
            }
            for (std::size_t col = 0; col < row.cells.size(); ++col) {
                const QSizeF s = row.cells[col]->measure(QSizeF(unbounded, unbounded), c);
                m.columnWidths[col] = std::max(m.columnWidths[col], s.width());
            }
        }
        for (double w : m.columnWidths) {
            m.width += w;
        }
        // Widths of 40, 60 and 50 with a spacing of 10 make 170. The check keeps the unsigned
        // count from wrapping when there are no columns.
        if (!m.columnWidths.empty()) {
            m.width += spec_.horizontalSpacing * static_cast<double>(m.columnWidths.size() - 1);
        }
        std::size_t laidOut = 0;
        for (const GridRow& row : rows_) {
            if (isSeparator(row, m.width, c)) {
                // The zero keeps `rowHeights` in step with `rows_`, which drawing relies on when
                // it looks up heights by row index.
                m.rowHeights.push_back(0);
                continue;
            }
            double h = 0;
            for (const El& cell : row.cells) {
                h = std::max(h, cell->measure(QSizeF(row.spans ? m.width : unbounded, unbounded), c).height());
            }
            m.rowHeights.push_back(h);
            m.height += h;
            ++laidOut;
        }
        // Gaps are counted between rows that take space. Three rows of 20 and one separator with a
        // spacing of 12 give 60 + 24 = 84.
        if (laidOut > 0) {
            m.height += spec_.verticalSpacing * static_cast<double>(laidOut - 1);
        }
        return m;
    }

    GridSpec spec_;
    std::vector<GridRow> rows_;
    Answers<Metrics> metrics_;
};

/// A subtree made for the surroundings it is measured and drawn in, made again only when
/// they change.
class BuiltNode final : public Node {
public:
    // `make` should depend on the context it is given and nothing that changes elsewhere: a change
    // outside the context does not cause a new subtree.
    explicit BuiltNode(std::function<El(const RenderContext&)> make) : make_(std::move(make)) {}
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override { return tree(c)->measure(proposal, c); }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override { tree(c)->draw(p, rect, c); }

private:
    // Measuring and drawing in equal surroundings get the same subtree, so the caches inside it
    // keep their answers as well. The constant size makes the context the whole key.
    const El& tree(const RenderContext& c) const
    {
        return trees_.get(QSizeF(), c, [&] { return make_(c); });
    }
    std::function<El(const RenderContext&)> make_;
    Answers<El> trees_;
};

// The innermost live recorder of this thread, or null while nothing is recorded. Drawing on
// another thread does not see it.
thread_local ReadingRecorder* currentRecorder = nullptr;

// Replaces the words of a whole subtree with one phrase in the recording; layout and picture stay
// the child's.
class ReadAsNode final : public Node {
public:
    ReadAsNode(El child, std::function<QString(const RenderContext&)> words, ReadingRole role)
        : child_(std::move(child)), words_(std::move(words)), role_(role)
    {
    }
    QSizeF measure(QSizeF proposal, const RenderContext& c) const override { return child_->measure(proposal, c); }
    void draw(QPainter& p, const QRectF& rect, const RenderContext& c) const override
    {
        // Without a recorder the phrase is not even made, so ordinary painting does not pay for
        // it.
        if (currentRecorder == nullptr) {
            child_->draw(p, rect, c);
            return;
        }
        const QString said = words_(c);
        // An empty phrase means no replacement: the child's own texts are recorded as usual.
        if (said.isEmpty()) {
            child_->draw(p, rect, c);
            return;
        }
        // Must come before the silence below, which would suppress this entry too. A phrase
        // without letters or digits is not recorded, yet the child is still silenced.
        ReadingRecorder::record(p, rect, said, role_);
        const ReadingRecorder::Silence inside;
        child_->draw(p, rect, c);
    }

private:
    El child_;
    std::function<QString(const RenderContext&)> words_;
    ReadingRole role_;
};

} // namespace

// Recorders nest: a new one takes over and its end brings back the previous one. They must
// therefore end in reverse order of creation, as local variables do.
ReadingRecorder::ReadingRecorder() : previous_(currentRecorder) { currentRecorder = this; }

ReadingRecorder::~ReadingRecorder() { currentRecorder = previous_; }

void ReadingRecorder::record(const QPainter& painter, const QRectF& rect, const QString& text, ReadingRole role)
{
    ReadingRecorder* recorder = currentRecorder;
    // A lone separator ("·", "—") says nothing of its own.
    const bool saysSomething = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (recorder == nullptr || recorder->silenced_ > 0 || !saysSomething) {
        return;
    }
    // Stores the rectangle after the painter's current transform, so an element inside a scaled
    // node is reported where it is seen, not at its layout position.
    recorder->parts_.push_back({text, painter.worldTransform().mapRect(rect), role});
}

// A count rather than a flag, so that when one labelled element lies inside another, the end of
// the inner one does not let the outer one's child speak.
ReadingRecorder::Silence::Silence()
{
    if (currentRecorder != nullptr) {
        ++currentRecorder->silenced_;
    }
}

// Lowers the count of the recorder current at this moment, which has to be the one raised at the
// start; a recorder begun inside a silence must end inside it.
ReadingRecorder::Silence::~Silence()
{
    if (currentRecorder != nullptr) {
        --currentRecorder->silenced_;
    }
}

El built(std::function<El(const RenderContext&)> make) { return std::make_shared<BuiltNode>(std::move(make)); }

El readAs(El child, std::function<QString(const RenderContext&)> words, ReadingRole role)
{
    return std::make_shared<ReadAsNode>(std::move(child), std::move(words), role);
}

// The words are given apart from the child, so a title drawn in capitals can still be read in its
// normal spelling.
El heading(El child, QString words)
{
    return readAs(std::move(child), [words = std::move(words)](const RenderContext&) { return words; },
        ReadingRole::heading);
}

// Left and top are the default for any other alignment. A width of 40 in a rectangle of 100 is
// shifted by 30 when centred and by 60 when trailing. The size is not cut here; a larger one would
// stick out.
QRectF placed(QSizeF size, const QRectF& rect, Alignment alignment)
{
    double x = rect.left();
    double y = rect.top();
    if (alignment.horizontal == HAlign::center) {
        x += (rect.width() - size.width()) / 2;
    } else if (alignment.horizontal == HAlign::trailing) {
        x += rect.width() - size.width();
    }
    if (alignment.vertical == VAlign::center) {
        y += (rect.height() - size.height()) / 2;
    } else if (alignment.vertical == VAlign::bottom) {
        y += rect.height() - size.height();
    }
    return {QPointF(x, y), size};
}

El custom(std::function<QSizeF(QSizeF, const RenderContext&)> measure,
    std::function<void(QPainter&, const QRectF&, const RenderContext&)> draw)
{
    return std::make_shared<CustomNode>(std::move(measure), std::move(draw));
}

// The colour is looked up at drawing time from the context, so one element follows a change of
// surroundings, such as a card around it.
Ink ink(ForegroundStyle style, double opacity)
{
    return [style, opacity](const RenderContext& c) { return withOpacity(foregroundColor(style, c), opacity); };
}

Ink ink(CorlaColor role, double opacity)
{
    return [role, opacity](const RenderContext& c) { return withOpacity(color(role, c.variant()), opacity); };
}

Ink ink(QColor fixedColor)
{
    return [fixedColor](const RenderContext&) { return fixedColor; };
}

El text(QString string, CorlaFont font, Ink color)
{
    return custom(
        [string, font](QSizeF, const RenderContext&) {
            // Ignores the offer, so a single line neither wraps nor shrinks and stacks treat it as
            // rigid. Rounding up, 41.2 to 42, keeps the box from being narrower than the text.
            return QSizeF(std::ceil(TextLine::width(string, font)),
                std::ceil(TextLine::ascent(font) + TextLine::descent(font)));
        },
        [string, font, color](QPainter& p, const QRectF& r, const RenderContext& c) {
            ReadingRecorder::record(p, r, string, ReadingRole::text);
            p.setPen(color(c));
            // The line is drawn from its baseline, which lies one ascent below the top of the box.
            TextLine::draw(p, QPointF(r.left(), r.top() + TextLine::ascent(font)), string, font);
        });
}

El wrapped(QString string, CorlaFont font, Ink color)
{
    const WrappedText wrappedText{std::move(string), font};
    return custom(
        [wrappedText](QSizeF proposal, const RenderContext&) {
            // An unbounded offer uses the text's ideal width, since there is no edge to wrap at.
            const double width = std::isfinite(proposal.width()) ? proposal.width() : wrappedText.idealWidth();
            const QSizeF s = wrappedText.sizeFor(width);
            // Reports the width the lines need, not the whole offer: 80.3 of an offered 200
            // becomes 81. A width above the offer is cut to it before rounding.
            return QSizeF(std::ceil(std::min(s.width(), width)), std::ceil(s.height()));
        },
        [wrappedText, color](QPainter& p, const QRectF& r, const RenderContext& c) {
            ReadingRecorder::record(p, r, wrappedText.text, ReadingRole::text);
            // Painting gets one unit more than the box, a little slack that layout does not see.
            wrappedText.paint(p, QRectF(r.left(), r.top(), r.width() + 1, r.height()), color(c));
        });
}

namespace {
// A shape takes all it is offered, and 0 on an unbounded axis. In an ordinary grid cell, which is
// measured without limits, it therefore needs a fixed frame to claim any space of its own.
El greedyShape(std::function<void(QPainter&, const QRectF&, const RenderContext&)> paint)
{
    return custom(
        [](QSizeF proposal, const RenderContext&) {
            return QSizeF(finiteOr(proposal.width(), 0), finiteOr(proposal.height(), 0));
        },
        std::move(paint));
}
} // namespace

El roundedRect(double radius, Ink fill)
{
    return greedyShape([radius, fill](QPainter& p, const QRectF& r, const RenderContext& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(SurfaceShape::roundedRectangle(radius).path(r), fill(c));
    });
}

El circle(Ink fill)
{
    return greedyShape([fill](QPainter& p, const QRectF& r, const RenderContext& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(SurfaceShape::circle().path(r), fill(c));
    });
}

El roundedBorder(double radius, Ink stroke, double width)
{
    return greedyShape([radius, stroke, width](QPainter& p, const QRectF& r, const RenderContext& c) {
        p.setRenderHint(QPainter::Antialiasing);
        // The path is moved in by half the line width, so a width of 2 puts it 1 unit inside the
        // box.
        strokeInside(p, SurfaceShape::roundedRectangle(radius).insetPath(r, width / 2), stroke(c), width);
    });
}

El symbol(std::string name, double side, Ink color)
{
    return custom([side](QSizeF, const RenderContext&) { return QSizeF(side, side); },
        [name, color](QPainter& p, const QRectF& r, const RenderContext& c) {
            p.setRenderHint(QPainter::Antialiasing);
            Symbols::paint(p, name, r, color(c));
        });
}

El spacer(double minLength) { return std::make_shared<SpacerNode>(minLength); }

// Takes no room itself but still counts as a child: between two elements of a stack with a spacing
// of 8 it leaves 16.
El empty()
{
    return custom([](QSizeF, const RenderContext&) { return QSizeF(0, 0); },
        [](QPainter&, const QRectF&, const RenderContext&) {});
}

El horizontalDivider()
{
    return custom(
        [](QSizeF proposal, const RenderContext&) { return QSizeF(finiteOr(proposal.width(), 0), 1); },
        [](QPainter& p, const QRectF& r, const RenderContext& c) {
            p.fillRect(QRectF(r.left(), r.top(), r.width(), hairlineWidth(c) > 0.75 ? 1 : 0.5),
                color(CorlaColor::hairline, c.variant()));
        });
}

El verticalDivider(double height)
{
    // Keeps its given height whatever is offered, so it does not stretch a row. The width of 1 is
    // reserved even when 0.5 is painted.
    return custom([height](QSizeF, const RenderContext&) { return QSizeF(1, height); },
        [](QPainter& p, const QRectF& r, const RenderContext& c) {
            p.fillRect(QRectF(r.left(), r.top(), hairlineWidth(c) > 0.75 ? 1 : 0.5, r.height()),
                color(CorlaColor::hairline, c.variant()));
        });
}

El vstack(HAlign alignment, double spacing, std::vector<El> children)
{
    // The stack works with plain numbers, so the enumerators must be ordered start, centre, end
    // with the values 0, 1 and 2. The same holds for the vertical alignment in `hstack`.
    return std::make_shared<StackNode>(true, static_cast<int>(alignment), spacing, std::move(children));
}

El hstack(VAlign alignment, double spacing, std::vector<El> children)
{
    return std::make_shared<StackNode>(false, static_cast<int>(alignment), spacing, std::move(children));
}

El cardRow(double spacing, std::vector<El> cards)
{
    // Stretching makes the cards equally tall: with natural heights of 80 and 120 in a row of 120,
    // both are drawn at 120. The alignment 0 has no effect, as no cross space is left.
    return std::make_shared<StackNode>(false, 0, spacing, std::move(cards), true);
}

El zstack(Alignment alignment, std::vector<El> children)
{
    return std::make_shared<ZStackNode>(alignment, std::move(children));
}

El padding(El child, QMarginsF margins) { return std::make_shared<PaddingNode>(std::move(child), margins); }

El padding(El child, double all) { return padding(std::move(child), QMarginsF(all, all, all, all)); }

El frame(El child, FrameSpec spec) { return std::make_shared<FrameNode>(std::move(child), spec); }

// A length left out stays flexible: the offer goes through to the child on that axis and the
// child's answer is used.
El fixed(El child, std::optional<double> width, std::optional<double> height, Alignment alignment)
{
    FrameSpec spec;
    spec.width = width;
    spec.height = height;
    spec.alignment = alignment;
    return frame(std::move(child), spec);
}

// The child keeps the surrounding context, so the painted backdrop does not change how its colours
// are resolved.
El background(El child, std::function<void(QPainter&, const QRectF&, const RenderContext&)> paint)
{
    return std::make_shared<SurfaceNode>(
        std::move(child), [](const RenderContext& c) { return c; }, std::move(paint), nullptr);
}

// The card's background and border are painted in the outer context, while the content is measured
// and drawn in the one the surface derives for it. The border comes last and lies over the
// content.
El onCard(El child, CardSurface surface)
{
    return std::make_shared<SurfaceNode>(
        std::move(child), [surface](const RenderContext& c) { return surface.contentContext(c); },
        [surface](QPainter& p, const QRectF& r, const RenderContext& c) { surface.paintBackground(p, r, c); },
        [surface](QPainter& p, const QRectF& r, const RenderContext& c) { surface.paintBorder(p, r, c); });
}

El onGlass(El child, GlassSurface surface)
{
    return std::make_shared<SurfaceNode>(
        std::move(child), [surface](const RenderContext& c) { return surface.contentContext(c); },
        [surface](QPainter& p, const QRectF& r, const RenderContext& c) { surface.paintBackground(p, r, c); },
        [surface](QPainter& p, const QRectF& r, const RenderContext& c) { surface.paintBorder(p, r, c); });
}

// `change` gets its own copy and may modify it freely; siblings and parents keep theirs. The
// painter that does nothing is needed because the surface node calls it without a check.
El withContext(El child, std::function<RenderContext(RenderContext)> change)
{
    return std::make_shared<SurfaceNode>(
        std::move(child), [change](const RenderContext& c) { return change(c); },
        [](QPainter&, const QRectF&, const RenderContext&) {}, nullptr);
}

El scaled(El child, double scale) { return std::make_shared<ScaledNode>(std::move(child), scale); }

El grid(GridSpec spec, std::vector<GridRow> rows) { return std::make_shared<GridNode>(std::move(spec), std::move(rows)); }

} // namespace corla::kit

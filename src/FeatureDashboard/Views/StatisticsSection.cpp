/*
 * Draws the dashboard's statistics and keeps them in step with the cache.
 * StatisticsSection::update() turns moment and period into a key and asks the cache only when that
 * key is new. A result comes back at once or later through resultReady, and either way ends in
 * show(), which remembers it and fills either the cards or the empty card. TileGrid and
 * TimeInRangeView paint their content themselves and lay ReadableSpot children over it, so the
 * spoken text has to be renewed along with the figures. Theme changes run show() again on the
 * remembered result.
 */
#include "FeatureDashboard/Views/StatisticsSection.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include "CorlaCore/TargetRange.h"
#include "FeatureDashboard/Views/Parts.h"
#include "FeatureDashboard/Views/SectionHeader.h"
#include "FeatureDashboard/Views/SegmentedPicker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

using corla::widgets::Ink;
using corla::widgets::TextLabel;
using corla::widgets::Theme;

// --- TileGrid ---

TileGrid::TileGrid(Theme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // QWidget::update has several overloads, so the one without arguments has to be picked by
    // type.
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

void TileGrid::setTiles(std::vector<corla::StatTile> tiles, int columns)
{
    tiles_ = std::move(tiles);
    // At least one column: tileRects() divides by this number and rows() steps by it, so zero
    // would make that loop endless.
    columns_ = std::max(columns, 1);
    // Spots are placed here as well as on resize, because new tiles may leave the widget's size as
    // it was and then no resize event follows.
    placeSpots();
    updateGeometry();
    update();
}

// Walks the rows in tile order, so rects[i] belongs to tiles_[i]; placeSpots() and paintEvent()
// both rely on that.
std::vector<QRectF> TileGrid::tileRects() const
{
    std::vector<QRectF> rects;
    // Only the gaps between columns are taken off: 360 wide with 3 columns gives (360 - 24) / 3 =
    // 112, with tiles at x 0, 124 and 248. The division is by columns_, not by the row's length,
    // so a short last row keeps the same tile width.
    const double tileWidth = (width() - spacing * (columns_ - 1)) / columns_;
    double y = 0;
    for (const auto& row : rows()) {
        const double height = rowHeight(row);
        double x = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            rects.emplace_back(x, y, tileWidth, height);
            x += tileWidth + spacing;
        }
        y += height + spacing;
    }
    return rects;
}

void TileGrid::placeSpots()
{
    // The stand-ins are kept across updates, so a tile that has the focus keeps it while
    // its figures change.
    while (spots_.size() > tiles_.size()) {
        // Deleting a child widget also takes it out of its parent, so only the pointer is left to
        // drop.
        delete spots_.back();
        spots_.pop_back();
    }
    while (spots_.size() < tiles_.size()) {
        auto* spot = new corla::ReadableSpot(this);
        spot->setRingRadius(corla::StatTile::cornerRadius);
        spot->show();
        spots_.push_back(spot);
    }
    const std::vector<QRectF> rects = tileRects();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        spots_[i]->setText(tiles_[i].accessibility(theme_.context()).sentence());
        spots_[i]->setGeometry(rects[i].toAlignedRect());
    }
}

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSpots();
}

// Cuts the tiles in order: 7 tiles in 3 columns give rows of 3, 3 and 1, and no tiles give no
// rows. The rows hold copies, so they stay valid when tiles_ changes.
std::vector<std::vector<corla::StatTile>> TileGrid::rows() const
{
    std::vector<std::vector<corla::StatTile>> rows;
    for (std::size_t i = 0; i < tiles_.size(); i += static_cast<std::size_t>(columns_)) {
        const auto last = std::min(tiles_.size(), i + static_cast<std::size_t>(columns_));
        rows.emplace_back(tiles_.begin() + static_cast<std::ptrdiff_t>(i), tiles_.begin() + static_cast<std::ptrdiff_t>(last));
    }
    return rows;
}

double TileGrid::rowHeight(const std::vector<corla::StatTile>& row) const
{
    double height = 0;
    for (const corla::StatTile& tile : row) {
        height = std::max(height, tile.sizeThatFits(theme_.context()).height());
    }
    // A whole number of pixels, so that with the spacing of 12 each row also starts on a whole
    // pixel.
    return std::ceil(height);
}

// The width plays no part, because a tile's height is measured from the context alone. Two rows of
// 80 give 80 + 80 + 12 = 172; without tiles the height is 0.
int TileGrid::heightForWidth(int) const
{
    double height = 0;
    const auto all = rows();
    for (const auto& row : all) {
        height += rowHeight(row);
    }
    // With no rows, size() - 1 would wrap around to a huge unsigned number.
    if (!all.empty()) {
        height += spacing * static_cast<double>(all.size() - 1);
    }
    return static_cast<int>(std::ceil(height));
}

QSize TileGrid::sizeHint() const
{
    return {360, heightForWidth(360)};
}

void TileGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    corla::RenderContext context = theme_.context();
    // Set on a local copy, so the theme's own context, which rowHeight() measures with, stays
    // unchanged.
    context.fillsCardRow = true;
    const std::vector<QRectF> rects = tileRects();
    for (std::size_t i = 0; i < tiles_.size() && i < rects.size(); ++i) {
        tiles_[i].paint(painter, rects[i], context);
    }
}

// --- StatisticsSection ---

namespace {

/// The stacked time-in-range bar with its legend; its height follows its width.
class TimeInRangeView final : public QWidget {
public:
    // The bar starts without statistics, so the layout can already ask for a height before
    // setBar() is first called.
    explicit TimeInRangeView(Theme& theme)
        : theme_(theme)
        , bar_(std::optional<corla::GlucoseStatistics>(), corla::TargetRange::standard, corla::GlucoseUnit::mgdL,
               corla::TimeInRangeBar::Style::full)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
        spot_->setRingRadius(8);
    }
    void setBar(corla::TimeInRangeBar bar)
    {
        bar_ = std::move(bar);
        // A theme change only repaints this view; its spoken text is renewed because the section's
        // own theme handler runs show(), which calls setBar() again.
        spot_->setText(bar_.accessibility(theme_.context()).sentence());
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounded up, so the last fraction of a pixel of the legend isn't cut off.
        return static_cast<int>(std::ceil(bar_.sizeFor(width, theme_.context()).height()));
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        corla::RenderContext context = theme_.context();
        bar_.paint(painter, QRectF(rect()), context);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        spot_->setGeometry(rect());
    }

private:
    Theme& theme_;
    /// What a screen reader reads for the bar and its legend, as one Tab stop.
    corla::ReadableSpot* spot_ = new corla::ReadableSpot(this);
    corla::TimeInRangeBar bar_;
};

} // namespace

StatisticsSection::StatisticsSection(Theme& theme, CorlaEngine::GlucoseStore& store,
                                     std::function<void(StatisticsWindow)> setWindow, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , store_(store)
    , setWindow_(std::move(setWindow))
    , cache_(store)
{
    picker_ = new SegmentedPicker(theme, QStringLiteral("Statistics period"));
    periodText_ = new TextLabel(theme, QString(), corla::TextStyle::subheadline, Ink::secondary);
    // Holds both the picker and the plain period text; show() makes exactly one of them visible.
    auto* accessory = new QWidget;
    auto* accessoryRow = new QHBoxLayout(accessory);
    accessoryRow->setContentsMargins(0, 0, 0, 0);
    accessoryRow->addWidget(picker_);
    accessoryRow->addWidget(periodText_);
    header_ = new DashboardSectionHeader(theme, StatisticsText::sectionTitle(), accessory);
    // The index is looked up in shown_->offered, the list show() built the segments from. The
    // choice is only reported through setWindow_; the section itself changes when update() is
    // called with the new period.
    connect(picker_, &SegmentedPicker::picked, this, [this](int index) {
        if (shown_ && index >= 0 && index < static_cast<int>(shown_->offered.size()) && setWindow_) {
            setWindow_(shown_->offered[static_cast<std::size_t>(index)]);
        }
    });

    rangeCard_ = new corla::widgets::CardFrame(theme, corla::Corla::Radius::card);
    auto* rangeStack = new QVBoxLayout(rangeCard_);
    rangeStack->setContentsMargins(16, 16, 16, 16);
    rangeStack->setSpacing(16);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* rangeTitle = new TextLabel(theme, QStringLiteral("Time in Range"), corla::TextStyle::headline);
    rangeTitle->setFont(Theme::font(corla::Font::corlaCardTitle()));
    corla::markAsHeading(rangeTitle);
    titleRow->addWidget(rangeTitle, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    consensus_ = new TextLabel(theme, QString(), corla::TextStyle::caption, Ink::secondary);
    consensus_->setFont(Theme::font(corla::font(corla::TextStyle::caption).withMonospacedDigits()));
    titleRow->addWidget(consensus_, 0, Qt::AlignBaseline);
    rangeStack->addLayout(titleRow);
    auto* bar = new TimeInRangeView(theme);
    // Kept as a plain QWidget pointer because TimeInRangeView is known only in this source file;
    // show() casts it back, so nothing else may be stored here.
    bar_ = bar;
    rangeStack->addWidget(bar);

    grid_ = new TileGrid(theme);

    emptyCard_ = new corla::widgets::CardFrame(theme, corla::Corla::Radius::card);
    auto* emptyRow = new QHBoxLayout(emptyCard_);
    emptyRow->setContentsMargins(16, 16, 16, 16);
    emptyRow->setSpacing(12);
    emptyRow->addWidget(new SymbolGlyph(theme, "chart.bar.xaxis", 22, QSizeF(28, 28), Ink::secondary), 0,
                        Qt::AlignVCenter);
    auto* emptyTexts = new QVBoxLayout;
    emptyTexts->setSpacing(2);
    emptyHeadline_ = new TextLabel(theme, QString(), corla::TextStyle::headline);
    emptyMessage_ = wrappingLabel(theme, QString(), corla::TextStyle::subheadline, Ink::secondary, Qt::AlignLeft);
    emptyTexts->addWidget(emptyHeadline_);
    emptyTexts->addWidget(emptyMessage_);
    emptyRow->addLayout(emptyTexts, 1);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(header_);
    stack->addWidget(rangeCard_);
    stack->addWidget(grid_);
    stack->addWidget(emptyCard_);
    // Hidden explicitly, since children are otherwise shown together with their parent. They stay
    // so until show() has a result to decide by.
    rangeCard_->hide();
    grid_->hide();
    emptyCard_->hide();
    picker_->hide();

    // Takes up figures that weren't ready when update() asked for them.
    connect(&cache_, &StatisticsCache::resultReady, this, [this] {
        if (cache_.latest()) {
            show(*cache_.latest());
        }
    });
    // Texts, tiles and spoken sentences are built from the theme's context, so a repaint alone
    // would leave them as they were.
    connect(&theme_, &Theme::changed, this, [this] {
        if (shown_) {
            show(*shown_);
        }
    });
}

StatisticsSection::~StatisticsSection() = default;

bool StatisticsSection::showsCards() const
{
    return shown_ && shown_->showsCards();
}

// columns_ is stored before any call to show(), which cuts the tiles by it. A new column count
// lays out the remembered result again without asking the cache.
void StatisticsSection::update(corla::Date now, StatisticsWindow window, int columns)
{
    const StatisticsCache::Key key = cache_.keyFor(window, now);
    const bool reshape = columns != columns_;
    now_ = now;
    window_ = window;
    columns_ = columns;
    // asked_ is empty before the first call, so the first render always goes on to the request.
    if (asked_ == key) {
        if (reshape && shown_) {
            show(*shown_);
        }
        return;
    }
    // Noted before the answer is there, so further renders with the same key don't ask again while
    // the figures are being computed.
    asked_ = key;
    // No result here means it will come through resultReady. Until then the old figures stay, cut
    // anew if the column count changed.
    if (const auto result = cache_.request(window, now)) {
        show(*result);
    } else if (reshape && shown_) {
        show(*shown_);
    }
}

void StatisticsSection::show(const DashboardStatistics& result)
{
    // `result` may be *shown_ itself, as on a theme change. The optional then already holds a
    // value and assigns to it in place, so the reference stays valid.
    shown_ = result;
    const corla::RenderContext& context = theme_.context();
    const corla::GlucoseUnit unit = store_.unit();

    // A choice needs at least two periods; with one or none the effective period is shown as plain
    // text.
    const bool choosable = result.offered.size() >= 2;
    picker_->setVisible(choosable);
    periodText_->setVisible(!choosable);
    if (choosable) {
        std::vector<SegmentedPicker::Segment> segments;
        // Stays at the first segment if the effective period isn't among those offered; if it is
        // the second of three, this becomes 1.
        int selected = 0;
        for (std::size_t i = 0; i < result.offered.size(); ++i) {
            segments.push_back({shortTitle(result.offered[i]), title(result.offered[i])});
            if (result.offered[i] == result.effective) {
                selected = static_cast<int>(i);
            }
        }
        picker_->setSegments(std::move(segments), selected);
    } else {
        periodText_->setText(title(result.effective));
    }

    const bool cards = result.showsCards();
    rangeCard_->setVisible(cards);
    grid_->setVisible(cards);
    emptyCard_->setVisible(!cards);
    if (cards) {
        const auto note = StatisticsText::consensusNote(store_.targetRange(), unit, context.locale);
        consensus_->setText(note.value_or(QString()));
        consensus_->setVisible(note.has_value());
        // The bar is given the standard range, while the note above gets the store's own target
        // range. The two must not be swapped.
        static_cast<TimeInRangeView*>(bar_)->setBar(corla::TimeInRangeBar(
            result.statistics, corla::TargetRange::standard, unit, corla::TimeInRangeBar::Style::full));
        grid_->setTiles(StatisticsText::tiles(result, unit, context.locale, context.timeZone), columns_);
    } else {
        emptyHeadline_->setText(StatisticsText::emptyHeadline(result));
        emptyMessage_->setText(StatisticsText::emptyMessage(result));
        // Gives the card one name made of both texts, so it must be set after them.
        corla::setAccessibleNameIfChanged(emptyCard_, corla::SpokenText::join({emptyHeadline_->text(), emptyMessage_->text()}));
    }
}

} // namespace FeatureDashboard

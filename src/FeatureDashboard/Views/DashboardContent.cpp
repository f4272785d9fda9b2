/*
 * Builds the dashboard's scrolling page once, then feeds it from the store and rearranges it when
 * its shape changes. update() keeps its inputs, so a theme change or a resize across the wide
 * limit can render again without the caller. render() fills the hero first, then the other
 * sections, and calls arrange() last. That order matters: arrange() uses the banners unchecked,
 * uses the chart unchecked when there is a reading, and decides on the footer from the hero's
 * model.
 */
#include "FeatureDashboard/Views/DashboardContent.h"

#include "CorlaDesign/Rendering/ViewHost.h"
#include "CorlaDesign/Widgets/ChromeStyle.h"
#include "FeatureDashboard/Model/HeroModel.h"
#include "FeatureDashboard/Model/DashboardNotice.h"
#include "FeatureDashboard/Views/ChartSection.h"
#include "FeatureDashboard/Views/DashboardBanners.h"
#include "FeatureDashboard/Views/HeroSection.h"
#include "FeatureDashboard/Views/Parts.h"
#include "FeatureDashboard/Views/SensorFooter.h"
#include "FeatureDashboard/Views/StatisticsSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace FeatureDashboard {

// Makes only the frame, hero, footer and disclaimer. The banners, chart and statistics stay null
// until render() first needs them, and nothing stands in the column's layout before the first
// arrange().
DashboardContent::DashboardContent(corla::widgets::Theme& theme, CorlaEngine::GlucoseStore& store,
                                   DashboardActions actions, std::function<void()> refresh,
                                   std::function<void(StatisticsWindow)> setStatisticsWindow,
                                   std::optional<corla::Date> chartHighlight, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , store_(store)
    , actions_(std::move(actions))
    , refresh_(std::move(refresh))
    , setStatisticsWindow_(std::move(setStatisticsWindow))
    , chartHighlight_(chartHighlight)
{
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    corla::widgets::styleScrollBars(*scroll_);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    // The viewport is watched, not this widget, because its width is the one that isWideWidth()
    // and columnWidth() measure.
    scroll_->viewport()->installEventFilter(this);
    // The scroll area is no stop of its own: Tab goes from section to section, and the area
    // scrolls to show the one that takes the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Read by name, as "Dashboard, vertical scroll bar", not as a bare scroll bar.
    scroll_->verticalScrollBar()->setAccessibleName(QStringLiteral("Dashboard"));
    page_ = new QWidget;
    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setContentsMargins(0, 0, 0, 0);
    pageLayout_->setSpacing(0);
    column_ = new QWidget;
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setSpacing(24);
    // The page already has its layout, which QScrollArea needs before setWidget(); the scroll area
    // owns the page from here on.
    scroll_->setWidget(page_);
    // The window's colour shows through.
    page_->setAutoFillBackground(false);
    // The column takes the width up to its maximum, centred.
    columnRow_ = new QWidget(page_);
    auto* row = new QHBoxLayout(columnRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The large stretch gives the column nearly all the width until it meets its maximum; the rest
    // is then shared by the two sides. In 1600 points a column capped at 1360 leaves 120 on each
    // side.
    row->addWidget(column_, 1000);
    row->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    hero_ = new corla::ViewHost<HeroSection>(HeroSection{}, column_);
    // The hero's own width hint is ignored and its minimum is 1, so a long line in it cannot push
    // the column wider than the viewport. Its height is fixed by render().
    hero_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    hero_->setMinimumWidth(1);
    // The reading is the first Tab stop, so a screen reader's user reaches it at once.
    hero_->setFocusPolicy(Qt::TabFocus);
    footer_ = new SensorFooter(theme_, column_);
    disclaimer_ = new Disclaimer(theme_, column_);
    connect(&theme_, &corla::widgets::Theme::changed, this, &DashboardContent::render);
}

// The widgets belong to Qt's parent tree under this one and are deleted with it.
DashboardContent::~DashboardContent() = default;

bool DashboardContent::hasReading() const
{
    return store_.latest().has_value();
}

// Answers for the model last given to the hero, so within a render it holds only after setView().
bool DashboardContent::showsFooter() const
{
    // The warm-up gauge stands in for the sensor card.
    return store_.patient().has_value() && !hero_->view().model.isWarmingUp();
}

// A viewport of 1200 gives 1200 - 64 = 1136; one of 900 is narrow, so it is cut to 880 and gives
// 832.
int DashboardContent::columnWidth() const
{
    const int padding = isWide_ ? wideHorizontalPadding : narrowHorizontalPadding;
    return std::min(scroll_->viewport()->width(), isWide_ ? wideMaximumWidth : narrowMaximumWidth) - 2 * padding;
}

void DashboardContent::update(const Inputs& inputs)
{
    inputs_ = inputs;
    render();
}

// Going from 999 to 1000 points renders anew, going from 1000 to 1200 does not. The event is only
// observed: the base class's result lets the viewport handle it too.
bool DashboardContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        const bool wide = isWideWidth(scroll_->viewport()->width());
        if (wide != isWide_) {
            isWide_ = wide;
            render();
        } else if (!hasReading()) {
            // arrange() sets this height only for a new arrangement, so a plain resize has to keep
            // it in step here.
            page_->setMinimumHeight(scroll_->viewport()->height());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardContent::render()
{
    corla::RenderContext context = theme_.context();
    context.now = inputs_.now;
    const HeroModel model = HeroModel::make(store_, inputs_.state, inputs_.now, context.locale, context.timeZone);
    hero_->setContext(context);
    hero_->setView(HeroSection{model, inputs_.now});
    // Measured after the new view is set and rounded up, so a fractional height such as 210.4
    // becomes 211 and is not cut off.
    hero_->setFixedHeight(static_cast<int>(std::ceil(hero_->view().sizeThatFits(context).height())));

    const double offset = store_.serverClockOffset().value_or(0);
    std::optional<corla::SensorInfo> sensor;
    if (store_.patient()) {
        sensor = store_.patient()->sensor;
    }
    footer_->update(sensor, inputs_.now, offset);

    const std::vector<DashboardNotice> notices = DashboardNotice::notices(store_, inputs_.state, inputs_.now);
    if (banners_ == nullptr) {
        banners_ = new DashboardBanners(theme_, actions_, refresh_, column_);
        banners_->setMaximumWidth(bannersMaximumWidth);
    }
    banners_->update(notices, inputs_.now, inputs_.isRetrying);
    hasNotices_ = !notices.empty();

    // Chart and statistics are made at the first reading. If the readings go away they are kept
    // but no longer updated, and arrange() hides them.
    if (hasReading()) {
        const double plot = isWide_ ? widePlotHeight : narrowPlotHeight;
        if (chart_ == nullptr) {
            // A new chart gets the current values here and needs no update(); the highlight is
            // passed at this one point only.
            chart_ = new ChartSection(theme_, store_, store_.settings(), inputs_.now, plot, isWide_, chartHighlight_, column_);
        } else {
            chart_->update(inputs_.now, plot, isWide_);
        }
        if (statistics_ == nullptr) {
            statistics_ = new StatisticsSection(theme_, store_, setStatisticsWindow_, column_);
        }
        statistics_->update(inputs_.now, inputs_.statisticsWindow, isWide_ ? 2 : 3);
    }
    arrange();
}

// The holder has no parent until the caller puts it in a layout. It is noted in holders_ so that
// the next arrangement can remove it.
QWidget* DashboardContent::centred(QWidget* section)
{
    // The section takes the width up to its maximum, centred.
    auto* holder = new QWidget;
    holders_.emplace_back(holder);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(section, 1000);
    row->addStretch(1);
    return holder;
}

// Margins and maximum width are set on each call; the rest runs only when one of the four facts in
// Arrangement differs. arranged_ starts empty, so the first call goes all the way through.
void DashboardContent::arrange()
{
    const Arrangement next{isWide_, hasReading(), hasNotices_, showsFooter()};
    const int padding = isWide_ ? wideHorizontalPadding : narrowHorizontalPadding;
    columnLayout_->setContentsMargins(padding, 8, padding, 24);
    column_->setMaximumWidth(isWide_ ? wideMaximumWidth : narrowMaximumWidth);
    if (arranged_ == next) {
        return;
    }
    arranged_ = next;

    // Take everything out; the sections stay, the holders of the last arrangement go.
    while (QLayoutItem* item = columnLayout_->takeAt(0)) {
        // Deletes the layout's item, not the widget in it, which stays a child of its parent.
        delete item;
    }
    while (QLayoutItem* item = pageLayout_->takeAt(0)) {
        delete item;
    }
    for (const QPointer<QWidget>& holder : holders_) {
        if (holder) {
            // Sections inside it move on before it goes.
            for (QWidget* section : {static_cast<QWidget*>(chart_), static_cast<QWidget*>(statistics_),
                                     static_cast<QWidget*>(footer_),
                                     static_cast<QWidget*>(banners_)}) {
                // Asks for an ancestor, not the direct parent: in the wide row the chart sits one
                // level deeper, in the left column. A section left inside would be deleted with
                // the holder.
                if (section != nullptr && section->parentWidget() != nullptr && holder->isAncestorOf(section)) {
                    section->setParent(column_);
                }
            }
            // Deletion waits for the event loop, as arrange() can run in the middle of a resize
            // event.
            holder->deleteLater();
        }
    }
    holders_.clear();
    // setParent() hides a widget, so visibility has to be set after the sections have moved.
    footer_->setVisible(next.hasFooter);
    if (chart_ != nullptr) {
        chart_->setVisible(next.hasReading);
    }
    if (statistics_ != nullptr) {
        statistics_->setVisible(next.hasReading);
    }
    // Alone on the page the sensor card is capped and centred; next to a reading it fills its
    // place.
    footer_->setMaximumWidth(next.hasReading ? QWIDGETSIZE_MAX : footerMaximumWidth);

    columnLayout_->addWidget(hero_);
    banners_->setVisible(next.hasNotices);
    if (next.hasNotices) {
        columnLayout_->addWidget(centred(banners_));
    }
    if (next.hasReading && next.wide) {
        auto* row = new QWidget;
        holders_.emplace_back(row);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(24);
        auto* left = new QWidget;
        auto* leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(24);
        leftLayout->addWidget(chart_, 1);
        if (next.hasFooter) {
            leftLayout->addWidget(footer_);
        }
        // The left side takes what the statistics leave: with the column at 1360, 1360 - 64 - 480
        // - 24 = 792 points.
        rowLayout->addWidget(left, 1);
        if (statistics_ != nullptr) {
            statistics_->setFixedWidth(statisticsWidth);
            rowLayout->addWidget(statistics_, 0, Qt::AlignTop);
        }
        columnLayout_->addWidget(row);
    } else if (next.hasReading) {
        columnLayout_->addWidget(chart_);
        if (statistics_ != nullptr) {
            // Undoes the fixed width of the wide row, which set both the minimum and the maximum.
            statistics_->setMinimumWidth(0);
            statistics_->setMaximumWidth(QWIDGETSIZE_MAX);
            columnLayout_->addWidget(statistics_);
        }
        if (next.hasFooter) {
            columnLayout_->addWidget(footer_);
        }
    } else if (next.hasFooter) {
        columnLayout_->addWidget(centred(footer_));
    }
    columnLayout_->addWidget(disclaimer_);

    // Without a reading the sections stand vertically centred in the window.
    if (!next.hasReading) {
        pageLayout_->addStretch(1);
    }
    pageLayout_->addWidget(columnRow_);
    // With a reading this is the only stretch and holds the column at the top; without one it
    // balances the stretch above.
    pageLayout_->addStretch(1);
    page_->setMinimumHeight(next.hasReading ? 0 : scroll_->viewport()->height());
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace FeatureDashboard

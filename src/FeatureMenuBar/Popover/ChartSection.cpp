/*
 * Puts a header line and a span picker above a compact glucose chart and fills them from the store
 * and the model. A full update fetches the readings, hands the chart a fresh description and ends
 * with the header. Picking a span or pointing at a reading only writes to the model; the owner
 * then calls back to have the section redrawn. The header looks for the pointed-at reading among
 * those fetched last, so it depends on an earlier update.
 */
#include "FeatureMenuBar/Popover/ChartSection.h"

#include "CorlaEngine/GlucoseStore.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace FeatureMenuBar {

namespace {
constexpr int sectionSpacing = 8;
}

ChartSection::ChartSection(const CorlaEngine::GlucoseStore& store, PopoverModel& model, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , model_(model)
    , header_(new corla::ViewHost<ChartHeaderLine>(ChartHeaderLine{}, this))
    , picker_(new SpanPicker(this))
    , chart_(new corla::GlucoseChartHost(corla::GlucoseChart{}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(sectionSpacing);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setFixedHeight(static_cast<int>(ChartHeaderLine::height));
    line->addWidget(header_, 1);
    line->addWidget(picker_, 0, Qt::AlignVCenter);
    column->addLayout(line);
    chart_->setFixedHeight(chartHeight);
    column->addWidget(chart_);
    // The model clears the pointed-at reading itself when the span changes.
    picker_->onPick = [this](CorlaEngine::ChartSpan span) { model_.setSpan(span); };
}

void ChartSection::update(corla::Date now, bool latestIsCurrent, const corla::RenderContext& context)
{
    // Kept because updateHeader() also runs alone, after a selection change, when no context is
    // handed in.
    context_ = context;
    const CorlaEngine::ChartSpan span = model_.span();
    // Readings are stamped on the service's clock: the chart ends at its "now", and the chart
    // itself turns their dates back into ours with the context's offset.
    const auto found = store_.readings(CorlaEngine::duration(span) + leadIn, now + context.serviceClockOffset);
    readings_.assign(found.begin(), found.end());

    corla::GlucoseChart chart;
    chart.readings = readings_;
    chart.targetRange = store_.targetRange();
    chart.unit = store_.unit();
    // The bare span, without the lead-in: for a duration of 10800, readings are fetched over 11700
    // but the chart's window stays 10800, so the extra ones lie before its left edge.
    chart.window = CorlaEngine::duration(span);
    chart.style = corla::GlucoseChart::Style::compact;
    chart.now = now;
    chart.callout = corla::GlucoseChart::CalloutPlacement::hidden;
    chart.latestIsCurrent = latestIsCurrent;
    // The closures handed to the chart hold plain pointers, so the store and the model must
    // outlive the chart widget.
    const CorlaEngine::GlucoseStore* store = &store_;
    chart.status = [store](double mgdL) { return store->status(mgdL); };
    PopoverModel* model = &model_;
    chart.selection = corla::GlucoseChart::SelectionBinding{[model] { return model->chartSelection(); },
                                                            [model](std::optional<corla::Date> date) {
                                                                model->setChartSelection(date);
                                                            }};
    chart_->setContext(context);
    chart_->setChart(std::move(chart));
    picker_->setContext(context);
    picker_->setSpan(span);
    updateHeader();
}

void ChartSection::updateHeader()
{
    ChartHeaderLine line;
    line.title = PopoverTexts::chartTitle(model_.span());
    // The date must equal a fetched reading's own stamp exactly, with no clock offset applied. A
    // selection that matches none, say after the readings changed, leaves the title and the picker
    // in place.
    if (const auto selected = model_.chartSelection()) {
        const auto match = std::find_if(readings_.begin(), readings_.end(),
                                        [&](const corla::GlucoseReading& r) { return r.date == *selected; });
        if (match != readings_.end()) {
            line.scrubbed = ChartHeaderLine::Scrubbed{*match, store_.status(match->mgdL), store_.unit()};
        }
    }
    // The picker gives way to the pointed-at reading.
    picker_->setVisible(!line.scrubbed);
    header_->setContext(context_);
    header_->setView(line);
}

} // namespace FeatureMenuBar

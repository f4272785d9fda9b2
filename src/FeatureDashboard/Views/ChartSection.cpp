/*
 * Draws the glucose chart card and keeps its summary row in step with the chart. Whatever changes
 * (the span setting, the theme, the selection, the moment shown) ends in render(), which reads the
 * settings and the store afresh and pushes new values into the picker, the summary and the chart.
 * The picker writes only the setting, and the chart reads and writes the selection through this
 * widget, so neither holds a second copy of that state here. The summary views measure and paint
 * themselves with the same fonts and gaps, which have to be changed together.
 */
#include "FeatureDashboard/Views/ChartSection.h"

#include "CorlaDesign/Chart/Views/GlucoseChartHost.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "FeatureDashboard/Views/SectionHeader.h"
#include "FeatureDashboard/Views/SegmentedPicker.h"
#include "CorlaDesign/Widgets/Widgets.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

using corla::AccessibleText;
using corla::CorlaFont;
using corla::GlucoseReading;
using corla::RenderContext;
using corla::TextStyle;
namespace GlucoseText = corla::GlucoseText;

namespace {

QString unitSymbol(corla::GlucoseUnit unit)
{
    return unit == corla::GlucoseUnit::mmolL ? QStringLiteral("mmol/L") : QStringLiteral("mg/dL");
}

// The limits are compared in mg/dL whichever unit is shown. A value exactly on a limit is still
// written as a number.
QString endValue(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    if (mgdL < GlucoseText::sensorFloor) {
        return QStringLiteral("LO");
    }
    if (mgdL > GlucoseText::sensorCeiling) {
        return QStringLiteral("HI");
    }
    return QString::fromStdString(corla::format(unit, mgdL, corla::numberSymbols(locale)));
}

CorlaFont rangeFont()
{
    CorlaFont f = corla::font(TextStyle::title3, corla::FontWeight::bold).withMonospacedDigits();
    f.design = corla::FontDesign::rounded;
    return f;
}
const CorlaFont& unitFont()
{
    static const CorlaFont f = corla::font(TextStyle::caption, corla::FontWeight::semibold);
    return f;
}
const CorlaFont& captionFont()
{
    static const CorlaFont f = corla::font(TextStyle::caption);
    return f;
}
// Rounded up, so that lines stacked by this height do not cut into each other.
double lineHeight(const CorlaFont& f)
{
    return std::ceil(corla::TextLine::ascent(f) + corla::TextLine::descent(f));
}

// Needs at least one reading: for an empty vector both iterators are the end and must not be
// dereferenced. The callers test for that first.
std::pair<double, double> extremes(const std::vector<GlucoseReading>& readings)
{
    const auto [low, high] = std::minmax_element(readings.begin(), readings.end(),
                                                 [](const GlucoseReading& a, const GlucoseReading& b) {
                                                     return a.mgdL < b.mgdL;
                                                 });
    return {low->mgdL, high->mgdL};
}

} // namespace

// --- RangeSummary ---

QString RangeSummary::rangeText(const QLocale& locale) const
{
    if (readings.empty()) {
        return QStringLiteral("\u2014");
    }
    const auto [low, high] = extremes(readings);
    const QString lowText = endValue(low, unit, locale);
    const QString highText = endValue(high, unit, locale);
    // The texts are compared, not the values: two different readings below the sensor's floor give
    // a single "LO" and not "LO–LO".
    return lowText == highText ? lowText : lowText + QStringLiteral("\u2013") + highText;
}

QString RangeSummary::caption() const
{
    if (readings.empty()) {
        return QStringLiteral("No readings in this span");
    }
    return readings.size() == 1 ? QStringLiteral("The only reading so far") : QStringLiteral("Lowest to highest");
}

QSizeF RangeSummary::sizeThatFits(const RenderContext& context) const
{
    double first = corla::TextLine::width(rangeText(context.locale), rangeFont());
    // The gap of 4 and the unit count only with readings, exactly when paint() draws them.
    if (!readings.empty()) {
        first += 4 + corla::TextLine::width(unitSymbol(unit), unitFont());
    }
    const double width = std::max(first, corla::TextLine::width(caption(), captionFont()));
    return {std::ceil(width), lineHeight(rangeFont()) + 1 + lineHeight(captionFont())};
}

void RangeSummary::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QString range = rangeText(context.locale);
    const CorlaFont big = rangeFont();
    // Taken from the large font's ascent, so that the smaller unit text can stand on the same
    // line.
    const double baseline = rect.top() + corla::TextLine::ascent(big);
    painter.save();
    painter.setPen(corla::foregroundColor(readings.empty() ? corla::ForegroundStyle::secondary
                                                           : corla::ForegroundStyle::primary,
                                          context));
    corla::TextLine::draw(painter, QPointF(rect.left(), baseline), range, big);
    if (!readings.empty()) {
        // On the range's baseline.
        painter.setPen(corla::foregroundColor(corla::ForegroundStyle::secondary, context));
        corla::TextLine::draw(painter, QPointF(rect.left() + corla::TextLine::width(range, big) + 4, baseline),
                              unitSymbol(unit), unitFont());
    }
    painter.restore();
    // The caption starts one unit below the range line, the same gap that sizeThatFits() adds
    // between the two heights.
    corla::drawTextLine(painter, QRectF(rect.left(), rect.top() + lineHeight(big) + 1, rect.width(), lineHeight(captionFont())),
                        caption(), captionFont(), corla::foregroundColor(corla::ForegroundStyle::secondary, context));
}

AccessibleText RangeSummary::accessibility(const RenderContext& context) const
{
    if (readings.empty()) {
        return {QStringLiteral("Range"), QStringLiteral("No readings in this span")};
    }
    if (readings.size() == 1) {
        return {QStringLiteral("Range"),
                QStringLiteral("One reading, ") + GlucoseText::spokenValue(readings.front().mgdL, unit, context.locale)};
    }
    const auto [low, high] = extremes(readings);
    return {QStringLiteral("Range"), QStringLiteral("From ") + GlucoseText::spokenValue(low, unit, context.locale)
                                         + QStringLiteral(" to ") + GlucoseText::spokenValue(high, unit, context.locale)};
}

// --- ChartSummaryRow ---

QString ChartSummaryRow::targetText(const QLocale& locale) const
{
    return QStringLiteral("Target ") + GlucoseText::band(corla::RangeStatus::inRange, targetRange, unit, locale)
        + QLatin1Char(' ') + unitSymbol(unit);
}

namespace {
const CorlaFont& targetFont()
{
    static const CorlaFont f = corla::font(TextStyle::caption).withMonospacedDigits();
    return f;
}
// Calls whichever view the row holds. Every alternative of the variant must offer sizeThatFits(),
// paint() and accessibility(), or the visits in this row do not compile.
QSizeF summarySize(const ChartSummaryRow& row, const RenderContext& context)
{
    return std::visit([&](const auto& view) { return view.sizeThatFits(context); }, row.summary);
}
} // namespace

QSizeF ChartSummaryRow::sizeThatFits(const RenderContext& context) const
{
    const QSizeF left = summarySize(*this, context);
    const double width = left.width() + 12 + corla::TextLine::width(targetText(context.locale), targetFont());
    // The minimum keeps the row at 40 while a selection swaps one view for the other, as long as
    // neither view is taller. The 2 is the target line's top offset in paint().
    return {std::ceil(width), std::max({minimumHeight, left.height(), 2 + lineHeight(targetFont())})};
}

void ChartSummaryRow::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF left = summarySize(*this, context);
    // The summary gets only its own size, while the target line gets the full row width and is
    // aligned right, so it ends at the row's edge however wide the summary is.
    std::visit([&](const auto& view) { view.paint(painter, QRectF(rect.topLeft(), left), context); }, summary);
    corla::drawTextLine(painter, QRectF(rect.left(), rect.top() + 2, rect.width(), lineHeight(targetFont())),
                        targetText(context.locale), targetFont(),
                        corla::foregroundColor(corla::ForegroundStyle::secondary, context), Qt::AlignRight);
}

AccessibleText ChartSummaryRow::accessibility(const RenderContext& context) const
{
    return std::visit([&](const auto& view) { return view.accessibility(context); }, summary);
}

// --- ChartSection ---

ChartSection::ChartSection(corla::widgets::Theme& theme, CorlaEngine::GlucoseStore& store,
                           CorlaEngine::AppSettings& settings, corla::Date now, double plotHeight, bool fillsHeight,
                           std::optional<corla::Date> initialSelection, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , store_(store)
    , settings_(settings)
    , now_(now)
    , plotHeight_(plotHeight)
    , fillsHeight_(fillsHeight)
    , selection_(initialSelection)
{
    picker_ = new SegmentedPicker(theme, QStringLiteral("Chart span"));
    picker_->setToolTip(QStringLiteral("Hours shown (Ctrl+1 to Ctrl+4)"));
    // Only the setting is written here; its change signal then clears the selection and renders,
    // the same path a change from elsewhere takes. The index is a place in allChartSpans, the
    // order in which render() builds the segments, and at() throws for one outside it.
    connect(picker_, &SegmentedPicker::picked, this, [this](int index) {
        settings_.setChartSpan(CorlaEngine::allChartSpans.at(static_cast<std::size_t>(index)));
    });
    header_ = new DashboardSectionHeader(theme, QString(), picker_);

    auto* card = new corla::widgets::CardFrame(theme, corla::Corla::Radius::card);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(12);
    summary_ = new corla::ViewHost<ChartSummaryRow>(ChartSummaryRow{RangeSummary{}, store.targetRange(), store.unit()});
    // With the width ignored and a minimum of 1, long texts do not keep the card from getting
    // narrower. The fixed height is set in render().
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    summary_->setMinimumWidth(1);
    corla::GlucoseChart chart;
    chart.style = corla::GlucoseChart::Style::full;
    chart.callout = corla::GlucoseChart::CalloutPlacement::hidden;
    chart.latestIsCurrent = true;
    // The chart asks for the selection and reports it through these functions, so selection_ stays
    // the one place that holds it and a change made on the chart also updates the summary.
    chart.selection = corla::GlucoseChart::SelectionBinding{
        [this] { return selection_; },
        [this](std::optional<corla::Date> date) { setSelection(date); },
    };
    chart_ = new corla::GlucoseChartHost(chart);
    chart_->setMinimumWidth(1);
    inside->addWidget(summary_);
    inside->addWidget(chart_, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(header_);
    column->addWidget(card, 1);

    // Resets the field directly and not through setSelection(), which returns early when nothing
    // is selected and would then leave the new span undrawn.
    connect(&settings_, &CorlaEngine::AppSettings::chartSpanChanged, this, [this] {
        selection_.reset();
        render();
    });
    connect(&theme_, &corla::widgets::Theme::changed, this, &ChartSection::render);
    // The header was made with an empty title and the picker without segments; this first pass
    // fills them.
    render();
}

ChartSection::~ChartSection() = default;

void ChartSection::update(corla::Date now, double plotHeight, bool fillsHeight)
{
    now_ = now;
    plotHeight_ = plotHeight;
    fillsHeight_ = fillsHeight;
    // Renders even when the arguments are the same as before, because the store's readings may
    // have changed and this class connects to no signal of the store.
    render();
}

void ChartSection::setSelection(std::optional<corla::Date> date)
{
    // A chart that reports the same date again causes no further render.
    if (selection_ == date) {
        return;
    }
    selection_ = date;
    render();
}

// Moves the shown moment onto the service clock, on which the readings are dated. With an offset
// of 30 s, a now_ of 1,000 ends the span at 1,030; an unknown offset counts as 0.
corla::Date ChartSection::end() const
{
    return now_ + store_.serverClockOffset().value_or(0);
}

std::vector<GlucoseReading> ChartSection::chartReadings() const
{
    const double window = CorlaEngine::duration(settings_.chartSpan());
    // A span of 10,800 s asks for 12,000 s, the lead-in included.
    const auto readings = store_.readings(window + leadIn, end());
    return {readings.begin(), readings.end()};
}

std::vector<GlucoseReading> ChartSection::spanReadings() const
{
    return spanOf(chartReadings());
}

// Takes the readings already fetched, so that render() asks the store once for both chart and
// summary. Leaving out the lead-in matters: an extreme value from before the span would otherwise
// show up in the range, and could be selected.
std::vector<GlucoseReading> ChartSection::spanOf(const std::vector<GlucoseReading>& chartReadings) const
{
    const double start = end() - CorlaEngine::duration(settings_.chartSpan());
    std::vector<GlucoseReading> span;
    for (const GlucoseReading& r : chartReadings) {
        // A reading exactly at the start belongs to the span.
        if (r.date >= start) {
            span.push_back(r);
        }
    }
    return span;
}

std::optional<GlucoseReading> ChartSection::nearest(const std::vector<GlucoseReading>& readings,
                                                    std::optional<corla::Date> selection)
{
    if (!selection) {
        return std::nullopt;
    }
    const GlucoseReading* best = nullptr;
    for (const GlucoseReading& r : readings) {
        // The strict comparison lets the first of two equally near readings win: with readings at
        // 0 and 300 and a selection at 150, the one at 0 is taken. The readings need no order.
        if (best == nullptr || std::abs(r.date - *selection) < std::abs(best->date - *selection)) {
            best = &r;
        }
    }
    // The reach is inclusive: a reading 600 s away still counts, one 601 s away does not. An empty
    // list leaves no best reading and ends here too.
    if (best == nullptr || std::abs(best->date - *selection) > selectionReach) {
        return std::nullopt;
    }
    return *best;
}

std::optional<GlucoseReading> ChartSection::selectedReading() const
{
    return nearest(spanReadings(), selection_);
}

QString ChartSection::title() const
{
    return QStringLiteral("Last %1 Hours").arg(CorlaEngine::hours(settings_.chartSpan()));
}

const ChartSummaryRow& ChartSection::summaryRow() const
{
    return summary_->view();
}

// Rebuilds everything shown from the current settings, store and theme. The summary and the chart
// get the same context, readings and target range in one pass, so they cannot disagree.
void ChartSection::render()
{
    const CorlaEngine::ChartSpan span = settings_.chartSpan();
    header_->setTitle(title());
    std::vector<SegmentedPicker::Segment> segments;
    int chosen = 0;
    for (std::size_t i = 0; i < CorlaEngine::allChartSpans.size(); ++i) {
        const CorlaEngine::ChartSpan s = CorlaEngine::allChartSpans[i];
        segments.push_back({QString::fromStdString(CorlaEngine::shortTitle(s)),
                            QStringLiteral("Last ") + QString::fromStdString(CorlaEngine::title(s))});
        if (s == span) {
            chosen = static_cast<int>(i);
        }
    }
    picker_->setSegments(std::move(segments), chosen);

    // A copy of the theme's context, given this section's moment and the clock offset; the theme's
    // own context stays as it is.
    RenderContext context = theme_.context();
    context.now = now_;
    context.serviceClockOffset = store_.serverClockOffset().value_or(0);

    std::vector<GlucoseReading> readings = chartReadings();
    // Must come before the readings are moved into the chart below.
    const auto inSpan = spanOf(readings);
    ChartSummaryRow row{RangeSummary{inSpan, store_.unit()}, store_.targetRange(), store_.unit()};
    // Without a span reading in reach the row keeps the range. The selected date itself is kept,
    // so it can find a reading again at a later render.
    if (const auto selected = nearest(inSpan, selection_)) {
        row.summary = corla::GlucoseChartReadingLabel{*selected, store_.targetRange(), store_.unit(), std::nullopt};
    }
    summary_->setContext(context);
    summary_->setView(row);
    // Measured again at each pass, since a selected reading's label may need another height than
    // the range.
    summary_->setFixedHeight(static_cast<int>(std::ceil(row.sizeThatFits(context).height())));

    // Starts from the chart the host already has, so that the style, the hidden callout and the
    // selection binding set in the constructor are carried over.
    corla::GlucoseChart chart = chart_->chart();
    chart.readings = std::move(readings);
    chart.targetRange = store_.targetRange();
    chart.unit = store_.unit();
    chart.window = CorlaEngine::duration(span);
    // Passed without the clock offset, which travels in the context instead; end() is the shifted
    // form used for fetching readings.
    chart.now = now_;
    chart_->setContext(context);
    chart_->setChart(std::move(chart));
    chart_->setMinimumHeight(static_cast<int>(plotHeight_));
    // Equal minimum and maximum fix the plot's height. When the section fills the height, only the
    // minimum remains and the layout can stretch the chart.
    chart_->setMaximumHeight(fillsHeight_ ? QWIDGETSIZE_MAX : static_cast<int>(plotHeight_));
}

} // namespace FeatureDashboard

/*
 * Builds the form for the glucose unit, the chart span and opening at login. User choices are
 * written straight to AppSettings; what is displayed comes from refreshGlucose, refreshChartSpan
 * and refreshStartup, which read the store and its settings, and which run once at the end of
 * construction and again on changes. The pickers work by position, so entries and choice arrays
 * must keep the same order. Opening at login can fail or need approval, so its real state is read
 * back after each attempt and asked for again when the pane is shown.
 */
#include "FeatureSettings/Panes/GeneralPane.h"

#include "FeatureSettings/Panes/GeneralPaneText.h"
#include "FeatureSettings/Previews/GlanceUpdates.h"

#include <QShowEvent>

#include <algorithm>
#include <array>

namespace FeatureSettings {

using CorlaEngine::AppSettings;
using CorlaEngine::LoginItemStatus;

namespace {

// The position here is the position in the unit picker. refreshGlucose writes the labels to 0, 1
// and 2 by number, so a change of order or length must be made there too.
constexpr std::array<corla::GlucoseUnitPreference, 3> unitChoices{
    corla::GlucoseUnitPreference::automatic, corla::GlucoseUnitPreference::mgdL, corla::GlucoseUnitPreference::mmolL};

// One segment per span in the order of allChartSpans, which lets the pane turn a segment index
// back into a span.
std::vector<SegmentedPicker::Segment> spanSegments()
{
    std::vector<SegmentedPicker::Segment> segments;
    for (CorlaEngine::ChartSpan span : CorlaEngine::allChartSpans) {
        segments.push_back({QString::fromStdString(CorlaEngine::shortTitle(span)),
                            QString::fromStdString(CorlaEngine::title(span))});
    }
    return segments;
}

// Used for the first view and for every later update, so the sample keeps the same size and style.
corla::GlucoseReadout readoutFor(const CorlaEngine::GlanceReading& reading)
{
    return corla::GlucoseReadout(reading.mgdL, reading.trend, reading.unit, corla::GlucoseValueSize::compact,
                                 reading.freshness, reading.status, corla::GlucoseValueStyle::neutral, true);
}

} // namespace

GeneralPane::GeneralPane(const SettingsPaneContext& context, QWidget* parent)
    : SettingsForm(context.theme, parent)
    , store_(context.store)
    , unitPicker_(new PickerBox(context.theme))
    , sample_(new corla::ViewHost<corla::GlucoseReadout>(readoutFor(CorlaEngine::GlanceReading::make(context.store))))
    , sampleLabel_(new TextLabel(context.theme, QString(), corla::TextStyle::body))
    , range_(new TextLabel(context.theme, QString(), corla::TextStyle::body))
    , chartSpan_(new SegmentedPicker(context.theme, spanSegments()))
    , login_(new FormSwitch(context.theme))
    , approval_(new InlineNotice(context.theme, "person.badge.clock", QStringLiteral("Waiting for your approval"),
                                 QStringLiteral("Your desktop’s startup settings have switched Quarnel Brenlowe off. "
                                                "Turn it on there, or switch “Open at login” off and on again here, "
                                                "so it can open when you log in.")))
    , error_(new InlineNotice(context.theme, "exclamationmark.triangle",
                              QStringLiteral("The login item wasn’t changed"), QString()))
{
    Theme& theme = context.theme;
    AppSettings& settings = context.settings();

    // Glucose.
    FormSection* glucose = addSection(QStringLiteral("Glucose"));
    unitPicker_->setAccessibleName(QStringLiteral("Units"));
    // Only creates the three entries; refreshGlucose labels them, since the automatic label
    // depends on the store's patient. setItemText needs entries that already exist.
    for (std::size_t i = 0; i < unitChoices.size(); ++i) {
        unitPicker_->addItem(QString());
    }
    // The captured reference refers to the settings object itself, so it remains usable after the
    // constructor returns, for as long as the settings live.
    connect(unitPicker_, &QComboBox::activated, this, [&settings](int index) {
        if (index >= 0 && index < static_cast<int>(unitChoices.size())) {
            settings.setUnitPreference(unitChoices[static_cast<std::size_t>(index)]);
        }
    });
    glucose->addRow(new LabelledRow(theme, QStringLiteral("Units"), unitPicker_));
    sample_->setContext(theme.context());
    sampleRow_ = new LabelledRow(theme, sampleLabel_, sample_);
    glucose->addRow(sampleRow_);
    // Digits of equal width keep the text from shifting when the limits change.
    range_->setFont(Theme::font(corla::font(corla::TextStyle::body).withMonospacedDigits(true)));
    glucose->addRow(new LabelledRow(theme, QStringLiteral("Target range"), range_));
    glucose->setFooterText(
        QStringLiteral("Every value, limit and alert uses this unit. Automatic follows the unit set in LibreLinkUp."));

    // Chart span.
    FormSection* chart = addSection();
    chartSpan_->setAccessibleName(QStringLiteral("Chart shows"));
    connect(chartSpan_, &SegmentedPicker::activated, this, [&settings](int index) {
        if (index >= 0 && index < static_cast<int>(CorlaEngine::allChartSpans.size())) {
            settings.setChartSpan(CorlaEngine::allChartSpans[static_cast<std::size_t>(index)]);
        }
    });
    chart->addRow(new LabelledRow(theme, QStringLiteral("Chart shows"), chartSpan_));
    chart->setFooterText(QStringLiteral("How much history the dashboard chart covers when it opens."));

    // Startup.
    FormSection* startup = addSection(QStringLiteral("Startup"));
    login_->setAccessibleName(QStringLiteral("Open at login"));
    connect(login_, &QAbstractButton::clicked, this, [this, &settings](bool on) {
        settings.setLaunchesAtLogin(on);
        // The switch ends on what the login item really is, also when the change failed.
        refreshStartup();
    });
    startup->addRow(new LabelledRow(theme, QStringLiteral("Open at login"), login_));
    startup->addRow(approval_);
    startup->addRow(error_);
    startupFooter_ = startup->setFooterText(QString());

    // sample_ is the receiver, so the connection ends with it and the lambda cannot run on a
    // deleted widget.
    connect(&theme, &Theme::changed, sample_, [this, &theme] { sample_->setContext(theme.context()); });
    onGlanceChange(store_, this, [this] { refreshGlucose(); });
    connect(&settings, &AppSettings::chartSpanChanged, this, &GeneralPane::refreshChartSpan);
    // Status and error are separate signals and either may come alone, so both lead to the same
    // refresh. The braced list requires both signals to have the same type.
    for (auto signal : {&AppSettings::launchAtLoginStatusChanged, &AppSettings::launchAtLoginErrorChanged}) {
        connect(&settings, signal, this, &GeneralPane::refreshStartup);
    }
    // The labels, the selections and the visibility of the two notices are not set until these
    // first calls.
    refreshGlucose();
    refreshChartSpan();
    refreshStartup();
}

void GeneralPane::showEvent(QShowEvent* event)
{
    SettingsForm::showEvent(event);
    // The user may have changed the login item in the desktop's own settings meanwhile.
    store_.settings().refreshLaunchAtLogin();
}

// Updates the unit labels, the selected unit, the sample and the range together, so that they all
// reflect the same state of the store.
void GeneralPane::refreshGlucose()
{
    const AppSettings& settings = store_.settings();
    unitPicker_->setItemText(0, GeneralPaneText::automaticUnitLabel(store_.patient()));
    unitPicker_->setItemText(1, QString::fromUtf8(corla::symbol(corla::GlucoseUnit::mgdL)));
    unitPicker_->setItemText(2, QString::fromUtf8(corla::symbol(corla::GlucoseUnit::mmolL)));
    // The automatic option's label grows once the account's unit is known.
    unitPicker_->updateGeometry();
    // With mmolL stored the loop selects entry 2. setCurrentIndex does not send activated, so the
    // preference is not written back.
    for (std::size_t i = 0; i < unitChoices.size(); ++i) {
        if (unitChoices[i] == settings.unitPreference()) {
            unitPicker_->setCurrentIndex(static_cast<int>(i));
        }
    }
    // Label and sample are made from this one reading, so they cannot describe different values.
    const CorlaEngine::GlanceReading reading = CorlaEngine::GlanceReading::make(store_);
    sampleLabel_->setText(GeneralPaneText::sampleLabel(reading));
    sample_->setView(readoutFor(reading));
    range_->setText(GeneralPaneText::rangeText(store_.targetRange(), store_.unit(), theme().context().locale));
}

void GeneralPane::refreshChartSpan()
{
    const auto& spans = CorlaEngine::allChartSpans;
    const auto it = std::find(spans.begin(), spans.end(), store_.settings().chartSpan());
    // The distance from the start is the segment index: the third span gives 2. A span that is not
    // in the list gives -1 instead of a position past the end.
    chartSpan_->setCurrentIndex(it == spans.end() ? -1 : static_cast<int>(it - spans.begin()));
}

// Shows the outcome rather than the request: the switch, both notices and the footer are set from
// what the settings report now.
void GeneralPane::refreshStartup()
{
    const AppSettings& settings = store_.settings();
    const LoginItemStatus status = settings.launchAtLoginStatus();
    {
        // The braces limit the blocker to setChecked, so the switch sends its signals normally
        // again afterwards.
        const QSignalBlocker quiet(login_);
        login_->setChecked(settings.launchesAtLogin());
    }
    login_->setEnabled(status != LoginItemStatus::unavailable);
    approval_->setVisible(status == LoginItemStatus::requiresApproval);
    const std::optional<QString>& error = settings.launchAtLoginError();
    // setContent takes icon, title and detail together, so the first two are repeated from the
    // constructor. Without an error the old detail stays in the notice, which is hidden below.
    if (error) {
        error_->setContent("exclamationmark.triangle", QStringLiteral("The login item wasn’t changed"), *error);
    }
    error_->setVisible(error.has_value());
    startupFooter_->setText(GeneralPaneText::startupFooter(status));
}

} // namespace FeatureSettings

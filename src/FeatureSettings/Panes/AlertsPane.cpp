/*
 * Builds the form for the glucose, rate, connection and sensor alerts and keeps it in step with
 * the stored alert configuration. build() creates the rows once and gives them getters that read
 * the settings and setters that write through edit(). Settings, store, permission and theme
 * signals lead to refresh(), which sets texts, limits, units and visibility again from the current
 * state, so the rows must exist before it first runs. Turning urgent low off takes a detour:
 * setUrgentLow() opens a question, and answerConfirmation() writes the change if the user agrees.
 * Glucose limits are kept in mg/dL whatever unit is displayed, and intervals in seconds.
 */
#include "FeatureSettings/Panes/AlertsPane.h"

#include "FeatureSettings/Components/ConfirmationBox.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace FeatureSettings {

using CorlaEngine::AlertConfiguration;
using CorlaEngine::GlucoseAlertKind;
using Format = RuleEditorMath::IntervalFormat;

// Seconds, from 300 (5 minutes) to 14400 (4 hours). The leading nullopt is the choice of no repeat
// interval, so this list suits only settings whose repeatInterval may be absent.
const AlertsPane::Options AlertsPane::repeatOptions{std::nullopt, 300, 600, 900, 1800, 3600, 7200, 14400};
// Has no nullopt entry, unlike repeatOptions, because the urgent low setter in build() never
// stores an absent interval.
const AlertsPane::Options AlertsPane::urgentLowRepeatOptions{300, 600, 900, 1200, 1800};
// Seconds: 10 to 30 minutes in steps of 5.
const AlertsPane::Options AlertsPane::lookAheadOptions{600, 900, 1200, 1500, 1800};
const AlertsPane::Options AlertsPane::signalLossDelayOptions{600, 900, 1200, 1800, 2700, 3600};
// Seconds before the sensor's end: 1, 3, 6, 12, 24 and 48 hours.
const AlertsPane::Options AlertsPane::sensorNoticeOptions{3600, 10800, 21600, 43200, 86400, 172800};

namespace {

// Both subtitles belong to the urgent low toggle; refresh() swaps them as the alert goes on or
// off.
const QString urgentLowOnSubtitle = QStringLiteral("Glucose at or below the urgent low limit");
const QString urgentLowOffSubtitle = QStringLiteral("Off. Not recommended.");
// Steps for the limit rows when the display is in mg/dL: fine for the lows, coarser for the high
// limit.
constexpr double lowStepMgdL = 1;
constexpr double highStepMgdL = 5;
// One step for lows and highs alike when the display is in mmol/L. It counts in the displayed
// unit, so 0.1 here is a change of about 1.8 mg/dL.
constexpr double mmolStep = 0.1;
// Where the configuration gives a limit no range of its own.
constexpr CorlaEngine::ClosedRange fallbackBounds{40, 400};

/// A binding to a number of seconds seen as an optional one: reading never gives none,
/// and writing none is ignored.
Binding<std::optional<double>> neverAbsent(std::function<double()> get, std::function<void(double)> set)
{
    // Both functions are captured by value, so the binding stays usable after the arguments of
    // this call are gone.
    return {[get] { return std::optional<double>(get()); },
            [set](std::optional<double> value) {
                // The fields behind these bindings are plain doubles with no way to store "none",
                // so an absent value leaves the old number in place.
                if (value) {
                    set(*value);
                }
            }};
}

} // namespace

// The context is read during construction and not kept; the pane holds on to the theme, store and
// settings it refers to, which must outlive it. The notification object is the exception: it is
// checked for null before each use.
AlertsPane::AlertsPane(const SettingsPaneContext& context, QWidget* parent)
    : SettingsForm(context.theme, parent), theme_(context.theme), store_(context.store),
      settings_(context.settings()), notifications_(&context.notifications)
{
    // Must come before the connections and the first refresh(), which dereference the rows without
    // a check.
    build();
    // Closes the loop with edit(): a row writes the settings, and this signal brings the new
    // values back to the rows, including changes made outside this pane.
    connect(&settings_, &CorlaEngine::AppSettings::alertsChanged, this, &AlertsPane::refresh);
    connect(&settings_, &CorlaEngine::AppSettings::unitPreferenceChanged, this, &AlertsPane::refresh);
    connect(&settings_, &CorlaEngine::AppSettings::isDemoModeEnabledChanged, this, &AlertsPane::refresh);
    connect(&store_, &CorlaEngine::GlucoseStore::patientChanged, this, &AlertsPane::refresh);
    connect(&context.notifications, &NotificationPermission::statusChanged, this, &AlertsPane::refresh);
    // formattedLimit() takes the locale from the theme's context, so texts that contain a limit
    // have to be made again when the theme changes.
    connect(&theme_, &Theme::changed, this, &AlertsPane::refresh);
    // Completes what build() leaves open: the permission notice's texts, the subtitle of "Urgent
    // low soon", the steps for mmol/L and which rows are visible.
    refresh();
}

AlertsPane::~AlertsPane()
{
    // Removes a question that is still open, while the members its button handlers use still
    // exist. With no question open the pointer is null and delete does nothing.
    delete confirmation_.data();
}

// Changes one part of the configuration by copying the whole, applying the change to the copy and
// storing it back. Starting from the current settings keeps the other fields: a change that sets
// low.threshold to 75 leaves the high limit and the repeat intervals as they were. The callback
// runs before this returns.
void AlertsPane::edit(const std::function<void(AlertConfiguration&)>& change)
{
    AlertConfiguration next = settings_.alerts();
    change(next);
    settings_.setAlerts(next);
}

// Takes mg/dL, whatever the display uses; the store's unit and the theme's locale decide how the
// limit reads.
QString AlertsPane::formattedLimit(double mgdL) const
{
    return RuleEditorMath::formattedLimit(mgdL, store_.unit(), theme_.context().locale);
}

// The range a limit row may offer, in mg/dL. A kind without a range in the configuration gets 40
// to 400.
CorlaEngine::ClosedRange AlertsPane::boundsFor(GlucoseAlertKind kind) const
{
    return settings_.alerts().thresholdBounds(kind).value_or(fallbackBounds);
}

// Runs once, from the constructor. The limits and units passed to the rows here are starting
// values that refresh() replaces, so a rule that depends on the current state belongs there.
void AlertsPane::build()
{
    Theme& theme = theme_;
    CorlaEngine::AppSettings& s = settings_;
    // The deduced return type is a value, so each call gives a copy of the configuration at that
    // moment. Capturing s by reference refers to the settings object itself, not to the local
    // name, which keeps the bindings valid after build() returns.
    const auto alerts = [&s] { return s.alerts(); };

    // Notices.
    noticeSection_ = addSection();
    // Created without a title, because refreshNotices() names it after the action that fits the
    // permission status.
    permissionButton_ = new ChromeButton(theme, QString(), ChromeButton::Kind::bordered);
    auto* accessory = new QWidget;
    auto* accessoryRow = new QHBoxLayout(accessory);
    accessoryRow->setContentsMargins(0, 4, 0, 0);
    accessoryRow->addWidget(permissionButton_);
    accessoryRow->addStretch(1);
    permissionNotice_ = new InlineNotice(theme, "bell.badge", QString(), QString(), accessory);
    permissionNotice_->setContentsMargins(0, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom());
    connect(permissionButton_, &QAbstractButton::clicked, this, [this] {
        if (!notifications_) {
            return;
        }
        // The status is read at the click, not taken from the last refresh. An undecided
        // permission is asked for; any other status leads to the desktop's settings.
        if (notifications_->status() == NotificationPermission::Status::notDetermined) {
            // Not tied to the pane: the answer is stored even when the window has closed.
            auto task = notifications_->requestAuthorization();
            (void)task;
        } else {
            notifications_->openSystemSettings();
        }
    });
    noticeSection_->addRow(permissionNotice_);
    demoNotice_ = new InlineNotice(theme, "testtube.2", QStringLiteral("Demo data is on"),
                                   QStringLiteral("Demo readings never raise alerts. These settings apply again as soon "
                                                  "as you turn demo data off."));
    demoNotice_->setContentsMargins(0, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom());
    noticeSection_->addRow(demoNotice_);

    const auto glucoseTint = [](corla::RangeStatus status) { return SettingsIcon::Tint::forGlucose(status); };
    const SettingsIcon::Tint neutral = SettingsIcon::Tint::neutral();

    // Lows.
    lows_ = addSection(QStringLiteral("Lows"));
    // The one toggle whose setter does not write straight away: switching it off has to pass the
    // question in setUrgentLow().
    rows_.urgentLow = new RuleToggle(theme, QStringLiteral("Urgent low"), urgentLowOnSubtitle,
                                     "exclamationmark.triangle.fill", glucoseTint(corla::RangeStatus::urgentLow),
                                     {[alerts] { return alerts().urgentLow.isEnabled; },
                                      [this](bool on) { setUrgentLow(on); }});
    // This limit serves two alerts: urgent low compares glucose with it, and "Urgent low soon"
    // names it as the value the trend would reach.
    rows_.urgentLowLimit = new ThresholdRow(
        theme, QStringLiteral("Alert at or below"),
        {[alerts] { return alerts().urgentLow.threshold; },
         [this](double v) { edit([v](AlertConfiguration& c) { c.urgentLow.threshold = v; }); }},
        boundsFor(GlucoseAlertKind::urgentLow), store_.unit(), lowStepMgdL);
    // Should the picker hand over no interval, the setter stores 300 seconds, so the urgent low
    // alert keeps repeating every 5 minutes.
    rows_.urgentLowRepeat = new IntervalPicker(
        theme, QStringLiteral("Repeat"),
        {[alerts] { return alerts().urgentLow.repeatInterval; },
         [this](std::optional<double> v) {
             // Urgent low always repeats.
             edit([v](AlertConfiguration& c) { c.urgentLow.repeatInterval = v.value_or(300); });
         }},
        urgentLowRepeatOptions, Format::repeating);
    // The subtitle starts empty because it quotes the urgent low limit, which refresh() formats in
    // the current unit.
    rows_.urgentLowSoon = new RuleToggle(
        theme, QStringLiteral("Urgent low soon"), QString(), "clock.badge.exclamationmark",
        glucoseTint(corla::RangeStatus::urgentLow),
        {[alerts] { return alerts().urgentLowSoon.isEnabled; },
         [this](bool on) { edit([on](AlertConfiguration& c) { c.urgentLowSoon.isEnabled = on; }); }});
    // The horizon is a plain number of seconds while the picker works with optional ones;
    // neverAbsent() bridges the two.
    rows_.lookAhead = new IntervalPicker(
        theme, QStringLiteral("Look ahead"),
        neverAbsent([alerts] { return alerts().urgentLowSoon.horizon; },
                    [this](double v) { edit([v](AlertConfiguration& c) { c.urgentLowSoon.horizon = v; }); }),
        lookAheadOptions, Format::duration);
    rows_.urgentLowSoonRepeat = new IntervalPicker(
        theme, QStringLiteral("Repeat"),
        {[alerts] { return alerts().urgentLowSoon.repeatInterval; },
         [this](std::optional<double> v) { edit([v](AlertConfiguration& c) { c.urgentLowSoon.repeatInterval = v; }); }},
        repeatOptions, Format::repeating);
    rows_.low = new RuleToggle(theme, QStringLiteral("Low"), QStringLiteral("Glucose below the low limit"),
                               "circle.bottomhalf.filled", glucoseTint(corla::RangeStatus::low),
                               {[alerts] { return alerts().low.isEnabled; },
                                [this](bool on) { edit([on](AlertConfiguration& c) { c.low.isEnabled = on; }); }});
    rows_.lowLimit = new ThresholdRow(
        theme, QStringLiteral("Alert below"),
        {[alerts] { return alerts().low.threshold; },
         [this](double v) { edit([v](AlertConfiguration& c) { c.low.threshold = v; }); }},
        boundsFor(GlucoseAlertKind::low), store_.unit(), lowStepMgdL);
    rows_.lowRepeat = new IntervalPicker(
        theme, QStringLiteral("Repeat"),
        {[alerts] { return alerts().low.repeatInterval; },
         [this](std::optional<double> v) { edit([v](AlertConfiguration& c) { c.low.repeatInterval = v; }); }},
        repeatOptions, Format::repeating);
    // Each toggle is followed by the rows that refine it, which refresh() hides while the toggle
    // is off.
    for (QWidget* row : std::initializer_list<QWidget*>{rows_.urgentLow, rows_.urgentLowLimit, rows_.urgentLowRepeat,
                                                        rows_.urgentLowSoon, rows_.lookAhead,
                                                        rows_.urgentLowSoonRepeat, rows_.low, rows_.lowLimit,
                                                        rows_.lowRepeat}) {
        lows_->addRow(row);
    }
    // The footer holds both an explanation and a warning; refresh() shows one or the other,
    // depending on whether urgent low is on.
    auto* lowsFooter = new QWidget;
    auto* footerColumn = new QVBoxLayout(lowsFooter);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    lowsFooterText_ = new TextLabel(theme,
                                    QStringLiteral("Urgent low repeats until glucose rises above its limit, and can be "
                                                   "snoozed for 30 minutes at most. To keep alerts coming during Do Not "
                                                   "Disturb, let Quarnel Brenlowe’s notifications through in the "
                                                   "desktop’s notification settings."),
                                    corla::TextStyle::footnote, Ink::secondary);
    lowsFooterText_->setWordWrap(true);
    footerColumn->addWidget(lowsFooterText_);
    lowsWarning_ = new QWidget;
    auto* warningRow = new QHBoxLayout(lowsWarning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    // Aligned to the top so that the symbol stays beside the first line when the warning wraps.
    warningRow->addWidget(new SymbolView(theme, "exclamationmark.triangle.fill", 12, QSizeF(14, 16), Ink::primary), 0,
                          Qt::AlignTop);
    const QString warning =
        QStringLiteral("Urgent low alerts are off. Quarnel Brenlowe won’t alert you to dangerously low glucose.");
    auto* warningText = new TextLabel(theme, warning, corla::TextStyle::footnote, Ink::primary);
    warningText->setWordWrap(true);
    warningRow->addWidget(warningText, 1);
    // Puts the full sentence on the container, so assistive technology can announce the symbol and
    // text as one warning.
    lowsWarning_->setAccessibleName(warning);
    footerColumn->addWidget(lowsWarning_);
    lows_->setFooter(lowsFooter);

    // Highs.
    FormSection* highs = addSection(QStringLiteral("Highs"));
    rows_.high = new RuleToggle(theme, QStringLiteral("High"), QStringLiteral("Glucose above the high limit"),
                                "circle.tophalf.filled", glucoseTint(corla::RangeStatus::high),
                                {[alerts] { return alerts().high.isEnabled; },
                                 [this](bool on) { edit([on](AlertConfiguration& c) { c.high.isEnabled = on; }); }});
    // The same pattern as the low limits, but with a starting step of 5 mg/dL instead of 1.
    rows_.highLimit = new ThresholdRow(
        theme, QStringLiteral("Alert above"),
        {[alerts] { return alerts().high.threshold; },
         [this](double v) { edit([v](AlertConfiguration& c) { c.high.threshold = v; }); }},
        boundsFor(GlucoseAlertKind::high), store_.unit(), highStepMgdL);
    rows_.highRepeat = new IntervalPicker(
        theme, QStringLiteral("Repeat"),
        {[alerts] { return alerts().high.repeatInterval; },
         [this](std::optional<double> v) { edit([v](AlertConfiguration& c) { c.high.repeatInterval = v; }); }},
        repeatOptions, Format::repeating);
    highs->addRow(rows_.high);
    highs->addRow(rows_.highLimit);
    highs->addRow(rows_.highRepeat);
    highs->setFooterText(QStringLiteral("Readings past your low and high alert limits are also shown as low or high "
                                        "throughout Quarnel Brenlowe."));

    // Rate of change.
    FormSection* rates = addSection(QStringLiteral("Rate of Change"));
    rows_.fallingFast = new RuleToggle(
        theme, QStringLiteral("Falling fast"), QStringLiteral("Glucose dropping quickly"), "arrow.down", neutral,
        {[alerts] { return alerts().fallingFast.isEnabled; },
         [this](bool on) { edit([on](AlertConfiguration& c) { c.fallingFast.isEnabled = on; }); }});
    // Unlike the limit rows, the rate pickers get no range or step; refresh() only has to pass
    // them the unit.
    rows_.fallingRate = new RatePicker(
        theme,
        {[alerts] { return alerts().fallingFast.threshold; },
         [this](double v) { edit([v](AlertConfiguration& c) { c.fallingFast.threshold = v; }); }},
        store_.unit());
    rows_.fallingRepeat = new IntervalPicker(
        theme, QStringLiteral("Repeat"),
        {[alerts] { return alerts().fallingFast.repeatInterval; },
         [this](std::optional<double> v) { edit([v](AlertConfiguration& c) { c.fallingFast.repeatInterval = v; }); }},
        repeatOptions, Format::repeating);
    rows_.risingFast = new RuleToggle(
        theme, QStringLiteral("Rising fast"), QStringLiteral("Glucose climbing quickly"), "arrow.up", neutral,
        {[alerts] { return alerts().risingFast.isEnabled; },
         [this](bool on) { edit([on](AlertConfiguration& c) { c.risingFast.isEnabled = on; }); }});
    rows_.risingRate = new RatePicker(
        theme,
        {[alerts] { return alerts().risingFast.threshold; },
         [this](double v) { edit([v](AlertConfiguration& c) { c.risingFast.threshold = v; }); }},
        store_.unit());
    rows_.risingRepeat = new IntervalPicker(
        theme, QStringLiteral("Repeat"),
        {[alerts] { return alerts().risingFast.repeatInterval; },
         [this](std::optional<double> v) { edit([v](AlertConfiguration& c) { c.risingFast.repeatInterval = v; }); }},
        repeatOptions, Format::repeating);
    for (QWidget* row : std::initializer_list<QWidget*>{rows_.fallingFast, rows_.fallingRate, rows_.fallingRepeat,
                                                        rows_.risingFast, rows_.risingRate, rows_.risingRepeat}) {
        rates->addRow(row);
    }

    // Connection and sensor.
    FormSection* connection = addSection(QStringLiteral("Connection and Sensor"));
    rows_.signalLoss = new RuleToggle(
        theme, QStringLiteral("Signal loss"), QStringLiteral("No new reading for a while"),
        "antenna.radiowaves.left.and.right.slash", neutral,
        {[alerts] { return alerts().signalLoss.isEnabled; },
         [this](bool on) { edit([on](AlertConfiguration& c) { c.signalLoss.isEnabled = on; }); }});
    rows_.signalLossDelay = new IntervalPicker(
        theme, QStringLiteral("Alert after"),
        neverAbsent([alerts] { return alerts().signalLoss.delay; },
                    [this](double v) { edit([v](AlertConfiguration& c) { c.signalLoss.delay = v; }); }),
        signalLossDelayOptions, Format::duration);
    rows_.sensorEnding = new RuleToggle(
        theme, QStringLiteral("Sensor ending"), QStringLiteral("Before the sensor needs replacing"),
        "sensor.tag.radiowaves.forward.fill", neutral,
        {[alerts] { return alerts().sensorEnding.isEnabled; },
         [this](bool on) { edit([on](AlertConfiguration& c) { c.sensorEnding.isEnabled = on; }); }});
    // Edits how long before the sensor's end the first notice comes; Format::before words the
    // choices to match.
    rows_.sensorNotice = new IntervalPicker(
        theme, QStringLiteral("First notice"),
        neverAbsent([alerts] { return alerts().sensorEnding.leadTime; },
                    [this](double v) { edit([v](AlertConfiguration& c) { c.sensorEnding.leadTime = v; }); }),
        sensorNoticeOptions, Format::before);
    for (QWidget* row : std::initializer_list<QWidget*>{rows_.signalLoss, rows_.signalLossDelay, rows_.sensorEnding,
                                                        rows_.sensorNotice}) {
        connection->addRow(row);
    }
    connection->setFooterText(QStringLiteral(
        "Signal loss alerts whatever stops the readings: the sensor, the phone or LibreLinkUp. After the first sensor "
        "notice, reminders come 6 hours, 2 hours and 30 minutes before the end, and once when it ends."));
}

// Sets the permission and demo notices and hides their section when neither applies. Two statuses
// bring up the permission notice: not yet decided and denied.
void AlertsPane::refreshNotices()
{
    using Status = NotificationPermission::Status;
    // If the notification object is gone, the status counts as unknown, which matches neither
    // branch below and hides the permission notice.
    const Status status = notifications_ ? notifications_->status() : Status::unknown;
    const bool demo = settings_.isDemoModeEnabled();
    if (status == Status::notDetermined) {
        permissionNotice_->setContent("bell.badge", QStringLiteral("Allow notifications"),
                                      QStringLiteral("Alerts arrive as notifications. The desktop asks for your "
                                                     "permission once."));
        permissionButton_->setTitle(QStringLiteral("Allow Notifications…"));
        // Needed after a denied status, whose branch may have hidden the button when the desktop's
        // settings could not be opened.
        permissionButton_->show();
    } else if (status == Status::denied) {
        permissionNotice_->setContent("bell.slash", QStringLiteral("Notifications are off for Quarnel Brenlowe"),
                                      QStringLiteral("None of these alerts can reach you until you allow Quarnel "
                                                     "Brenlowe’s notifications in the desktop’s settings."));
        permissionButton_->setTitle(QStringLiteral("Open Notification Settings…"));
        // Where the settings cannot be opened from here, the notice still explains the problem but
        // offers no button.
        permissionButton_->setVisible(notifications_ && notifications_->canOpenSystemSettings());
    }
    permissionNotice_->setVisible(status == Status::notDetermined || status == Status::denied);
    demoNotice_->setVisible(demo);
    // Uses isHidden() because isVisible() is also false while a parent is hidden. With
    // isVisible(), a refresh on a tab not on screen would hide the section although the notice is
    // wanted, and once hidden, the section would keep it that way.
    noticeSection_->setVisible(!permissionNotice_->isHidden() || demo);
    noticeSection_->card()->update();
}

// Brings the whole form in line with the settings, store and permission. It writes no settings and
// can run at any time after build(), as often as needed. Hidden rows are updated too, so they are
// right when their toggle brings them back.
void AlertsPane::refresh()
{
    const AlertConfiguration& c = settings_.alerts();
    const corla::GlucoseUnit unit = store_.unit();
    const bool mmol = unit == corla::GlucoseUnit::mmolL;
    refreshNotices();

    rows_.urgentLow->refresh();
    rows_.urgentLow->setSubtitle(c.urgentLow.isEnabled ? urgentLowOnSubtitle : urgentLowOffSubtitle);
    // The limit stays reachable while either alert that uses it is on. With urgent low off and
    // "Urgent low soon" on, the row remains but is titled "Urgent low limit", since "Alert at or
    // below" would promise an alert that is off.
    rows_.urgentLowLimit->setVisible(c.urgentLow.isEnabled || c.urgentLowSoon.isEnabled);
    rows_.urgentLowLimit->configure(c.urgentLow.isEnabled ? QStringLiteral("Alert at or below")
                                                          : QStringLiteral("Urgent low limit"),
                                    boundsFor(GlucoseAlertKind::urgentLow), unit, mmol ? mmolStep : lowStepMgdL);
    rows_.urgentLowRepeat->setVisible(c.urgentLow.isEnabled);
    rows_.urgentLowRepeat->refresh();
    rows_.urgentLowSoon->refresh();
    // Follows the limit: moving the urgent low threshold also changes this sentence.
    rows_.urgentLowSoon->setSubtitle(QStringLiteral("When the trend would reach ")
                                     + formattedLimit(c.urgentLow.threshold) + QStringLiteral(" soon"));
    rows_.lookAhead->setVisible(c.urgentLowSoon.isEnabled);
    rows_.lookAhead->refresh();
    rows_.urgentLowSoonRepeat->setVisible(c.urgentLowSoon.isEnabled);
    rows_.urgentLowSoonRepeat->refresh();
    rows_.low->refresh();
    rows_.lowLimit->setVisible(c.low.isEnabled);
    rows_.lowLimit->configure(QStringLiteral("Alert below"), boundsFor(GlucoseAlertKind::low), unit,
                              mmol ? mmolStep : lowStepMgdL);
    rows_.lowRepeat->setVisible(c.low.isEnabled);
    rows_.lowRepeat->refresh();
    // These two conditions are opposites, so the footer shows exactly one of its texts.
    lowsFooterText_->setVisible(c.urgentLow.isEnabled);
    lowsWarning_->setVisible(!c.urgentLow.isEnabled);

    rows_.high->refresh();
    rows_.highLimit->setVisible(c.high.isEnabled);
    // In mg/dL the high limit moves by 5, in mmol/L by 0.1, the same step as the lows.
    rows_.highLimit->configure(QStringLiteral("Alert above"), boundsFor(GlucoseAlertKind::high), unit,
                               mmol ? mmolStep : highStepMgdL);
    rows_.highRepeat->setVisible(c.high.isEnabled);
    rows_.highRepeat->refresh();

    rows_.fallingFast->refresh();
    rows_.fallingRate->setVisible(c.fallingFast.isEnabled);
    // The unit can change while the pane is open, so it is passed on with each refresh instead of
    // just at construction.
    rows_.fallingRate->setUnit(unit);
    rows_.fallingRepeat->setVisible(c.fallingFast.isEnabled);
    rows_.fallingRepeat->refresh();
    rows_.risingFast->refresh();
    rows_.risingRate->setVisible(c.risingFast.isEnabled);
    rows_.risingRate->setUnit(unit);
    rows_.risingRepeat->setVisible(c.risingFast.isEnabled);
    rows_.risingRepeat->refresh();

    rows_.signalLoss->refresh();
    rows_.signalLossDelay->setVisible(c.signalLoss.isEnabled);
    rows_.signalLossDelay->refresh();
    rows_.sensorEnding->refresh();
    rows_.sensorNotice->setVisible(c.sensorEnding.isEnabled);
    rows_.sensorNotice->refresh();

    // An open question quotes the limit as well, so its text has to follow a change of unit,
    // locale or threshold.
    if (confirmation_) {
        confirmation_->setInformativeText(confirmationMessage());
    }
    // Rows may have appeared or gone, so the cards are painted again. update() merely schedules
    // the painting, and repeated calls are merged.
    for (FormSection* section : sections()) {
        section->card()->update();
    }
}

void AlertsPane::showEvent(QShowEvent* event)
{
    SettingsForm::showEvent(event);
    // Each time the tab is shown the notices follow the desktop's current answer.
    if (notifications_) {
        // The permission can be changed outside the application. A changed answer arrives later
        // through statusChanged, which runs refresh(); nothing here waits for the task.
        auto task = notifications_->refresh();
        (void)task;
    }
}

// Shared by setUrgentLow() and refresh(), so that a new question and one already open read the
// same.
QString AlertsPane::confirmationMessage() const
{
    return QStringLiteral("Quarnel Brenlowe would no longer alert you when glucose is at or below ")
           + formattedLimit(settings_.alerts().urgentLow.threshold)
           + QStringLiteral(". This is the alert that matters most; CGM makers keep it on at all times.");
}

// Turning on takes effect at once. Turning off only opens the question, and the stored setting
// stays on until answerConfirmation() gets a yes.
void AlertsPane::setUrgentLow(bool on)
{
    if (on) {
        edit([](AlertConfiguration& c) { c.urgentLow.isEnabled = true; });
        return;
    }
    // Nothing to ask when the alert is already off, and a question that is still open must be
    // answered first, so a second attempt does not stack another box.
    if (!settings_.alerts().urgentLow.isEnabled || confirmation_) {
        return;
    }
    const ConfirmationBox question =
        ConfirmationBox::make(theme_, this, QMessageBox::Warning, QStringLiteral("Turn off urgent low alerts?"),
                              confirmationMessage(), QStringLiteral("Keep On"), QStringLiteral("Turn Off"));
    QMessageBox* box = question.box;
    // The outcome is taken from the buttons, as no result is waited for here; both end in
    // answerConfirmation().
    connect(question.cancel, &QAbstractButton::clicked, this, [this] { answerConfirmation(false); });
    connect(question.confirm, &QAbstractButton::clicked, this, [this] { answerConfirmation(true); });
    // Recorded before the box opens, so the check above and the text update in refresh() know
    // about it from the start.
    confirmation_ = box;
    // Returns immediately instead of running a nested event loop, so signals keep reaching the
    // pane while the question is shown.
    box->open();
}

// Closes the question first and then applies the answer. Without a box it skips the closing and
// still applies the answer.
void AlertsPane::answerConfirmation(bool turnOff)
{
    if (QMessageBox* box = confirmation_.data()) {
        // Cleared before the edit below, so that a refresh it triggers no longer touches the box
        // and a later attempt can ask again.
        confirmation_ = nullptr;
        box->hide();
        // This runs inside a click handler of the box's own button, so the box must outlive the
        // call; the event loop deletes it afterwards.
        box->deleteLater();
    }
    if (turnOff) {
        edit([](AlertConfiguration& c) { c.urgentLow.isEnabled = false; });
    }
    // After "Keep On" no setting has changed and no signal follows, yet the toggle may already
    // look off. Reading the settings again puts it back to on.
    refresh();
}

} // namespace FeatureSettings

/*
 * Builds two groups of settings rows and keeps them in step with the settings, the store and the
 * account. In the first, refresh picks an id with selectedID, finds the person with
 * followedPatient, then shows a name or a picker with the target range, or hides the section. In
 * the second, a switch and a scenario picker write to the settings and call onChange_. User
 * actions arrive through choose, setDemo and chooseScenario, while change signals lead back to
 * refresh, so the widgets show stored values rather than the click itself.
 */
#include "FeatureSettings/Panes/FollowingSection.h"

#include "CorlaDesign/Foundation/GlucoseText.h"

#include <QHBoxLayout>

namespace FeatureSettings {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// --- FollowingSection ---

FollowingSection::FollowingSection(SettingsForm& form, const SettingsPaneContext& context, QObject* parent)
    : QObject(parent), theme_(context.theme), store_(context.store), account_(&context.account),
      section_(form.addSection(QStringLiteral("Following"))),
      name_(new TextLabel(context.theme, QString(), corla::TextStyle::body, Ink::secondary)),
      picker_(new PickerBox(context.theme)),
      range_(new TextLabel(context.theme, QString(), corla::TextStyle::body, Ink::secondary))
{
    // Plain text, so that a display name with characters that look like markup is shown as
    // written.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameRow_ = new LabelledRow(theme_, QStringLiteral("Showing readings for"), name_);
    // The row names the picker.
    pickerRow_ = new LabelledRow(theme_, QStringLiteral("Show readings for"), picker_);
    // Both person rows stay in the section; refresh shows exactly one of them, depending on how
    // many people there are.
    section_->addRow(nameRow_);
    section_->addRow(pickerRow_);
    section_->addRow(new LabelledRow(theme_, QStringLiteral("Target range"), range_));
    footer_ = section_->setFooterText(QString());
    // QComboBox sends activated only for a user's choice, so setCurrentIndex in refresh cannot
    // call choose.
    connect(picker_, &QComboBox::activated, this, &FollowingSection::choose);
    connect(&context.account, &AccountService::patientsChanged, this, &FollowingSection::refresh);
    connect(&context.account, &AccountService::emailChanged, this, &FollowingSection::refresh);
    connect(&store_, &CorlaEngine::GlucoseStore::patientChanged, this, &FollowingSection::refresh);
    connect(&store_.settings(), &CorlaEngine::AppSettings::selectedPatientIDChanged, this, &FollowingSection::refresh);
    connect(&store_.settings(), &CorlaEngine::AppSettings::unitPreferenceChanged, this, &FollowingSection::refresh);
    // The range text is formatted with the theme's locale, so a theme change has to render it
    // again.
    connect(&theme_, &Theme::changed, this, &FollowingSection::refresh);
    refresh();
}

// Falls through the three sources in order. A stored selection is returned without being looked
// up, so it may name someone who is not in the list: with "c" stored, store person "a" and people
// "a" and "b", the result is "c"; with nothing stored it is "a".
std::optional<std::string> FollowingSection::selectedID(const CorlaEngine::AppSettings& settings,
                                                        const std::optional<corla::Patient>& storePerson,
                                                        const std::vector<corla::Patient>& people)
{
    if (settings.selectedPatientID()) {
        return settings.selectedPatientID();
    }
    if (storePerson) {
        return storePerson->id;
    }
    if (!people.empty()) {
        return people.front().id;
    }
    return std::nullopt;
}

// Turns the id from selectedID into a person. The list is searched first, so its entry is
// preferred to the store's copy of the same person. An id that neither source holds gives null,
// and refresh then hides the section instead of showing somebody else.
std::optional<corla::Patient> FollowingSection::followedPatient(const std::optional<std::string>& id,
                                                                const std::optional<corla::Patient>& storePerson,
                                                                const std::vector<corla::Patient>& people)
{
    if (!id) {
        return std::nullopt;
    }
    for (const corla::Patient& person : people) {
        if (person.id == *id) {
            return person;
        }
    }
    if (storePerson && storePerson->id == *id) {
        return storePerson;
    }
    return std::nullopt;
}

QString FollowingSection::rangeText(const corla::TargetRange& range, corla::GlucoseUnit unit, const QLocale& locale)
{
    const corla::NumberSymbols symbols = corla::numberSymbols(locale);
    return text(corla::format(unit, range.low, symbols)) + QStringLiteral("–")
           + text(corla::format(unit, range.high, symbols)) + QLatin1Char(' ') + text(corla::symbol(unit));
}

// Zero and one share the first text: the list can be empty while the store still names a person.
// With 3 the text begins "3 people share".
QString FollowingSection::footerText(std::size_t people)
{
    if (people < 2) {
        return QStringLiteral("To follow someone else, ask them to invite this account from LibreLink. The target "
                              "range is the one set in LibreLink.");
    }
    return QString::number(people)
           + QStringLiteral(" people share their readings with this account. Quarnel Brenlowe follows one at a time. "
                            "The target range is the one set in LibreLink.");
}

// The flag alone does not make the section visible; refresh also requires a person to show.
void FollowingSection::setAllowed(bool allowed)
{
    allowed_ = allowed;
    refresh();
}

void FollowingSection::refresh()
{
    // account_ is a QPointer and turns null when the account service is destroyed. The list is
    // then empty, and only the store's person can still be found.
    const std::vector<corla::Patient> people = account_ ? account_->patients() : std::vector<corla::Patient>{};
    const std::optional<std::string> id = selectedID(store_.settings(), store_.patient(), people);
    const std::optional<corla::Patient> followed = followedPatient(id, store_.patient(), people);
    // Set before the early return, so a section shown earlier disappears when its person can no
    // longer be found. The hidden widgets keep their old texts until then.
    section_->setVisible(allowed_ && followed.has_value());
    if (!followed) {
        return;
    }
    const bool choice = people.size() >= 2;
    nameRow_->setVisible(!choice);
    pickerRow_->setVisible(choice);
    name_->setText(QString::fromStdString(followed->displayName()));
    if (choice) {
        const QSignalBlocker quiet(picker_);
        // The sizes are compared first because std::equal reads as many elements from shownPeople_
        // as people has; a shorter shownPeople_ would be read past its end.
        const bool same = people.size() == shownPeople_.size()
                          && std::equal(people.begin(), people.end(), shownPeople_.begin(),
                                        [](const auto& a, const auto& b) {
                                            return a.id == b.id && a.displayName() == b.displayName();
                                        });
        // Entries are rebuilt only when an id, a name, the order or the count differs.
        // shownPeople_ is replaced together with them, since choose relies on both having the same
        // positions.
        if (!same) {
            picker_->clear();
            for (const corla::Patient& person : people) {
                picker_->addItem(QString::fromStdString(person.displayName()));
            }
            shownPeople_ = people;
        }
        // Found anew each time, as the selection can change while the list does not. With people
        // "a", "b", "c" and id "b" the index is 1; it stays -1, no entry selected, when the person
        // is known only from the store.
        int index = -1;
        for (std::size_t i = 0; i < people.size(); ++i) {
            if (id && people[i].id == *id) {
                index = static_cast<int>(i);
            }
        }
        picker_->setCurrentIndex(index);
    }
    range_->setText(rangeText(followed->targetRange, store_.unit(), theme_.context().locale));
    footer_->setText(footerText(people.size()));
    section_->card()->update();
}

// Looks the position up in shownPeople_, which the entries were built from, because the account's
// own list may have changed since. With two people shown, 0 and 1 are accepted; -1 and 2 do
// nothing.
void FollowingSection::choose(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= shownPeople_.size()) {
        return;
    }
    // A copy, because storing the selection can trigger refresh, which may replace shownPeople_
    // before selectPatient uses the id.
    const std::string id = shownPeople_[static_cast<std::size_t>(index)].id;
    // The settings first, then the account, which makes the application follow the person.
    store_.settings().setSelectedPatientID(id);
    if (account_) {
        account_->selectPatient(id);
    }
}

// --- DemoModeSection ---

DemoModeSection::DemoModeSection(SettingsForm& form, const SettingsPaneContext& context, QObject* parent)
    : QObject(parent), settings_(context.settings()), onChange_(context.onDemoModeChange),
      section_(form.addSection(QStringLiteral("Demo"))), toggle_(new FormSwitch(context.theme)),
      picker_(new PickerBox(context.theme))
{
    Theme& theme = context.theme;
    const QString title = QStringLiteral("Use demo data");
    auto* row = new LabelledRow(
        theme, new RowLabel(theme, title, QStringLiteral("Generated readings for exploring Quarnel Brenlowe without a sensor.")),
        toggle_);
    toggle_->setAccessibleName(title);
    section_->addRow(row);
    // Entries follow the order of allDemoScenarios; the activated handler and refresh both convert
    // between position and scenario by that order.
    for (const corla::DemoScenario scenario : corla::allDemoScenarios) {
        picker_->addItem(scenarioTitle(scenario));
    }
    scenarioRow_ = new LabelledRow(theme, QStringLiteral("Scenario"), picker_);
    section_->addRow(scenarioRow_);
    section_->setFooterText(QStringLiteral("Demo data never raises alerts and is never saved. While it’s on, Quarnel "
                                           "Brenlowe doesn’t show readings from LibreLinkUp."));
    // clicked carries the new checked state and is not sent by setChecked, so refresh can update
    // the switch without writing to the settings.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) { setDemo(on); });
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < corla::allDemoScenarios.size()) {
            chooseScenario(corla::allDemoScenarios[static_cast<std::size_t>(index)]);
        }
    });
    connect(&settings_, &CorlaEngine::AppSettings::isDemoModeEnabledChanged, this, &DemoModeSection::refresh);
    connect(&settings_, &CorlaEngine::AppSettings::demoScenarioChanged, this, &DemoModeSection::refresh);
    refresh();
}

QString DemoModeSection::scenarioTitle(corla::DemoScenario scenario)
{
    switch (scenario) {
    case corla::DemoScenario::steady: return QStringLiteral("Steady, in range");
    case corla::DemoScenario::risingHigh: return QStringLiteral("Rising high");
    case corla::DemoScenario::fallingLow: return QStringLiteral("Falling low");
    case corla::DemoScenario::urgentLow: return QStringLiteral("Urgent low");
    case corla::DemoScenario::veryHigh: return QStringLiteral("Very high");
    case corla::DemoScenario::stale: return QStringLiteral("Delayed readings");
    case corla::DemoScenario::signalLoss: return QStringLiteral("Signal loss");
    }
    // Reached only by a value outside the listed scenarios. Having no default case lets the
    // compiler warn when a new scenario lacks a title.
    return {};
}

// The setting is stored before onChange_ runs, so the callback already reads the new value. The
// final refresh runs even when nothing was written, which puts the switch back on the stored
// state.
void DemoModeSection::setDemo(bool on)
{
    if (settings_.isDemoModeEnabled() != on) {
        settings_.setDemoModeEnabled(on);
        if (onChange_) {
            onChange_();
        }
    }
    refresh();
}

// The comparison is needed because QComboBox sends activated even when the user picks the entry
// that is already current.
void DemoModeSection::chooseScenario(corla::DemoScenario scenario)
{
    if (settings_.demoScenario() != scenario) {
        settings_.setDemoScenario(scenario);
        if (onChange_) {
            onChange_();
        }
    }
    refresh();
}

void DemoModeSection::refresh()
{
    toggle_->setChecked(settings_.isDemoModeEnabled());
    // The row is only hidden while demo data is off; the stored scenario is kept and still
    // selected below.
    scenarioRow_->setVisible(settings_.isDemoModeEnabled());
    const QSignalBlocker quiet(picker_);
    const auto& all = corla::allDemoScenarios;
    picker_->setCurrentIndex(static_cast<int>(std::find(all.begin(), all.end(), settings_.demoScenario()) - all.begin()));
    section_->card()->update();
}

} // namespace FeatureSettings

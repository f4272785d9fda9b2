/*
 * Holds the application's preferences in memory and mirrors them to a key-value storage.
 * Construction reads the keys and falls back to a default for what it cannot use; from then on
 * getters answer from the fields. A setter updates the field, writes the key and then emits its
 * signal if the value changed, so an observer finds field and storage already up to date. The menu
 * bar and Dock setters call each other to keep one of the two visible. The login item's status and
 * error stand apart: they come from the login item and are not stored.
 */
#include "CorlaEngine/Settings/AppSettings.h"

#include "CorlaEngine/Settings/EphemeralSettingsStorage.h"
#include "CorlaEngine/Settings/InMemoryLoginItem.h"
#include "CorlaEngine/Settings/SystemLoginItem.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace CorlaEngine {

namespace {

// Reading rules: a value of the wrong kind, or one outside the type's raw values, is absent.
template <typename T>
std::optional<T> readAs(const std::optional<SettingsValue>& value)
{
    // The type must match exactly, with no conversion: an integer 1 under a boolean key reads as
    // absent, and the caller's default applies.
    if (value)
        if (const auto* typed = std::get_if<T>(&*value))
            return *typed;
    return std::nullopt;
}

std::optional<bool> readBool(const std::optional<SettingsValue>& value)
{
    return readAs<bool>(value);
}

template <typename E>
std::optional<E> readChoice(const std::optional<SettingsValue>& value)
{
    const auto text = readAs<std::string>(value);
    return text ? fromRawValue<E>(*text) : std::nullopt;
}

SettingsValue text(std::string_view raw)
{
    return SettingsValue(std::string(raw));
}

} // namespace

// `storage` must not be null, as the constructor reads from it right away.
AppSettings::AppSettings(std::shared_ptr<SettingsStorage> storage, std::shared_ptr<LoginItem> loginItem, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), loginItem_(std::move(loginItem))
{
    if (!loginItem_)
        loginItem_ = std::make_shared<SystemLoginItem>();
    launchAtLoginStatus_ = loginItem_->status();

    // What is read below goes straight into the fields; the setters would write every key back.
    const auto read = [this](Key key) { return storage_->object(keyName(key)); };

    if (const auto raw = readAs<std::string>(read(Key::unitPreference)))
        unitPreference_ = corla::glucoseUnitPreferenceFromRawValue(*raw).value_or(unitPreference_);
    if (const auto raw = readAs<std::int64_t>(read(Key::chartSpan)))
        chartSpan_ = chartSpanFromRawValue(*raw).value_or(ChartSpan::twelveHours);
    // A blob that does not decode leaves the standard configuration from the member initialiser in
    // place.
    if (const auto blob = readAs<QByteArray>(read(Key::alerts)))
        if (auto decoded = AlertConfiguration::fromJSONText(std::string_view(blob->constData(), static_cast<std::size_t>(blob->size()))))
            alerts_ = std::move(*decoded);
    showsMenuBarItem_ = readBool(read(Key::showsMenuBarItem)).value_or(true);
    menuBarStyle_ = readChoice<MenuBarStyle>(read(Key::menuBarStyle)).value_or(MenuBarStyle::valueAndArrow);
    menuBarTint_ = readChoice<MenuBarTint>(read(Key::menuBarTint)).value_or(MenuBarTint::color);
    showsDockIcon_ = readBool(read(Key::showsDockIcon)).value_or(true);
    showsValueOnDockIcon_ = readBool(read(Key::showsValueOnDockIcon)).value_or(true);
    showsFloatingWidget_ = readBool(read(Key::showsFloatingWidget)).value_or(true);
    widgetSize_ = readChoice<WidgetSize>(read(Key::widgetSize)).value_or(WidgetSize::small);
    widgetSkin_ = readChoice<WidgetSkin>(read(Key::widgetSkin)).value_or(WidgetSkin::glass);
    widgetLevel_ = readChoice<WidgetLevel>(read(Key::widgetLevel)).value_or(WidgetLevel::floating);
    // Taken whole or not at all: {120, 80} gives a position, while {120} alone or a pair with a
    // NaN leaves it unset.
    if (const auto point = readAs<std::vector<double>>(read(Key::widgetPosition)))
            if (point->size() == 2 && std::isfinite((*point)[0]) && std::isfinite((*point)[1]))
                widgetPosition_ = Point{(*point)[0], (*point)[1]};
    isDemoModeEnabled_ = readBool(read(Key::isDemoModeEnabled)).value_or(false);
    if (const auto raw = readAs<std::string>(read(Key::demoScenario)))
        demoScenario_ = corla::demoScenarioFromRawValue(*raw).value_or(corla::DemoScenario::steady);
    selectedPatientID_ = readAs<std::string>(read(Key::selectedPatientID));
    hasCompletedOnboarding_ = readBool(read(Key::hasCompletedOnboarding)).value_or(false);

    // Must come after both flags are read. The setter is used so that the correction is stored as
    // well; nothing can be connected yet, so its signal reaches no one.
    if (!showsMenuBarItem_ && !showsDockIcon_)
        setShowsMenuBarItem(true);
}

std::unique_ptr<AppSettings> AppSettings::preview()
{
    return std::make_unique<AppSettings>(std::make_shared<EphemeralSettingsStorage>(),
                                         std::make_shared<InMemoryLoginItem>(LoginItemStatus::disabled));
}

template <typename T>
bool AppSettings::store(T& field, T value)
{
    // Compared before the move, which overwrites the old value.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

void AppSettings::write(Key key, std::optional<SettingsValue> value)
{
    // An empty value removes the key, so the next construction finds it absent and the setting
    // unset.
    if (value)
        storage_->set(std::move(value), keyName(key));
    else
        storage_->removeObject(keyName(key));
}

// Assigning the value held writes the key again and tells no one.
#define QB_ASSIGN(field, value, key, stored, signal) \
    do {                                             \
        const bool changed = store(field, value);    \
        write(key, stored);                          \
        if (changed)                                 \
            emit signal();                           \
    } while (false)

void AppSettings::setUnitPreference(corla::GlucoseUnitPreference value)
{
    QB_ASSIGN(unitPreference_, value, Key::unitPreference, text(corla::rawValue(value)), unitPreferenceChanged);
}

void AppSettings::setChartSpan(ChartSpan value)
{
    // Stored as a 64-bit integer because the constructor asks for exactly that type under this
    // key; any other would read as absent.
    QB_ASSIGN(chartSpan_, value, Key::chartSpan, SettingsValue(std::int64_t{hours(value)}), chartSpanChanged);
}

void AppSettings::setAlerts(const AlertConfiguration& value)
{
    // Validated against the configuration it replaces, so that one moved threshold stops at
    // its neighbours; the storage gets one write, of the configuration then held.
    const AlertConfiguration validated = value.validated(alerts_);
    // An indent of -1 gives compact text. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default one would throw out of this setter. The text is stored as a
    // QByteArray, the type the constructor looks for.
    const std::string json = validated.toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QB_ASSIGN(alerts_, validated, Key::alerts, SettingsValue(QByteArray::fromStdString(json)), alertsChanged);
}

void AppSettings::setShowsMenuBarItem(bool value)
{
    // Written out instead of using QB_ASSIGN, because the other flag has to be put right between
    // the write and the signal.
    const bool changed = store(showsMenuBarItem_, value);
    write(Key::showsMenuBarItem, SettingsValue(value));
    // Hiding the menu bar item while the Dock icon is hidden would leave no way to reach the
    // application: the Dock icon comes back first, so no observer sees both hidden.
    if (!showsMenuBarItem_ && !showsDockIcon_)
        setShowsDockIcon(true);
    if (changed)
        emit showsMenuBarItemChanged();
}

void AppSettings::setMenuBarStyle(MenuBarStyle value)
{
    QB_ASSIGN(menuBarStyle_, value, Key::menuBarStyle, text(rawValue(value)), menuBarStyleChanged);
}

void AppSettings::setMenuBarTint(MenuBarTint value)
{
    QB_ASSIGN(menuBarTint_, value, Key::menuBarTint, text(rawValue(value)), menuBarTintChanged);
}

void AppSettings::setShowsDockIcon(bool value)
{
    const bool changed = store(showsDockIcon_, value);
    write(Key::showsDockIcon, SettingsValue(value));
    // The same rule from the other side. With the menu bar item off, hiding the Dock icon first
    // turns the item on, stores it and emits its signal, and only then emits showsDockIconChanged.
    // The two setters cannot call each other endlessly: each passes true, and with that flag on
    // the other's condition is false.
    if (!showsDockIcon_ && !showsMenuBarItem_)
        setShowsMenuBarItem(true);
    if (changed)
        emit showsDockIconChanged();
}

void AppSettings::setShowsValueOnDockIcon(bool value)
{
    QB_ASSIGN(showsValueOnDockIcon_, value, Key::showsValueOnDockIcon, SettingsValue(value), showsValueOnDockIconChanged);
}

void AppSettings::setShowsFloatingWidget(bool value)
{
    QB_ASSIGN(showsFloatingWidget_, value, Key::showsFloatingWidget, SettingsValue(value), showsFloatingWidgetChanged);
}

void AppSettings::setWidgetSize(WidgetSize value)
{
    QB_ASSIGN(widgetSize_, value, Key::widgetSize, text(rawValue(value)), widgetSizeChanged);
}

void AppSettings::setWidgetSkin(WidgetSkin value)
{
    QB_ASSIGN(widgetSkin_, value, Key::widgetSkin, text(rawValue(value)), widgetSkinChanged);
}

void AppSettings::setWidgetLevel(WidgetLevel value)
{
    QB_ASSIGN(widgetLevel_, value, Key::widgetLevel, text(rawValue(value)), widgetLevelChanged);
}

void AppSettings::setWidgetPosition(std::optional<Point> value)
{
    // Stored as two numbers, x then y, the order the constructor reads them in. No position leaves
    // `stored` empty, which removes the key.
    std::optional<SettingsValue> stored;
    if (value)
        stored = SettingsValue(std::vector<double>{value->x, value->y});
    QB_ASSIGN(widgetPosition_, value, Key::widgetPosition, std::move(stored), widgetPositionChanged);
}

void AppSettings::setDemoModeEnabled(bool value)
{
    QB_ASSIGN(isDemoModeEnabled_, value, Key::isDemoModeEnabled, SettingsValue(value), isDemoModeEnabledChanged);
}

void AppSettings::setDemoScenario(corla::DemoScenario value)
{
    QB_ASSIGN(demoScenario_, value, Key::demoScenario, text(corla::rawValue(value)), demoScenarioChanged);
}

void AppSettings::setSelectedPatientID(std::optional<std::string> value)
{
    // Built before QB_ASSIGN runs, since the macro moves `value` into the field before it
    // evaluates the stored argument.
    std::optional<SettingsValue> stored;
    if (value)
        stored = SettingsValue(*value);
    QB_ASSIGN(selectedPatientID_, std::move(value), Key::selectedPatientID, std::move(stored), selectedPatientIDChanged);
}

void AppSettings::setHasCompletedOnboarding(bool value)
{
    QB_ASSIGN(hasCompletedOnboarding_, value, Key::hasCompletedOnboarding, SettingsValue(value),
              hasCompletedOnboardingChanged);
}

#undef QB_ASSIGN

bool AppSettings::launchesAtLogin() const
{
    // Waiting for approval counts as on, so a request to switch off still reaches the login item
    // in that state, and a second request to switch on does not.
    return launchAtLoginStatus_ == LoginItemStatus::enabled || launchAtLoginStatus_ == LoginItemStatus::requiresApproval;
}

void AppSettings::setLaunchesAtLogin(bool value)
{
    // Compares with the status last read, not a fresh one. Returning here also keeps the text of
    // an earlier failure.
    if (value == launchesAtLogin())
        return;
    const auto outcome = loginItem_->setEnabled(value);
    // Success clears an earlier failure's text. This is done before the status signal, so that its
    // observers find the error already current.
    setLaunchAtLoginError(outcome ? std::nullopt : std::optional<QString>(outcome.error().description));
    // Read back instead of derived from `value`, since switching on can end in waiting for
    // approval and a failed attempt can leave things as they were.
    const LoginItemStatus status = loginItem_->status();
    if (status != launchAtLoginStatus_) {
        setLaunchAtLoginStatus(status);
    } else {
        // Unchanged, yet readers read again: a toggle that failed must spring back.
        emit launchAtLoginStatusChanged();
    }
}

void AppSettings::refreshLaunchAtLogin()
{
    // Unlike setLaunchesAtLogin, this emits nothing when the status is unchanged, and it leaves
    // the error text alone.
    const LoginItemStatus status = loginItem_->status();
    if (status != launchAtLoginStatus_)
        setLaunchAtLoginStatus(status);
}

void AppSettings::setLaunchAtLoginStatus(LoginItemStatus status)
{
    if (store(launchAtLoginStatus_, status))
        emit launchAtLoginStatusChanged();
}

void AppSettings::setLaunchAtLoginError(std::optional<QString> error)
{
    if (store(launchAtLoginError_, std::move(error)))
        emit launchAtLoginErrorChanged();
}

corla::GlucoseUnit AppSettings::resolvedUnit(std::optional<corla::GlucoseUnit> accountUnit) const
{
    return corla::resolved(unitPreference_, accountUnit);
}

} // namespace CorlaEngine

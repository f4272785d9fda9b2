/*
 * Keeps one status item in step with the glucose store and the settings. Change signals, setters
 * and a deadline timer all end in computeState(), which gathers what should be shown, and apply(),
 * which creates or removes the item and sends the host only the parts that differ from the last
 * ones sent. The `rendered...` members remember those parts and are cleared whenever the item is
 * created or removed. Clicks and menu choices run the other way, to the popover, the owner's
 * actions or the store.
 */
#include "FeatureMenuBar/StatusItem/MenuBarController.h"

#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"
#include "FeatureMenuBar/Popover/PanelPlacement.h"
#include "FeatureMenuBar/StatusItem/TrayPicture.h"
#include "Platform/WallClockTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace FeatureMenuBar {

using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;
using corla::Date;

// Picks the earliest moment after `now` at which the label may read differently, or none if there
// is no such moment.
std::optional<Date> nextLabelDeadline(Date now, std::optional<Date> nextDisplayChange, std::optional<Date> latestLocalDate)
{
    std::optional<Date> best;
    const auto consider = [&](Date candidate) {
        // Moments that are past, equal to `now` or not finite are dropped, so the timer is not set
        // for something already drawn.
        if (std::isfinite(candidate) && candidate > now && (!best || candidate < *best)) {
            best = candidate;
        }
    };
    if (nextDisplayChange) {
        consider(*nextDisplayChange);
    }
    if (latestLocalDate) {
        // Finds the next full minute of the reading's age. For a reading at 1000 and `now` 1130
        // the age is 130, two whole minutes, so the label is due at 1000 + 120 + 60 = 1180.
        // Exactly on a minute, at 1120, the result is again 1180. A reading stamped ahead of `now`
        // counts as age 0.
        const double age = std::max(0.0, now - *latestLocalDate);
        consider(*latestLocalDate + std::floor(age / 60) * 60 + 60);
    }
    return best;
}

// All that apply() takes from the store and the settings, computed in one go so that the picture,
// texts and deadline belong to the same moment.
struct MenuBarController::ItemState {
    bool isVisible = true;
    MenuBarLabelContent content;
    MenuBarStyle style = MenuBarStyle::valueAndArrow;
    MenuBarTint tint = MenuBarTint::color;
    MenuBarDescription description;
    std::optional<Date> deadline;
};

// What the drawn pictures and the label text depend on. An equal key lets apply() skip the
// drawing, so a new input to either must be added here or its changes will not show.
struct MenuBarController::ImageKey {
    MenuBarLabelContent content;
    MenuBarStyle style = MenuBarStyle::valueAndArrow;
    MenuBarTint tint = MenuBarTint::color;
    /// The host draws the text label beside the picture, which then leaves the value out.
    bool labelBeside = false;
    /// The host shows the largest picture in its own icon size, whatever that picture's size.
    bool largestTaken = false;
    /// None for monochrome: the panel's appearance does not change a template picture.
    std::optional<corla::PaletteVariant> appearance;
    QString locale;
    bool operator==(const ImageKey&) const = default;
};

namespace {

// The default for `monotonic_`. Its zero point is arbitrary, so a value means something only
// against another from the same clock.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

MenuBarController::MenuBarController(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings,
                                     MenuBarActions actions, StatusItemFactory makeStatusItem, QObject* parent)
    : QObject(parent)
    , store_(store)
    , settings_(settings)
    , actions_(std::move(actions))
    , makeStatusItem_(std::move(makeStatusItem))
    , monotonic_(steadySeconds)
    , deadline_(std::make_unique<Platform::WallClockTimer>())
{
    connect(deadline_.get(), &Platform::WallClockTimer::timeout, this, &MenuBarController::redrawNow);
    // Everything the state is computed from announces its changes; a burst of them costs one
    // redraw on the next turn of the event loop.
    for (auto signal : {&CorlaEngine::GlucoseStore::displayInputsChanged, &CorlaEngine::GlucoseStore::latestChanged,
                        &CorlaEngine::GlucoseStore::isRefreshingChanged,
                        &CorlaEngine::GlucoseStore::rateLimitedUntilChanged,
                        &CorlaEngine::GlucoseStore::serverClockOffsetChanged}) {
        connect(&store_, signal, this, &MenuBarController::scheduleRedraw);
    }
    for (auto signal : {&CorlaEngine::AppSettings::showsMenuBarItemChanged, &CorlaEngine::AppSettings::menuBarStyleChanged,
                        &CorlaEngine::AppSettings::menuBarTintChanged,
                        &CorlaEngine::AppSettings::showsFloatingWidgetChanged,
                        &CorlaEngine::AppSettings::unitPreferenceChanged}) {
        connect(&settings_, signal, this, &MenuBarController::scheduleRedraw);
    }
    // A filter on the application object sees the events of every object, which is why
    // eventFilter() checks `watched` as well as the type.
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
    // The first item is made here, before anyone can have connected to the controller: an owner
    // must ask needsOtherSurface() once instead of waiting for its signal.
    apply(computeState());
}

bool MenuBarController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) {
        setLocale(QLocale());
    }
    // The event is passed on, not swallowed, so the rest of the application still hears of the new
    // locale.
    return QObject::eventFilter(watched, event);
}

MenuBarController::~MenuBarController()
{
    // Done in the destructor's body, while the members still exist, as closing can run the handler
    // set in setPopover(), which reads them.
    deadline_->stop();
    if (popover_ && popover_->isShown()) {
        popover_->close(false);
    }
}

// Sends nothing by itself. The menu takes up a changed set of actions, such as one with or without
// `showAbout`, when it is next built.
void MenuBarController::setActions(MenuBarActions actions)
{
    actions_ = std::move(actions);
}

void MenuBarController::setPopover(PopoverPresenter* popover)
{
    popover_ = popover;
    if (popover_) {
        // The popover keeps this handler and may close after the controller is gone; the guarded
        // pointer then turns it into a no-op.
        QPointer<MenuBarController> self(this);
        popover_->setOnClose([self] {
            if (self) {
                self->applyToolTip();
            }
        });
    }
}

void MenuBarController::applyToolTip()
{
    if (!item_ || !renderedDescription_) {
        return;
    }
    // The tool tip is emptied while the popover is open and comes back on close through the
    // handler from setPopover().
    const QString text = popover_ && popover_->isShown() ? QString() : renderedDescription_->written;
    if (renderedToolTip_ != text) {
        item_->setToolTip(text.isEmpty() ? QString() : QStringLiteral("Quarnel Brenlowe"), text);
        renderedToolTip_ = text;
    }
}

// The clock given must be the one the popover stamps its dismissals with, since itemActivated()
// subtracts one from the other.
void MenuBarController::setMonotonicClock(MonotonicClock clock)
{
    monotonic_ = std::move(clock);
}

// Under the monochrome tint the image key leaves the appearance out, so this redraw finds the key
// unchanged and draws no new pictures.
void MenuBarController::setPanelAppearance(corla::PaletteVariant variant)
{
    if (appearance_ != variant) {
        appearance_ = variant;
        redrawNow();
    }
}

// Alarm attention is not part of the image key, so this changes the item's status without drawing
// the pictures again.
void MenuBarController::setAlarmAttention(bool wanted)
{
    if (alarmAttention_ == wanted) {
        return;
    }
    alarmAttention_ = wanted;
    apply(computeState());
}

void MenuBarController::setLocale(const QLocale& locale)
{
    if (locale_ != locale) {
        locale_ = locale;
        redrawNow();
    }
}

// True both without an item and with an item that no panel shows. In either case the user cannot
// see the label in a panel.
bool MenuBarController::needsOtherSurface() const
{
    return !item_ || !item_->isShownByPanel();
}

MenuBarController::ItemState MenuBarController::computeState() const
{
    // Read once and used for the inputs and the deadline alike. With two readings of the clock a
    // minute could pass between them and its redraw be missed.
    const Date now = store_.now();
    const MenuBarInputs inputs = MenuBarInputs::read(store_, now);
    ItemState state;
    state.isVisible = settings_.showsMenuBarItem();
    state.content = MenuBarLabelContent::make(inputs);
    state.style = settings_.menuBarStyle();
    state.tint = settings_.menuBarTint();
    state.description = MenuBarDescription::make(inputs, state.content, locale_);
    // The label and its menu show no refresh control: the refresh coming back changes neither.
    const auto change = store_.nextDisplayChange(now, CorlaEngine::GlucoseStore::DisplayScope::glance);
    state.deadline = nextLabelDeadline(now, change, inputs.latestLocalDate);
    return state;
}

void MenuBarController::scheduleRedraw()
{
    if (redrawScheduled_) {
        return;
    }
    redrawScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change announced while apply() runs schedules another
        // redraw instead of being lost.
        redrawScheduled_ = false;
        apply(computeState());
    });
}

// Leaves a scheduled redraw in place. When that one runs with nothing changed, the comparisons in
// apply() keep it from sending the same parts again.
void MenuBarController::redrawNow()
{
    apply(computeState());
}

void MenuBarController::apply(const ItemState& state)
{
    if (!state.isVisible) {
        removeItem();
        return;
    }
    if (!item_) {
        createItem();
        // The factory may give no item. Nothing is drawn and no deadline armed then, and the next
        // redraw tries again.
        if (!item_) {
            return;
        }
    }
    ImageKey key{state.content, state.style, state.tint, item_->hostShowsLabel(), item_->hostTakesLargestPicture(),
                 state.tint == MenuBarTint::monochrome ? std::nullopt : std::optional(appearance_), locale_.name()};
    // Drawing every size is the costly part, so it is done only for a first or changed key, not on
    // each signal or timer tick.
    if (!renderedImage_ || *renderedImage_ != key) {
        // Where the host draws the label beside the picture, the picture shows only the mark.
        const MenuBarStyle pictureStyle = key.labelBeside ? MenuBarStyle::arrowOnly : state.style;
        std::vector<Platform::StatusIconPixmap> pixmaps;
        for (int side : TrayPicture::squareSides) {
            // A host that scales the largest picture into its icon shows every picture in that
            // cell, so none carries what only reads in a larger one.
            const int cell = key.largestTaken ? TrayPicture::largestPictureCell : TrayPicture::cellOf(side);
            pixmaps.push_back(TrayPicture::pixmap(
                TrayPicture::square(state.content, pictureStyle, state.tint, appearance_, locale_, side, cell)));
        }
        item_->setIcon(pixmaps);
        // The label is made with the user's own style, not `pictureStyle`, so the value the
        // picture leaves out still appears beside it.
        item_->setLabel(TrayPicture::labelText(state.content, state.style, locale_),
                        TrayPicture::labelGuide(state.content, state.style, locale_));
        renderedImage_ = std::make_unique<ImageKey>(key);
        ++renderCount_;
    }
    // Either reason is enough: an urgent low keeps the item asking for attention even when no
    // alarm does.
    const auto status = state.content.isUrgentLow() || alarmAttention_ ? Platform::StatusItemStatus::needsAttention
                                                                       : Platform::StatusItemStatus::active;
    if (renderedStatus_ != status) {
        item_->setStatus(status);
        renderedStatus_ = status;
    }
    // Stored before applyToolTip() runs, as that takes its text from here.
    renderedDescription_ = state.description;
    // Any entry that changed goes to the panel at once (the first line, the widget entry's
    // title, whether a refresh can start): not every host asks for a fresh menu before it
    // shows the one it has.
    sendMenu(menuItems(state.description, store_.now()));
    applyToolTip();
    armDeadline(state.deadline);
}

void MenuBarController::armDeadline(std::optional<Date> deadline)
{
    deadline_->stop();
    armedDeadline_.reset();
    if (!deadline) {
        return;
    }
    // Keeps a deadline that is nearly due from making the timer fire in a tight loop. If the
    // minimum were 1 s, a deadline 0.2 s ahead would be armed 1 s ahead, and one 40 s ahead would
    // stay as it is.
    armedDeadline_ = std::max(*deadline, store_.now() + minimumDeadlineDelay);
    deadline_->startAt(*armedDeadline_);
}

void MenuBarController::createItem()
{
    item_ = makeStatusItem_ ? makeStatusItem_() : nullptr;
    // A new item has been told nothing yet. Forgetting what the last one was sent makes the next
    // apply() send every part again.
    renderedImage_.reset();
    renderedStatus_.reset();
    renderedDescription_.reset();
    renderedMenu_.reset();
    renderedToolTip_.reset();
    if (!item_) {
        return;
    }
    QPointer<MenuBarController> self(this);
    connect(item_.get(), &Platform::StatusItem::activated, this, &MenuBarController::itemActivated);
    connect(item_.get(), &Platform::StatusItem::secondaryActivated, this, [this](QPoint) {
        if (actions_.openDashboard) {
            actions_.openDashboard();
        }
    });
    connect(item_.get(), &Platform::StatusItem::menuAboutToShow, this, [this] {
        // Titles are refreshed as the menu opens; the popover gives way to the menu.
        if (popover_ && popover_->isShown()) {
            popover_->close(false);
        }
        // Sent even when unchanged: the entries the shell adds are gathered afresh on the way.
        renderedMenu_.reset();
        sendMenu(menuItems());
    });
    connect(item_.get(), &Platform::StatusItem::menuItemTriggered, this, &MenuBarController::menuTriggered);
    connect(item_.get(), &Platform::StatusItem::shownByPanelChanged, this,
            [this](bool shown) { emit needsOtherSurfaceChanged(!shown); });
    // Both host properties are part of the image key, so a change in either leads to new pictures
    // and a new label.
    connect(item_.get(), &Platform::StatusItem::hostShowsLabelChanged, this, &MenuBarController::redrawNow);
    connect(item_.get(), &Platform::StatusItem::hostTakesLargestPictureChanged, this, &MenuBarController::redrawNow);
    connect(item_.get(), &Platform::StatusItem::activationTokenProvided, this, [this](const QString& token) {
        if (popover_) {
            popover_->setActivationToken(token);
        }
    });
    emit needsOtherSurfaceChanged(needsOtherSurface());
}

// Safe to call without an item: it returns at once, so the signal goes out only when an item was
// really removed.
void MenuBarController::removeItem()
{
    if (!item_) {
        return;
    }
    // Closed without a fade and before the item goes, so the popover is not left open with nothing
    // to belong to.
    if (popover_ && popover_->isShown()) {
        popover_->close(false);
    }
    item_.reset();
    renderedImage_.reset();
    renderedStatus_.reset();
    renderedDescription_.reset();
    renderedMenu_.reset();
    renderedToolTip_.reset();
    // Without an item there is no label to keep current. The connections stay, so a change of the
    // setting can still bring the item back through apply().
    deadline_->stop();
    armedDeadline_.reset();
    emit needsOtherSurfaceChanged(true);
}

void MenuBarController::itemActivated(QPoint devicePosition)
{
    if (!popover_) {
        if (actions_.openDashboard) {
            actions_.openDashboard();
        }
        return;
    }
    // The click that dismissed the popover from outside may land on the item itself: it must
    // not open the popover again. Measured on a clock that cannot step back.
    if (const auto dismissed = popover_->lastDismissedByClick()) {
        const double elapsed = monotonic_() - *dismissed;
        // With a suppression of 0.3 s, a popover dismissed at 50.0 ignores a click at 50.2 and
        // opens for one at 50.4. A negative result, a dismissal later than the clock's present,
        // does not suppress.
        if (elapsed >= 0 && elapsed < clickSuppression) {
            return;
        }
    }
    if (popover_->isShown()) {
        popover_->close(true);
    } else {
        // The model is made ready before show(), so the popover does not appear with what it held
        // when last open.
        popoverModel_.prepareForPresentation();
        // The host's point is read as device pixels (what a host drawing in device pixels sends;
        // others send their own units) and placed in Qt's logical ones. It names the item only
        // when the pointer is not on a panel: a click is where the pointer is.
        const auto position = PanelPlacement::logicalFromDevice(devicePosition, PanelPlacement::currentScreens());
        // Where the host's point cannot be mapped to a screen, the origin is passed instead and
        // the popover still opens.
        popover_->show(position.value_or(QPoint(0, 0)));
        applyToolTip();
    }
}

// Commands that lead to another window close the popover before they act. A refresh leaves it
// open, so the result can be seen in it.
void MenuBarController::perform(PopoverCommand command)
{
    const auto closeWithFade = [this] {
        if (popover_ && popover_->isShown()) {
            popover_->close(true);
        }
    };
    switch (command) {
    case PopoverCommand::openDashboard:
        closeWithFade();
        if (actions_.openDashboard) {
            actions_.openDashboard();
        }
        break;
    case PopoverCommand::toggleWidget:
        closeWithFade();
        toggleWidget();
        break;
    case PopoverCommand::openSettings:
        closeWithFade();
        if (actions_.openSettings) {
            actions_.openSettings();
        }
        break;
    case PopoverCommand::quit:
        // The panel goes at once: a fade would outlive the application.
        if (popover_ && popover_->isShown()) {
            popover_->close(false);
        }
        if (actions_.quit) {
            actions_.quit();
        }
        break;
    case PopoverCommand::refresh: refresh(); break;
    case PopoverCommand::dismiss: closeWithFade(); break;
    }
}

bool MenuBarController::canRefresh(Date now) const
{
    const bool signedOut = store_.displayState(now).as<CorlaEngine::GlucoseDisplayState::SignedOut>() != nullptr;
    const auto until = store_.rateLimitedUntil();
    // A limit that ends exactly at `now` counts as over: until 500 at `now` 500 permits a refresh,
    // at 499 it does not.
    return !signedOut && !store_.isRefreshing() && (!until || *until <= now);
}

// Reads the store afresh, for the moment the menu opens. apply() uses the other overload with the
// description it already has, so that menu and label agree.
std::vector<Platform::StatusMenuItem> MenuBarController::menuItems() const
{
    const Date now = store_.now();
    const MenuBarInputs inputs = MenuBarInputs::read(store_, now);
    return menuItems(MenuBarDescription::make(inputs, MenuBarLabelContent::make(inputs), locale_), now);
}

std::vector<Platform::StatusMenuItem> MenuBarController::menuItems(const MenuBarDescription& description,
                                                                   Date now) const
{
    using Platform::StatusMenuItem;
    std::vector<StatusMenuItem> items{
        StatusMenuItem::action(descriptionId, description.written, false),
        StatusMenuItem::separator(2),
        StatusMenuItem::action(dashboardId, QStringLiteral("Open Dashboard")),
        StatusMenuItem::action(widgetId, settings_.showsFloatingWidget() ? QStringLiteral("Hide Desktop Widget")
                                                                         : QStringLiteral("Show Desktop Widget")),
        StatusMenuItem::action(refreshId, QStringLiteral("Refresh Now"), canRefresh(now),
                               {QStringLiteral("Control"), QStringLiteral("R")}),
        StatusMenuItem::separator(6),
        StatusMenuItem::action(settingsId, QStringLiteral("Settings\u2026"), true,
                               {QStringLiteral("Control"), QStringLiteral("comma")}),
        StatusMenuItem::separator(8),
    };
    // Left out where the owner gave no About action, rather than shown with no effect.
    if (actions_.showAbout) {
        items.push_back(StatusMenuItem::action(aboutId, QStringLiteral("About Quarnel Brenlowe")));
    }
    items.push_back(StatusMenuItem::action(quitId, QStringLiteral("Quit Quarnel Brenlowe"), true,
                                           {QStringLiteral("Control"), QStringLiteral("Q")}));
    return items;
}

void MenuBarController::sendMenu(std::vector<Platform::StatusMenuItem> items)
{
    // Needs an item: callers come here only while one exists. An equal menu is not sent again,
    // unless `renderedMenu_` was cleared first.
    if (renderedMenu_ == items) {
        return;
    }
    item_->setMenu(items);
    // Moved only after setMenu() has had the list, as the move leaves `items` without its entries.
    renderedMenu_ = std::move(items);
}

// Needs no closing of the popover, unlike perform(), because that already happened as the menu was
// about to show. Ids without a case are ignored.
void MenuBarController::menuTriggered(int id)
{
    switch (id) {
    case dashboardId:
        if (actions_.openDashboard) {
            actions_.openDashboard();
        }
        break;
    case widgetId: toggleWidget(); break;
    case refreshId: refresh(); break;
    case settingsId:
        if (actions_.openSettings) {
            actions_.openSettings();
        }
        break;
    case aboutId:
        if (actions_.showAbout) {
            actions_.showAbout();
        }
        break;
    case quitId:
        if (actions_.quit) {
            actions_.quit();
        }
        break;
    default: break;
    }
}

void MenuBarController::toggleWidget()
{
    const bool shown = settings_.showsFloatingWidget();
    // An owner that set this action takes over the showing and hiding. Otherwise the setting is
    // written directly, and its change signal brings the redraw that renames the menu entry.
    if (actions_.setWidgetVisible) {
        actions_.setWidgetVisible(!shown);
    } else {
        settings_.setShowsFloatingWidget(!shown);
    }
}

void MenuBarController::refresh()
{
    // Checked again although the menu entry is disabled when no refresh can start: the host may
    // still show an older menu, and the popover's command comes here without that check.
    if (!canRefresh(store_.now())) {
        return;
    }
    // The outcome reaches the label through the store's own change signals.
    auto task = store_.refresh();
    Q_UNUSED(task);
}

} // namespace FeatureMenuBar

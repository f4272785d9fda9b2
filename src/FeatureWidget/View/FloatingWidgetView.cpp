#include "FeatureWidget/View/FloatingWidgetView.h"

#include "CorlaDesign/Rendering/SnapshotMark.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureWidget/Controller/WidgetPanelModel.h"
#include "FeatureWidget/Log.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>
#include <functional>

namespace FeatureWidget {

using CorlaEngine::WidgetLevel;
using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;

namespace {

const QString openDashboardName = QStringLiteral("Open Dashboard");
const QString openSettingsName = QStringLiteral("Open Settings");
const QString hideWidgetName = QStringLiteral("Hide Widget");

/// The widget as one accessible button: its spoken label as the name and the face's spoken
/// value as the description (Qt's AT-SPI bridge drops values of most roles), with a press
/// action and the named actions. Both are those of the state on show: worded afresh at each
/// question, the age would be that of another moment than the one drawn and told of, and a
/// screen reader would hear the minute change at one moment and again at another.
class WidgetAccessible final : public QAccessibleWidget {
public:
    explicit WidgetAccessible(FloatingWidgetView* view) : QAccessibleWidget(view, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return view()->spokenLabel();
        case QAccessible::Description:
        case QAccessible::Value:
            return view()->spokenValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    int childCount() const override { return 0; }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + view()->actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            view()->activate();
        } else {
            view()->performAction(name);
        }
    }

private:
    FloatingWidgetView* view() const { return static_cast<FloatingWidgetView*>(widget()); }
};

QAccessibleInterface* widgetAccessibleFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<FloatingWidgetView*>(object)) {
        return new WidgetAccessible(view);
    }
    return nullptr;
}

/// A submenu of radio items, one per choice of a setting, the current one checked; picking
/// one hands its value to `set`.
template <CorlaEngine::SettingChoice T>
void addChoices(QMenu* menu, const QString& title, T current, const std::function<void(T)>& set)
{
    QMenu* sub = menu->addMenu(title);
    auto* group = new QActionGroup(sub);
    for (const auto& choice : CorlaEngine::SettingChoiceTable<T>::cases) {
        QAction* action = sub->addAction(QString::fromUtf8(choice.title));
        action->setCheckable(true);
        action->setChecked(choice.value == current);
        group->addAction(action);
        const T value = choice.value;
        QObject::connect(action, &QAction::triggered, action, [set, value] { set(value); });
    }
}

// Seconds on the wall clock.
Date wallNow() { return corla::systemNow(); }

} // namespace

FloatingWidgetView::FloatingWidgetView(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings,
                                       WidgetPanelModel& model, WidgetActions actions,
                                       Platform::AppearanceSource* appearance, WidgetSkinCatalog skins, QWidget* parent)
    : QWidget(parent), store_(store), settings_(settings), model_(model), actions_(std::move(actions)),
      appearance_(appearance), skins_(std::move(skins)), layout_(settings.widgetSize()),
      layoutAnimation_(WidgetStage::relayout(settings.widgetSize())), pendingLayout_(settings.widgetSize()),
      skin_(settings.widgetSkin())
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&widgetAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    // The skin is drawn by a host that runs its transitions; clicks, drags and the menu
    // belong to the panel and to this view.
    host_ = new corla::ViewHost<WidgetStage>(stage(), this);
    host_->setAttribute(Qt::WA_TransparentForMouseEvents);
    host_->setFocusPolicy(Qt::NoFocus);
    // Shown only after it holds the present state (see showEvent).
    host_->hide();

    relayout_.setSingleShot(true);
    relayout_.setInterval(static_cast<int>(relayoutDelay * 1000));
    connect(&relayout_, &QTimer::timeout, this, [this] { setLayout(pendingLayout_); });
    connect(&redrawTimer_, &Platform::WallClockTimer::timeout, this, &FloatingWidgetView::redrawNow);

    using CorlaEngine::GlucoseStore;
    for (auto signal : {&GlucoseStore::displayInputsChanged, &GlucoseStore::latestChanged,
                        &GlucoseStore::historyChanged, &GlucoseStore::patientChanged, &GlucoseStore::isDemoChanged,
                        &GlucoseStore::serverClockOffsetChanged}) {
        connect(&store_, signal, this, &FloatingWidgetView::inputsChanged);
    }
    connect(&settings_, &CorlaEngine::AppSettings::widgetSizeChanged, this, &FloatingWidgetView::settingsSizeChanged);
    connect(&settings_, &CorlaEngine::AppSettings::widgetSkinChanged, this, &FloatingWidgetView::skinChanged);
    connect(&settings_, &CorlaEngine::AppSettings::unitPreferenceChanged, this, &FloatingWidgetView::refresh);
    connect(&model_, &WidgetPanelModel::faceChanged, this, &FloatingWidgetView::refresh);
    if (appearance_) {
        connect(appearance_, &Platform::AppearanceSource::changed, this, &FloatingWidgetView::refresh);
    }
    refresh();
}

FloatingWidgetView::~FloatingWidgetView() = default;

WidgetState FloatingWidgetView::currentState() const
{
    return stateAt(store_.now());
}

WidgetState FloatingWidgetView::stateAt(Date now) const
{
    return WidgetState::make(store_, now, locale_, timeZone_);
}

WidgetFace FloatingWidgetView::faceOnShow() const { return currentState().faceOnShow(model_.face()); }

WidgetStage FloatingWidgetView::stage() const
{
    return stageAt(store_.now());
}

WidgetStage FloatingWidgetView::stageAt(Date now) const
{
    return WidgetStage{skins_, stateAt(now), model_.face(), skin_, layout_, layoutAnimation_};
}

bool FloatingWidgetView::reduceMotion() const { return appearance_ && appearance_->current().reduceMotion; }

bool FloatingWidgetView::isAnimating() const { return host_->isAnimating(); }

corla::RenderContext FloatingWidgetView::renderContext() const
{
    return renderContext(store_.now());
}

corla::RenderContext FloatingWidgetView::renderContext(Date now) const
{
    corla::RenderContext c;
    if (appearance_) {
        c.apply(appearance_->current());
    }
    // Without a compositing manager nothing shows through: the glass takes its opaque form.
    if (!compositing_) {
        c.reduceTransparency = true;
    }
    c.locale = locale_;
    c.timeZone = timeZone_;
    c.now = now;
    c.isSnapshotRendering = corla::isSnapshotRendering(this);
    c.serviceClockOffset = store_.serviceDate(*c.now) - *c.now;
    return c;
}

void FloatingWidgetView::setCompositing(bool compositing)
{
    if (compositing_ != compositing) {
        compositing_ = compositing;
        refresh();
    }
}

void FloatingWidgetView::setSkins(WidgetSkinCatalog skins)
{
    skins_ = std::move(skins);
    refresh();
}

void FloatingWidgetView::setLocale(const QLocale& locale, const QTimeZone& timeZone)
{
    locale_ = locale;
    timeZone_ = timeZone;
    refresh();
}

void FloatingWidgetView::refresh()
{
    // One moment for everything this render shows and says: the age drawn and the age spoken
    // are the same whole minutes of the same instant.
    const Date now = store_.now();
    WidgetStage next = stageAt(now);
    painted_ = signature(next.state);
    const corla::RenderContext c = renderContext(now);
    speakChanges(next.state, c);
    host_->setContext(c);
    host_->setView(std::move(next));
    const QString help = host_->toolTip();
    if (toolTip() != help) {
        setToolTip(help);
    }
    update();
    schedule();
}

void FloatingWidgetView::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    if (!compositing_) {
        // The window's corners are cut by its shape; inside it every pixel is opaque.
        QPainter painter(this);
        painter.fillRect(rect(), renderContext().isDark() ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf7));
    }
    qCDebug(widgetLog) << "widget painted" << paintCount_;
}

void FloatingWidgetView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    host_->setGeometry(rect());
}

void FloatingWidgetView::speakChanges(const WidgetState& state, const corla::RenderContext& c)
{
    // The accessible object reads the state afresh at every question; a screen reader that
    // keeps what it was told (Orca does) learns of a change only from these events, sent only
    // when the spoken text really changed.
    const QString label = state.spokenLabel(c.locale, c.timeZone);
    const QString value = state.spokenValue(state.faceOnShow(model_.face()), c.locale);
    const bool labelChanged = label != spokenLabel_;
    const bool valueChanged = value != spokenValue_;
    spokenLabel_ = label;
    spokenValue_ = value;
    if (!QAccessible::isActive()) {
        return;
    }
    if (labelChanged) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (valueChanged) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void FloatingWidgetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host takes the present state while it is still hidden, so that what changed while
    // the widget was away shows as it is now instead of animating in.
    refresh();
    host_->show();
}

void FloatingWidgetView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    host_->hide();
    redrawTimer_.stop();
    nextRedraw_.reset();
}

void FloatingWidgetView::redrawNow()
{
    if (!isVisible()) {
        nextRedraw_.reset();
        return;
    }
    if (!nextRedrawAges_ && painted_ && signature(currentState()) == *painted_) {
        // A display change the widget does not show (the manual refresh coming back, say), or a
        // minute passing with no reading on show: the picture stands.
        schedule();
        return;
    }
    // Time itself changed what is drawn.
    refresh();
}

void FloatingWidgetView::schedule()
{
    redrawTimer_.stop();
    nextRedraw_.reset();
    nextRedrawAges_ = false;
    if (!isVisible()) {
        return;
    }
    const Date now = store_.now();
    const WidgetRedrawSchedule plan = WidgetRedrawSchedule::make(store_);
    const Date entry = plan.entryAfter(now);
    nextRedraw_ = entry;
    nextRedrawAges_ = painted_ && painted_->reading() && entry == plan.minuteAfter(now);
    // The store's clock decides the entry; the wait runs on the wall clock so that it is
    // right at once after a suspend.
    redrawTimer_.startAt(wallNow() + (entry - now));
}

WidgetState FloatingWidgetView::signature(WidgetState state)
{
    // What changes with time alone is drawn at schedule entries; a change of anything else
    // needs a redraw now.
    state.now = 0;
    if (auto* r = std::get_if<WidgetReading>(&state.content)) {
        r->age = 0;
        r->freshness = r->freshness.isFresh() ? r->freshness
                       : r->freshness.kind() == corla::Freshness::Kind::stale ? corla::Freshness::stale(0)
                                                                              : corla::Freshness::signalLoss(0);
    }
    return state;
}

void FloatingWidgetView::inputsChanged()
{
    if (!isVisible()) {
        return;
    }
    if (!painted_ || signature(currentState()) != *painted_) {
        refresh();
    } else {
        schedule();
    }
}

void FloatingWidgetView::settingsSizeChanged()
{
    const WidgetSize size = settings_.widgetSize();
    relayout_.stop();
    pendingLayout_ = size;
    if (!reduceMotion() && layout_ != WidgetSize::medium && size == WidgetSize::medium) {
        // The window grows first along its spring; the skin lays itself out for the new
        // size once it has.
        relayout_.start();
        return;
    }
    setLayout(size);
}

void FloatingWidgetView::setLayout(WidgetSize size)
{
    layoutAnimation_ = WidgetStage::relayout(size);
    layout_ = size;
    refresh();
}

void FloatingWidgetView::skinChanged()
{
    const WidgetSkin next = settings_.widgetSkin();
    if (next == skin_) {
        return;
    }
    skin_ = next;
    refresh();
}

void FloatingWidgetView::activate()
{
    const WidgetState state = currentState();
    if (state.reading()) {
        model_.setFace(next(model_.face()));
    } else if (state.isSignedOut() || (state.message() && state.message()->opensSettings)) {
        actions_.callOpenSettings();
    }
}

QStringList FloatingWidgetView::actionNames() const
{
    QStringList names;
    if (currentState().reading()) {
        names << QStringLiteral("Show ") + title(next(model_.face()));
    }
    names << openDashboardName << openSettingsName << hideWidgetName;
    return names;
}

void FloatingWidgetView::performAction(const QString& name)
{
    if (name.startsWith(QStringLiteral("Show ")) && currentState().reading()) {
        model_.setFace(next(model_.face()));
    } else if (name == openDashboardName) {
        actions_.callOpenDashboard();
    } else if (name == openSettingsName) {
        actions_.callOpenSettings();
    } else if (name == hideWidgetName) {
        actions_.callHide();
    }
}

QMenu* FloatingWidgetView::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The menu's closures capture what they use by name (never `this` inside a generic
    // lambda, which g++ 12 under the undefined-behaviour sanitizer gets wrong) and live as
    // long as their actions.
    CorlaEngine::AppSettings* settings = &settings_;
    addChoices<WidgetSize>(menu, QStringLiteral("Size"), settings->widgetSize(),
                           [settings](WidgetSize size) { settings->setWidgetSize(size); });
    addChoices<WidgetSkin>(menu, QStringLiteral("Skin"), settings->widgetSkin(),
                           [settings](WidgetSkin skin) { settings->setWidgetSkin(skin); });
    QAction* onTop = menu->addAction(QStringLiteral("Keep on Top"));
    onTop->setCheckable(true);
    onTop->setChecked(settings->widgetLevel() == WidgetLevel::floating);
    connect(onTop, &QAction::toggled, onTop, [settings](bool on) {
        settings->setWidgetLevel(on ? WidgetLevel::floating : WidgetLevel::desktop);
    });
    menu->addSeparator();
    const WidgetActions actions = actions_;
    QAction* dashboard = menu->addAction(openDashboardName);
    connect(dashboard, &QAction::triggered, dashboard, [actions] { actions.callOpenDashboard(); });
    QAction* openSettings = menu->addAction(QStringLiteral("Settings\u2026"));
    connect(openSettings, &QAction::triggered, openSettings, [actions] { actions.callOpenSettings(); });
    menu->addSeparator();
    QAction* hide = menu->addAction(hideWidgetName);
    connect(hide, &QAction::triggered, hide, [actions] { actions.callHide(); });
    return menu;
}

void FloatingWidgetView::showContextMenu(QPoint global)
{
    QMenu* menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

void FloatingWidgetView::contextMenuEvent(QContextMenuEvent* event)
{
    showContextMenu(event->globalPos());
    event->accept();
}

} // namespace FeatureWidget

#include "FeatureWidget/View/FloatingWidgetView.h"

#include "CorlaDesign/Rendering/OffscreenRenderer.h"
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
/// action and the named actions.
class WidgetAccessible final : public QAccessibleWidget {
public:
    explicit WidgetAccessible(FloatingWidgetView* view) : QAccessibleWidget(view, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        const WidgetState state = view()->currentState();
        const corla::RenderContext c = view()->renderContext();
        switch (t) {
        case QAccessible::Name:
            return state.spokenLabel(c.locale, c.timeZone);
        case QAccessible::Description:
        case QAccessible::Value:
            return state.spokenValue(view()->faceOnShow(), c.locale);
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

// Seconds on the wall clock.
Date wallNow() { return corla::systemNow(); }

} // namespace

FloatingWidgetView::FloatingWidgetView(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings,
                                       WidgetPanelModel& model, WidgetActions actions,
                                       Platform::AppearanceSource* appearance, WidgetSkinCatalog skins, QWidget* parent)
    : QWidget(parent), store_(store), settings_(settings), model_(model), actions_(std::move(actions)),
      appearance_(appearance), skins_(std::move(skins)), layout_(settings.widgetSize()),
      pendingLayout_(settings.widgetSize()), skin_(settings.widgetSkin())
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&widgetAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    relayout_.setSingleShot(true);
    relayout_.setInterval(static_cast<int>(relayoutDelay * 1000));
    connect(&relayout_, &QTimer::timeout, this, [this] {
        layout_ = pendingLayout_;
        update();
    });
    skinFade_.setStartValue(0.0);
    skinFade_.setEndValue(1.0);
    connect(&skinFade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&skinFade_, &QVariantAnimation::finished, this, [this] {
        fadingFrom_.reset();
        update();
    });
    connect(&redrawTimer_, &Platform::WallClockTimer::timeout, this, &FloatingWidgetView::redrawNow);

    using CorlaEngine::GlucoseStore;
    for (auto signal : {&GlucoseStore::displayInputsChanged, &GlucoseStore::latestChanged,
                        &GlucoseStore::historyChanged, &GlucoseStore::patientChanged, &GlucoseStore::isDemoChanged,
                        &GlucoseStore::serverClockOffsetChanged}) {
        connect(&store_, signal, this, &FloatingWidgetView::inputsChanged);
    }
    connect(&settings_, &CorlaEngine::AppSettings::widgetSizeChanged, this, &FloatingWidgetView::settingsSizeChanged);
    connect(&settings_, &CorlaEngine::AppSettings::widgetSkinChanged, this, &FloatingWidgetView::skinChanged);
    connect(&settings_, &CorlaEngine::AppSettings::unitPreferenceChanged, this, &FloatingWidgetView::inputsChanged);
    connect(&model_, &WidgetPanelModel::faceChanged, this, [this] { update(); });
    if (appearance_) {
        connect(appearance_, &Platform::AppearanceSource::changed, this, [this] {
            updateLoops();
            update();
        });
    }
}

FloatingWidgetView::~FloatingWidgetView()
{
    for (auto& loop : loops_) {
        if (loop) {
            loop->stop();
        }
    }
}

WidgetState FloatingWidgetView::currentState() const
{
    return WidgetState::make(store_, store_.now(), locale_, timeZone_);
}

WidgetFace FloatingWidgetView::faceOnShow() const { return currentState().faceOnShow(model_.face()); }

bool FloatingWidgetView::reduceMotion() const { return appearance_ && appearance_->current().reduceMotion; }

corla::RenderContext FloatingWidgetView::renderContext() const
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
    c.now = store_.now();
    c.isSnapshotRendering = corla::isSnapshotRendering(this);
    c.serviceClockOffset = store_.serviceDate(*c.now) - *c.now;
    auto values = std::make_shared<QHash<QString, double>>(loopValues_);
    c.animatedValues = values;
    return c;
}

void FloatingWidgetView::setCompositing(bool compositing)
{
    if (compositing_ != compositing) {
        compositing_ = compositing;
        update();
    }
}

void FloatingWidgetView::setSkins(WidgetSkinCatalog skins)
{
    skins_ = std::move(skins);
    update();
}

void FloatingWidgetView::setLocale(const QLocale& locale, const QTimeZone& timeZone)
{
    locale_ = locale;
    timeZone_ = timeZone;
    update();
}

corla::AnyView FloatingWidgetView::skinView(WidgetSkin skin, const WidgetState& state) const
{
    return skins_.make(skin, state, state.faceOnShow(model_.face()), layout_);
}

void FloatingWidgetView::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    const WidgetState state = currentState();
    painted_ = signature(state);
    const corla::RenderContext c = renderContext();
    QPainter painter(this);
    corla::OffscreenRenderer::preparePainter(painter);
    const QRectF area(rect());
    if (!compositing_) {
        // The window's corners are cut by its shape; inside it every pixel is opaque.
        painter.fillRect(area, c.isDark() ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf7));
    }
    const corla::AnyView view = skinView(skin_, state);
    if (fadingFrom_ && skinFade_.state() == QAbstractAnimation::Running) {
        const double p = skinFade_.currentValue().toDouble();
        painter.setOpacity(1 - p);
        skinView(*fadingFrom_, state).paint(painter, area, c);
        painter.setOpacity(p);
    }
    view.paint(painter, area, c);
    qCDebug(widgetLog) << "widget painted" << paintCount_;
    updateLoops();
    schedule();
}

void FloatingWidgetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateLoops();
    schedule();
}

void FloatingWidgetView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    redrawTimer_.stop();
    nextRedraw_.reset();
    updateLoops();
}

void FloatingWidgetView::redrawNow()
{
    if (!isVisible()) {
        nextRedraw_.reset();
        return;
    }
    // A schedule entry: time itself changed what is drawn.
    painted_.reset();
    repaint();
}

void FloatingWidgetView::schedule()
{
    redrawTimer_.stop();
    nextRedraw_.reset();
    if (!isVisible()) {
        return;
    }
    const Date now = store_.now();
    const Date entry = WidgetRedrawSchedule::make(store_).entryAfter(now);
    nextRedraw_ = entry;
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
        update();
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
    layout_ = size;
    update();
}

void FloatingWidgetView::skinChanged()
{
    const WidgetSkin next = settings_.widgetSkin();
    if (next == skin_) {
        return;
    }
    if (isVisible()) {
        fadingFrom_ = skin_;
        const auto& animation = corla::Corla::Motion::resolve(corla::Corla::Motion::smooth(), reduceMotion());
        skinFade_.stop();
        skinFade_.setDuration(std::max(1, static_cast<int>(std::lround(animation.settlingDuration() * 1000))));
        skinFade_.start();
    }
    skin_ = next;
    update();
}

void FloatingWidgetView::updateLoops()
{
    const bool run = isVisible() && !reduceMotion();
    QHash<QString, double> wanted;
    if (run) {
        const WidgetState state = currentState();
        corla::RenderContext c;
        for (const auto& channel : skinView(skin_, state).animationChannels(c)) {
            if (channel.repeatsForever) {
                wanted.insert(channel.key, channel.animation.settlingDuration());
            }
        }
    }
    for (auto it = loops_.begin(); it != loops_.end();) {
        if (!wanted.contains(it.key())) {
            if (*it) {
                (*it)->stop();
                (*it)->deleteLater();
            }
            loopValues_.remove(it.key());
            it = loops_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (loops_.contains(it.key())) {
            continue;
        }
        auto* loop = new QVariantAnimation(this);
        loop->setStartValue(0.0);
        loop->setEndValue(1.0);
        loop->setDuration(std::max(1, static_cast<int>(std::lround(it.value() * 1000))));
        loop->setLoopCount(-1);
        const QString key = it.key();
        connect(loop, &QVariantAnimation::valueChanged, this, [this, key](const QVariant& v) {
            loopValues_.insert(key, v.toDouble());
            update();
        });
        loops_.insert(key, loop);
        loop->start();
    }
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
    const auto picker = [this, menu]<typename T>(const QString& title, T current, auto set) {
        QMenu* sub = menu->addMenu(title);
        auto* group = new QActionGroup(sub);
        for (const auto& c : CorlaEngine::SettingChoiceTable<T>::cases) {
            QAction* action = sub->addAction(QString::fromUtf8(c.title));
            action->setCheckable(true);
            action->setChecked(c.value == current);
            group->addAction(action);
            const T value = c.value;
            connect(action, &QAction::triggered, this, [this, set, value] { (settings_.*set)(value); });
        }
    };
    picker(QStringLiteral("Size"), settings_.widgetSize(), &CorlaEngine::AppSettings::setWidgetSize);
    picker(QStringLiteral("Skin"), settings_.widgetSkin(), &CorlaEngine::AppSettings::setWidgetSkin);
    QAction* onTop = menu->addAction(QStringLiteral("Keep on Top"));
    onTop->setCheckable(true);
    onTop->setChecked(settings_.widgetLevel() == WidgetLevel::floating);
    connect(onTop, &QAction::toggled, this, [this](bool on) {
        settings_.setWidgetLevel(on ? WidgetLevel::floating : WidgetLevel::desktop);
    });
    menu->addSeparator();
    connect(menu->addAction(openDashboardName), &QAction::triggered, this, [this] { actions_.callOpenDashboard(); });
    connect(menu->addAction(QStringLiteral("Settings\u2026")), &QAction::triggered, this,
            [this] { actions_.callOpenSettings(); });
    menu->addSeparator();
    connect(menu->addAction(hideWidgetName), &QAction::triggered, this, [this] { actions_.callHide(); });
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

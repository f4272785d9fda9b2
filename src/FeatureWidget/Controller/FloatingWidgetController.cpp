#include "FeatureWidget/Controller/FloatingWidgetController.h"

#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "FeatureWidget/Controller/PanelShadow.h"
#include "FeatureWidget/Log.h"
#include "FeatureWidget/Placement/WidgetPlacement.h"
#include "FeatureWidget/State/WidgetState.h"
#include "FeatureWidget/Style/WidgetStyle.h"
#include "FeatureWidget/View/FloatingWidgetView.h"

#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace FeatureWidget {

using CorlaEngine::AppSettings;
using CorlaEngine::WidgetLevel;
using CorlaEngine::WidgetSize;

namespace {

QRect whole(const QRectF& r)
{
    return {static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
            static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height()))};
}

} // namespace

FloatingWidgetController::FloatingWidgetController(CorlaEngine::GlucoseStore& store, AppSettings& settings,
                                                   WidgetActions actions, Platform::AppearanceSource* appearance,
                                                   WidgetSkinCatalog skins, FloatingWidgetPlatform platform,
                                                   QObject* parent)
    : QObject(parent), store_(store), settings_(settings), actions_(std::move(actions)), appearance_(appearance),
      skins_(std::move(skins)),
      screens_(platform.screens ? std::move(platform.screens) : std::make_unique<QtPanelScreens>()),
      hints_(platform.hints ? std::move(platform.hints) : std::make_unique<SystemPanelWindowHints>()),
      shownSize_(settings.widgetSize()), frameSpring_(WidgetStyle::frameSpring(), std::move(platform.clock))
{
    fade_.setDuration(static_cast<int>(fadeDuration * 1000));
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (panel_) {
            panel_->setWindowOpacity(v.toDouble());
        }
    });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        // End on the exact target: an opacity set from a timer may otherwise stall halfway.
        if (panel_) {
            panel_->setWindowOpacity(fade_.endValue().toDouble());
        }
        auto completion = std::move(fadeCompletion_);
        fadeCompletion_ = nullptr;
        if (completion) {
            completion();
        }
    });
    connect(screens_.get(), &PanelScreens::changed, this, &FloatingWidgetController::screenParametersChanged);
    if (appearance_) {
        // The shadow is stronger in the dark scheme.
        connect(appearance_, &Platform::AppearanceSource::changed, this, &FloatingWidgetController::updateShape);
    }
    for (auto signal : {&AppSettings::showsFloatingWidgetChanged, &AppSettings::widgetSizeChanged,
                        &AppSettings::widgetLevelChanged}) {
        connect(&settings_, signal, this, &FloatingWidgetController::settingsChanged);
    }
    applySettings();
}

FloatingWidgetController::~FloatingWidgetController()
{
    frameSpring_.stop();
    fade_.stop();
    if (panel_) {
        panel_->hide();
        delete panel_.data();
    }
}

void FloatingWidgetController::setLocale(const QLocale& locale, const QTimeZone& timeZone)
{
    locale_ = locale;
    timeZone_ = timeZone;
    if (view_) {
        view_->setLocale(locale, timeZone);
    }
}

bool FloatingWidgetController::reduceMotion() const { return appearance_ && appearance_->current().reduceMotion; }

std::vector<QRectF> FloatingWidgetController::visibleScreenFrames() const { return screens_->availableFrames(); }

void FloatingWidgetController::settingsChanged()
{
    // Several settings changed together are applied once, a turn of the event loop later;
    // applying reads the current values, so nothing in between is lost.
    if (settingsPending_) {
        return;
    }
    settingsPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settingsPending_ = false;
            applySettings();
        },
        Qt::QueuedConnection);
}

void FloatingWidgetController::applySettings()
{
    if (settings_.widgetSize() != shownSize_) {
        resize(settings_.widgetSize());
    }
    if (settings_.showsFloatingWidget()) {
        show();
    } else {
        hide();
    }
    if (panel_) {
        applyLevel();
    }
}

void FloatingWidgetController::show()
{
    if (isShown_) {
        return;
    }
    isShown_ = true;
    ++visibilityGeneration_;
    WidgetPanel* panel = panel_ ? panel_.data() : makePanel();
    const QRect f = frame(shownSize_);
    placedFrame_ = f;
    panel->setPanelFrame(f);
    // After placing: the shapes and extents are in the device pixels of the screen the panel
    // is placed on (setting the shadow keeps the panel where it is).
    updateShape();
    applyLevel();
    // Without opacity on this platform there is nothing to fade: the panel simply appears.
    const bool fades = !reduceMotion() && hints_->setsWindowOpacity();
    fade_.stop();
    fadeCompletion_ = nullptr;
    if (hints_->setsWindowOpacity()) {
        panel->setWindowOpacity(fades ? 0.0 : 1.0);
    }
    panel->show();
    // Told again once mapped: the window manager reads the states when it takes the window
    // on, and from then on only through requests.
    hints_->apply(*panel, settings_.widgetLevel());
    if (hints_->placesWindows()) {
        qCInfo(widgetLog) << "widget shown at" << f;
    } else {
        qCInfo(widgetLog) << "widget shown where the compositor places it";
    }
    if (fades) {
        fade(1.0, nullptr);
    }
}

void FloatingWidgetController::hide()
{
    if (!isShown_ || !panel_) {
        return;
    }
    isShown_ = false;
    const std::int64_t generation = ++visibilityGeneration_;
    if (reduceMotion() || !hints_->setsWindowOpacity()) {
        fade_.stop();
        fadeCompletion_ = nullptr;
        panel_->hide();
        return;
    }
    fade(0.0, [this, generation] {
        // A show during the fade keeps the panel: only the latest hide orders it out.
        if (visibilityGeneration_ == generation && panel_) {
            panel_->hide();
        }
    });
}

void FloatingWidgetController::fade(double to, std::function<void()> completion)
{
    fade_.stop();
    fade_.setStartValue(panel_ ? panel_->windowOpacity() : 0.0);
    fade_.setEndValue(to);
    fadeCompletion_ = std::move(completion);
    fade_.start();
}

WidgetPanel* FloatingWidgetController::makePanel()
{
    const QPointer<FloatingWidgetController> self(this);
    WidgetActions forwarding{
        [self] {
            if (self) {
                self->actions_.callOpenDashboard();
            }
        },
        [self] {
            if (self) {
                self->actions_.callOpenSettings();
            }
        },
        [self] {
            if (self) {
                self->actions_.callHide();
            }
        },
    };
    view_ = new FloatingWidgetView(store_, settings_, model_, std::move(forwarding), appearance_, skins_);
    view_->setLocale(locale_, timeZone_);
    panel_ = new WidgetPanel(view_);
    panel_->setMovesThroughWindowSystem(!hints_->placesWindows());
    panel_->resize(170, 170);
    panel_->onClick = [self](int count) {
        if (self) {
            self->handleClick(count);
        }
    };
    panel_->onDragStart = [self] {
        if (self) {
            self->dragStarted();
        }
    };
    panel_->onDragEnd = [self] {
        if (self) {
            self->dragEnded();
        }
    };
    panel_->onContextMenu = [self](QPoint global) {
        if (self && self->view_) {
            self->view_->showContextMenu(global);
        }
    };
    panel_->onCloseRequest = [self] {
        // Closed by the window manager: hidden as the menu's Hide Widget hides it, so the
        // setting says what the screen shows and switching the widget on brings it back.
        if (self) {
            self->settings_.setShowsFloatingWidget(false);
        }
    };
    panel_->onResize = [self] {
        if (self) {
            self->updateShape();
        }
    };
    // A move to a screen of another device pixel ratio keeps the panel's size in Qt's pixels
    // (no resize comes) while its size in the screen's pixels changes.
    panel_->winId();
    connect(panel_->windowHandle(), &QWindow::screenChanged, this, &FloatingWidgetController::updateShape);
    return panel_;
}

void FloatingWidgetController::applyLevel() { hints_->apply(*panel_, settings_.widgetLevel()); }

void FloatingWidgetController::updateShape()
{
    if (!panel_) {
        return;
    }
    const bool compositing = hints_->isCompositing();
    if (view_) {
        view_->setCompositing(compositing);
    }
    if (compositing && hints_->canSetInputRegion()) {
        // The panel casts its shadow in a margin of its window; clicks there reach the
        // window below.
        const bool dark = appearance_ && appearance_->current().colorScheme == Platform::ColorScheme::dark;
        panel_->setShadow(PanelShadow::shadows(dark), skins_.cornerRadius);
        hints_->setWindowShape(*panel_, QRect(), 0);
        hints_->setShadowMargins(*panel_, panel_->shadowMargins(), panel_->panelShape());
        return;
    }
    // A margin that cannot let clicks through would be an invisible band taking them: no
    // shadow then. Without a compositing manager transparent pixels would show black, so the
    // window's shape is cut to the rounded panel as well; with one, the corners are see-through.
    panel_->setShadow({}, skins_.cornerRadius);
    hints_->setWindowShape(*panel_, compositing ? QRect() : panel_->panelRect(), skins_.cornerRadius);
    hints_->setShadowMargins(*panel_, QMargins(), QRegion());
}

QRect FloatingWidgetController::frame(WidgetSize size) const
{
    std::optional<QPointF> saved;
    if (const auto p = settings_.widgetPosition()) {
        saved = QPointF(p->x, p->y);
    }
    return whole(WidgetPlacement::frameFor(size, saved, visibleScreenFrames()));
}

void FloatingWidgetController::resize(WidgetSize size)
{
    const QRect current = placedFrame_.value_or(frame(shownSize_));
    shownSize_ = size;
    const QRect f = whole(WidgetPlacement::resizedFrame(QRectF(current), size, visibleScreenFrames()));
    // Where the window system keeps the place to itself, the frame here is only a guess from
    // the saved place: saving it would overwrite a place the person chose under X11.
    if (hints_->placesWindows()) {
        settings_.setWidgetPosition(AppSettings::Point{static_cast<double>(f.x()), static_cast<double>(f.y())});
    }
    if (isShown_ && panel_) {
        placedFrame_ = f;
        setFrame(f, true);
    }
}

void FloatingWidgetController::screenParametersChanged()
{
    if (!isShown_ || !panel_) {
        return;
    }
    updateShape();
    const QRect f = frame(shownSize_);
    if (placedFrame_ == f) {
        return;
    }
    placedFrame_ = f;
    frameSpring_.finish();
    panel_->setPanelFrame(f);
}

void FloatingWidgetController::dragStarted() { frameSpring_.interrupt(); }

void FloatingWidgetController::dragEnded()
{
    if (!panel_) {
        return;
    }
    if (!hints_->placesWindows()) {
        // The compositor moved the window and does not say where to: Qt's geometry still
        // holds the place before the drag (or the screen's origin), which must not be saved.
        qCInfo(widgetLog) << "widget moved by the compositor; its place is not saved";
        return;
    }
    const QRect current = panel_->panelFrame();
    const QRect f = whole(WidgetPlacement::clampedFrame(QRectF(current), visibleScreenFrames()));
    placedFrame_ = f;
    settings_.setWidgetPosition(AppSettings::Point{static_cast<double>(f.x()), static_cast<double>(f.y())});
    if (f != current) {
        setFrame(f, true);
    }
}

void FloatingWidgetController::setFrame(const QRect& f, bool animated)
{
    if (!panel_) {
        return;
    }
    if (animated && !reduceMotion()) {
        frameSpring_.stop();
        if (panel_->isVisible()) {
            // The window moves with the panel; its shadow margin stays the same throughout.
            frameSpring_.animate(panel_, panel_->windowFrame(f), nullptr);
        } else {
            panel_->setPanelFrame(f);
        }
        return;
    }
    frameSpring_.finish();
    panel_->setPanelFrame(f);
}

void FloatingWidgetController::handleClick(int count)
{
    const WidgetState state = WidgetState::make(store_, store_.now());
    const WidgetMessage* message = state.message();
    const bool asksForSettings = state.isSignedOut() || (message && message->opensSettings);
    if (count == 1) {
        if (state.reading()) {
            faceBeforeClick_ = model_.face();
            model_.setFace(next(model_.face()));
            return;
        }
        faceBeforeClick_.reset();
        if (asksForSettings) {
            actions_.callOpenSettings();
        }
        return;
    }
    if (count == 2 && !asksForSettings) {
        if (faceBeforeClick_) {
            model_.setFace(*faceBeforeClick_);
            faceBeforeClick_.reset();
        }
        actions_.callOpenDashboard();
    }
}

} // namespace FeatureWidget

#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "CorlaEngine/Settings/WidgetSize.h"
#include "CorlaEngine/Settings/WidgetSkin.h"
#include "FeatureWidget/State/WidgetActions.h"
#include "FeatureWidget/State/WidgetState.h"
#include "FeatureWidget/View/WidgetRedrawSchedule.h"
#include "FeatureWidget/View/WidgetSkinCatalog.h"
#include "FeatureWidget/View/WidgetStage.h"
#include "Platform/Appearance.h"
#include "Platform/WallClockTimer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QMenu;

namespace CorlaEngine {
class AppSettings;
class GlucoseStore;
} // namespace CorlaEngine

namespace FeatureWidget {

class WidgetPanelModel;

/// The content of the desktop widget: at every render it builds the widget state from the
/// store at the store's own date and draws it through the chosen skin (a `WidgetStage` in a
/// view host, which runs the skin's transitions). It redraws when what it reads changes and
/// at the entries of its redraw schedule (whole minutes of the reading's age, the store's
/// display changes) — only while it is visible. It is one accessible button with a spoken
/// label and value, a default action and named actions, and it carries the widget's context
/// menu.
class FloatingWidgetView final : public QWidget {
    Q_OBJECT
public:
    /// How long a growing widget keeps its small layout while the window grows.
    static constexpr double relayoutDelay = 0.45;

    FloatingWidgetView(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings, WidgetPanelModel& model,
                       WidgetActions actions, Platform::AppearanceSource* appearance, WidgetSkinCatalog skins,
                       QWidget* parent = nullptr);
    ~FloatingWidgetView() override;

    /// The state at the store's current date, in the view's locale and time zone.
    WidgetState currentState() const;
    /// The face the skin is given: the model's face on a reading, the value face otherwise.
    WidgetFace faceOnShow() const;
    /// The size the skin lays itself out for (it may lag behind the setting while growing).
    CorlaEngine::WidgetSize layout() const { return layout_; }
    /// The skin on show (it follows the setting at once; the host cross-fades the change).
    CorlaEngine::WidgetSkin skin() const { return skin_; }
    /// What the window shows now.
    WidgetStage stage() const;
    /// The surroundings of the next paint.
    corla::RenderContext renderContext() const;
    /// What a screen reader is told the widget says: the spoken label and the face's spoken
    /// value of the state on show (drawn at the last render), not of the present moment.
    const QString& spokenLabel() const { return spokenLabel_; }
    const QString& spokenValue() const { return spokenValue_; }
    /// Without a compositing manager the panel is drawn opaque.
    void setCompositing(bool compositing);
    void setSkins(WidgetSkinCatalog skins);
    const WidgetSkinCatalog& skins() const { return skins_; }
    /// Locale and time zone of the texts (the system's by default).
    void setLocale(const QLocale& locale, const QTimeZone& timeZone);

    /// When the next scheduled redraw falls (none while hidden).
    std::optional<Date> nextRedraw() const { return nextRedraw_; }
    /// Paints so far (what the idle checks count).
    int paintCount() const { return paintCount_; }
    /// Whether a transition of the skin runs (only while visible).
    bool isAnimating() const;
    /// What the schedule's timer does: redraws when the entry changed what is shown (a minute
    /// of the reading's age always does), and plans the next entry.
    void redrawNow();

    /// The default accessibility action: next face on a reading, Settings on the signed-out
    /// widget or a message that asks for it.
    void activate();
    /// The named accessibility actions, in order ("Show Trend" only on a reading).
    QStringList actionNames() const;
    void performAction(const QString& name);
    /// The context menu (Size, Skin, Keep on Top, Open Dashboard, Settings…, Hide Widget).
    QMenu* makeContextMenu(QWidget* parent);
    void showContextMenu(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void inputsChanged();
    void settingsSizeChanged();
    void setLayout(CorlaEngine::WidgetSize size);
    void skinChanged();
    /// Hands the host the state at the store's date, and plans the next scheduled redraw.
    void refresh();
    void schedule();
    WidgetState stateAt(Date now) const;
    WidgetStage stageAt(Date now) const;
    corla::RenderContext renderContext(Date now) const;
    bool reduceMotion() const;
    static WidgetState signature(WidgetState state);
    /// Tells a screen reader that the spoken label or value changed, when they did.
    void speakChanges(const WidgetState& state, const corla::RenderContext& c);

    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::AppSettings& settings_;
    WidgetPanelModel& model_;
    WidgetActions actions_;
    QPointer<Platform::AppearanceSource> appearance_;
    WidgetSkinCatalog skins_;
    QLocale locale_ = QLocale::system();
    QTimeZone timeZone_ = QTimeZone::systemTimeZone();
    bool compositing_ = true;

    CorlaEngine::WidgetSize layout_;
    corla::Corla::Animation layoutAnimation_;
    QTimer relayout_;
    CorlaEngine::WidgetSize pendingLayout_;

    CorlaEngine::WidgetSkin skin_;
    corla::ViewHost<WidgetStage>* host_ = nullptr;

    Platform::WallClockTimer redrawTimer_;
    std::optional<Date> nextRedraw_;
    /// Whether the next entry is a whole minute of the reading's age (its picture changes with
    /// time); any other entry is drawn only when it changes what is shown.
    bool nextRedrawAges_ = false;
    std::optional<WidgetState> painted_;
    QString spokenLabel_;
    QString spokenValue_;
    int paintCount_ = 0;
};

} // namespace FeatureWidget

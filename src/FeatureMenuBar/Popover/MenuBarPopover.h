#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Rendering/ButtonHost.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "FeatureMenuBar/Popover/PopoverHero.h"
#include "FeatureMenuBar/Popover/PopoverMessage.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "FeatureMenuBar/Popover/TodaySection.h"
#include "Platform/Appearance.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace CorlaEngine {
class AppSettings;
class GlucoseStore;
} // namespace CorlaEngine

namespace Platform {
class WallClockTimer;
}

namespace FeatureMenuBar {

class ActionRows;
class ChartSection;
class NoticeView;
class PopoverHeader;

/// The content of the tray item's popover: a 360-point column on glass with the header, the
/// current reading with its notice, chart and today's time in range (or a message when signed
/// out or without readings), and the four action rows that the arrow keys walk. It owns no
/// data: it reads the store and the settings, shares the model with the controller, and
/// sends every request as one command. It is drawn again when what it reads changes, and
/// by time only at each whole minute of the latest reading's age and at the store's next
/// display change.
class MenuBarPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 360;
    static constexpr double cornerRadius = 24;
    static constexpr int sectionPadding = 16;
    static constexpr int contentWidth = panelWidth - 2 * sectionPadding;

    MenuBarPopover(const CorlaEngine::GlucoseStore& store, const CorlaEngine::AppSettings& settings,
                   PopoverModel& model, std::function<void(PopoverCommand)> perform, QWidget* parent = nullptr);
    ~MenuBarPopover() override;

    /// The surroundings (appearance, locale, time zone); the popover sets the moment itself.
    void setContext(const corla::RenderContext& context);
    /// The surroundings it draws in.
    const corla::RenderContext& context() const { return context_; }
    /// Follows the desktop's appearance from now on.
    void setAppearanceSource(Platform::AppearanceSource* source);

    /// Draws everything afresh for the store's current moment and plans the next time-based
    /// redraw.
    void redrawNow();
    /// The moment of the planned time-based redraw, while shown.
    std::optional<corla::Date> scheduledRedraw() const { return scheduledRedraw_; }
    /// How many times the content was drawn afresh.
    int redrawCount() const { return redrawCount_; }

    /// What the popover shows in its body.
    enum class Body { signedOut, noData, reading };
    Body body() const { return body_; }

    PopoverHeader& header() const { return *header_; }
    ChartSection& chartSection() const { return *chart_; }
    NoticeView& noticeView() const { return *notice_; }
    ActionRows& actionRows() const { return *rows_; }
    const PopoverHero& hero() const { return hero_->view(); }
    /// Paints the glass opaque (no compositing manager shows through a translucent window).
    void setOpaqueBackground(bool opaque);
    const TodaySection& today() const { return today_->view(); }
    const PopoverMessage& message() const;
    /// The message's button, when the body shows one.
    QPushButton* messageButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Gives the focus to the reading, or to the message shown in its place.
    void focusFirst();
    void requestRedraw();
    void armSchedule(corla::Date now);
    corla::RenderContext contentContext() const;

    const CorlaEngine::GlucoseStore& store_;
    const CorlaEngine::AppSettings& settings_;
    PopoverModel& model_;
    std::function<void(PopoverCommand)> perform_;
    corla::RenderContext context_;
    QPointer<Platform::AppearanceSource> appearance_;
    QMetaObject::Connection appearanceConnection_;
    QMetaObject::Connection focusConnection_;

    PopoverHeader* header_;
    corla::ButtonHost<PopoverMessage>* signedOut_;
    corla::ButtonHost<PopoverMessage>* noData_;
    QWidget* reading_;
    corla::ViewHost<PopoverHero>* hero_;
    NoticeView* notice_;
    ChartSection* chart_;
    bool opaqueBackground_ = false;
    corla::ViewHost<TodaySection>* today_;
    QWidget* divider_;
    ActionRows* rows_;

    Body body_ = Body::signedOut;
    std::unique_ptr<Platform::WallClockTimer> timer_;
    std::optional<corla::Date> scheduledRedraw_;
    bool redrawPending_ = false;
    bool stale_ = true;
    int redrawCount_ = 0;
};

} // namespace FeatureMenuBar

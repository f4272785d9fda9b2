#pragma once

#include "CorlaDesign/Rendering/RenderContext.h"
#include "QuarnelBrenlowe/AlertDelivery/Notices/DashboardNotices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace Platform {
class AppearanceSource;
}

namespace QuarnelBrenlowe {

/// The notice area above the dashboard: the cards that apply, stacked 8 points apart, at most
/// 760 points wide and centred, with 24 points at the sides and 12 above. With no card it
/// takes no room. It holds no state of its own: each `inputsChanged()` reads the inputs again
/// and brings the cards up to date. A card whose key is new fades in, one whose key is gone
/// fades out (the quick ease under Reduce Motion), and a card whose key stays is changed in
/// place without animation.
class DashboardNoticesView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double maximumWidth = 760;
    static constexpr double sideMargin = 24;
    static constexpr double topMargin = 12;
    static constexpr double cardSpacing = 8;

    DashboardNoticesView(std::function<DashboardNoticeInputs()> inputs, DashboardNoticeActions actions,
                         QWidget* parent = nullptr);
    ~DashboardNoticesView() override;

    /// Follows the desktop's appearance (colours, Reduce Motion) from now on.
    void setAppearanceSource(Platform::AppearanceSource* source);
    /// The appearance when no source is set (snapshots and tests).
    void setContext(const corla::RenderContext& context);

    /// The keys of the cards shown, top to bottom, leaving cards left out.
    QStringList cardKeys() const;
    /// The widget of the shown card with that key; none when there is none.
    QWidget* cardWidget(const QString& key) const;
    /// Whether a card is fading in or out.
    bool isAnimating() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    /// Reads the inputs again and updates the cards.
    void inputsChanged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Card;

    corla::RenderContext currentContext() const;
    int columnWidth(int width) const;
    void placeColumn();
    void fade(Card& card, bool in);
    void removeCard(QWidget* widget);

    std::function<DashboardNoticeInputs()> inputs_;
    DashboardNoticeActions actions_;
    corla::RenderContext context_;
    QPointer<Platform::AppearanceSource> appearance_;
    QMetaObject::Connection appearanceConnection_;
    QWidget* column_;
    std::vector<Card> cards_;
};

} // namespace QuarnelBrenlowe

#pragma once

#include "CorlaDesign/Rendering/ViewHost.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "FeatureMenuBar/Popover/RefreshButton.h"

#include <QWidget>

#include <functional>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureMenuBar {

/// One line of text in one font and style, cut with an ellipsis when too long.
struct TitleText {
    QString text;
    double maxWidth = 0;

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// The popover's top line: the followed person's name, the demo chip in demo mode and, once
/// there is a reading, the refresh button.
class PopoverHeader final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 28;

    PopoverHeader(std::function<void(PopoverCommand)> perform, QWidget* parent = nullptr);

    void update(const CorlaEngine::GlucoseStore& store, corla::Date now, const corla::RenderContext& context);

    QString title() const { return title_->view().text; }
    bool showsDemoChip() const { return demo_->isVisibleTo(this); }
    RefreshButton& refreshButton() const { return *refresh_; }
    bool showsRefreshButton() const { return refresh_->isVisibleTo(this); }

private:
    corla::ViewHost<TitleText>* title_;
    corla::ViewHost<corla::StatusChip>* demo_;
    RefreshButton* refresh_;
};

} // namespace FeatureMenuBar

#pragma once

#include "CorlaDesign/Rendering/ButtonHost.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "FeatureMenuBar/Popover/NoticeCard.h"
#include "FeatureMenuBar/Popover/PopoverNotice.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace FeatureMenuBar {

/// Shows the popover's notice: a connection error as the design's compact error banner with
/// its recovery button, anything else as a small card. Hidden without a notice.
class NoticeView final : public QWidget {
    Q_OBJECT

public:
    NoticeView(std::function<void(PopoverCommand)> perform, QWidget* parent = nullptr);

    void setNotice(const std::optional<PopoverNotice>& notice, const corla::RenderContext& context, double width);
    const std::optional<PopoverNotice>& notice() const { return notice_; }
    /// The banner's recovery button, while an error with one is shown.
    QPushButton* actionButton() const;

    /// The error banner for a notice's error: the error's own symbol, headline and recovery
    /// button, which sends the command the error asks for.
    static corla::ErrorBanner banner(const corla::CorlaError& error, std::function<void(PopoverCommand)> perform,
                                     double width);

private:
    std::function<void(PopoverCommand)> perform_;
    std::optional<PopoverNotice> notice_;
    corla::ButtonHost<corla::ErrorBanner>* banner_ = nullptr;
    corla::ViewHost<NoticeCard>* card_ = nullptr;
};

} // namespace FeatureMenuBar

/*
 * Lays out a title at the leading edge and an optional, replaceable accessory at the trailing
 * edge, with a stretch between them.
 */
#include "FeatureDashboard/Views/SectionHeader.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include <QHBoxLayout>

namespace FeatureDashboard {

DashboardSectionHeader::DashboardSectionHeader(corla::widgets::Theme& theme, const QString& title,
                                               QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , title_(new corla::widgets::TextLabel(theme, title, corla::TextStyle::title3, corla::widgets::Ink::primary,
                                            corla::FontWeight::semibold, this))
{
    corla::markAsHeading(title_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setMinimumHeight(minimumHeight);
    // Comes last because it adds to the row layout installed above.
    setAccessory(accessory);
}

void DashboardSectionHeader::setTitle(const QString& title)
{
    title_->setText(title);
}

void DashboardSectionHeader::setAccessory(QWidget* accessory)
{
    // Passing the current accessory again must stop here, or it would be disposed of and then
    // added back. Passing null removes the accessory and leaves the title and stretch.
    if (accessory == accessory_) {
        return;
    }
    if (accessory_ != nullptr) {
        corla::widgets::dispose(accessory_);
    }
    accessory_ = accessory;
    if (accessory_ != nullptr) {
        static_cast<QHBoxLayout*>(layout())->addWidget(accessory_, 0, Qt::AlignVCenter);
    }
}

} // namespace FeatureDashboard

#include "FeatureSettings/Panes/WidgetPane.h"

namespace FeatureSettings {

WidgetPane::WidgetPane(const SettingsPaneContext& context, QWidget* parent) : SettingsForm(context.theme, parent)
{
    FormSection* section = addSection();
    section->addRow(new LabelledRow(context.theme, QStringLiteral("This pane isn’t part of this version yet."),
                                    new QWidget));
}

} // namespace FeatureSettings

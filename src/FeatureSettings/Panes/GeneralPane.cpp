#include "FeatureSettings/Panes/GeneralPane.h"

namespace FeatureSettings {

GeneralPane::GeneralPane(const SettingsPaneContext& context, QWidget* parent) : SettingsForm(context.theme, parent)
{
    FormSection* section = addSection();
    section->addRow(new LabelledRow(context.theme, QStringLiteral("This pane isn’t part of this version yet."),
                                    new QWidget));
}

} // namespace FeatureSettings

#pragma once

#include "CorlaDesign/GlucoseReadout.h"
#include "CorlaDesign/Rendering/ViewHost.h"
#include "FeatureSettings/Components/SegmentedPicker.h"
#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"

namespace FeatureSettings {

/// The first tab: the unit with a sample reading and the target range in it, how much the
/// dashboard chart shows when it opens, and whether the application opens at login. Reads
/// and writes the settings at once; follows the settings and the store.
class GeneralPane final : public SettingsForm {
    Q_OBJECT
public:
    explicit GeneralPane(const SettingsPaneContext& context, QWidget* parent = nullptr);

    PickerBox& unitPicker() const { return *unitPicker_; }
    LabelledRow& sampleRow() const { return *sampleRow_; }
    const corla::GlucoseReadout& sampleReadout() const { return sample_->view(); }
    TextLabel& rangeLabel() const { return *range_; }
    SegmentedPicker& chartSpanPicker() const { return *chartSpan_; }
    FormSwitch& loginSwitch() const { return *login_; }
    InlineNotice& approvalNotice() const { return *approval_; }
    InlineNotice& errorNotice() const { return *error_; }
    TextLabel& startupFooter() const { return *startupFooter_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshGlucose();
    void refreshChartSpan();
    void refreshStartup();

    CorlaEngine::GlucoseStore& store_;
    PickerBox* unitPicker_;
    corla::ViewHost<corla::GlucoseReadout>* sample_;
    LabelledRow* sampleRow_;
    TextLabel* sampleLabel_;
    TextLabel* range_;
    SegmentedPicker* chartSpan_;
    FormSwitch* login_;
    InlineNotice* approval_;
    InlineNotice* error_;
    TextLabel* startupFooter_;
};

} // namespace FeatureSettings

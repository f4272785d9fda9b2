#pragma once

#include "FeatureSettings/Window/SettingsPane.h"

#include <QObject>

#include <map>

namespace FeatureSettings {

/// The measured content height of each pane, in points, for the life of one settings
/// window, so that a tab shown again takes its last height at once. Main thread only.
class PaneHeights final : public QObject {
    Q_OBJECT
public:
    /// The tallest a pane is shown; a taller one scrolls.
    static constexpr double maximumHeight = 680;

    using Values = std::map<SettingsPane, double>;

    using QObject::QObject;

    const Values& values() const { return values_; }
    /// Replaces every entry; tells only when the new values differ.
    void setValues(Values values);
    /// Records a measured content height: raised to the next whole point and stored for
    /// the pane; a height of 0 or less leaves the stored one as it was.
    void record(SettingsPane pane, double measured);
    /// The height the pane is shown at: the stored one, else the pane's default, capped
    /// at `maximum`.
    double displayed(SettingsPane pane, double maximum = maximumHeight) const;

signals:
    void changed();

private:
    Values values_;
};

} // namespace FeatureSettings

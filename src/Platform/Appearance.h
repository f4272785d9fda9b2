#pragma once

#include <QObject>

// The desktop's appearance as one injected value: light or dark, increased contrast, and
// the two accessibility switches that change how views draw and move. Views never ask the
// desktop themselves; they are handed an AppearanceSource.
namespace Platform {

enum class ColorScheme { light, dark };
enum class ColorSchemeContrast { standard, increased };

struct AppearanceSettings {
    ColorScheme colorScheme = ColorScheme::light;
    ColorSchemeContrast contrast = ColorSchemeContrast::standard;
    bool reduceMotion = false;
    bool reduceTransparency = false;

    friend bool operator==(const AppearanceSettings&, const AppearanceSettings&) = default;
};

/// Where the appearance comes from. `changed` is emitted only when `current()` changes.
class AppearanceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AppearanceSource() override;

    virtual AppearanceSettings current() const = 0;

signals:
    void changed(Platform::AppearanceSettings settings);
};

/// An appearance set by hand: tests, snapshots, and the switches the desktop has no
/// setting for.
class ManualAppearanceSource final : public AppearanceSource {
    Q_OBJECT
public:
    explicit ManualAppearanceSource(AppearanceSettings settings = {}, QObject* parent = nullptr);

    AppearanceSettings current() const override { return settings_; }
    void set(AppearanceSettings settings);

private:
    AppearanceSettings settings_;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::AppearanceSettings)

#pragma once

#include <QObject>
#include <QRectF>

#include <vector>

class QScreen;

namespace FeatureWidget {

/// The screens the panel may sit on: each screen's available area (without panels and
/// docks) in the desktop's coordinates, the primary screen first. `changed` is emitted when
/// screens come, go, move or change their available area.
class PanelScreens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PanelScreens() override;
    /// Read anew on every call, never cached.
    virtual std::vector<QRectF> availableFrames() const = 0;
signals:
    void changed();
};

/// The screens Qt knows (QScreen), followed as they change.
class QtPanelScreens final : public PanelScreens {
    Q_OBJECT
public:
    explicit QtPanelScreens(QObject* parent = nullptr);
    std::vector<QRectF> availableFrames() const override;

private:
    void follow(QScreen* screen);
};

/// Screens set by hand (tests and previews).
class FixedPanelScreens final : public PanelScreens {
    Q_OBJECT
public:
    explicit FixedPanelScreens(std::vector<QRectF> frames, QObject* parent = nullptr);
    std::vector<QRectF> availableFrames() const override { return frames_; }
    void set(std::vector<QRectF> frames);

private:
    std::vector<QRectF> frames_;
};

} // namespace FeatureWidget

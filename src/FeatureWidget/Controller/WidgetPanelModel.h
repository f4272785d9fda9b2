#pragma once

#include "FeatureWidget/State/WidgetFace.h"

#include <QObject>

namespace FeatureWidget {

/// The face on show, shared by the controller (clicks) and the hosted view (accessibility
/// actions, drawing). Setting the face it already has notifies nobody.
class WidgetPanelModel final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    WidgetFace face() const { return face_; }
    void setFace(WidgetFace face)
    {
        if (face == face_) {
            return;
        }
        face_ = face;
        emit faceChanged(face);
    }

signals:
    void faceChanged(FeatureWidget::WidgetFace face);

private:
    WidgetFace face_ = WidgetFace::value;
};

} // namespace FeatureWidget

#pragma once

#include "FeatureSettings/WidgetKit.h"

#include <QMessageBox>

namespace FeatureSettings {

/// A window-modal question over a pane, in the application's text face and colours: the
/// title also heads the message, the cancelling button is the default and answers Escape,
/// and the box deletes itself once closed. The caller connects the two buttons and opens it.
struct ConfirmationBox {
    QMessageBox* box;
    QPushButton* cancel;
    QPushButton* confirm;

    static ConfirmationBox make(Theme& theme, QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& message, const QString& cancelTitle, const QString& confirmTitle);
};

} // namespace FeatureSettings

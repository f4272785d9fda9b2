/*
 * Builds a two-button message box in the pane font and the theme's palette, and returns it
 * unopened with both buttons, so that the caller can connect them before showing it.
 */
#include "FeatureSettings/Components/ConfirmationBox.h"

#include <QPushButton>

namespace FeatureSettings {

ConfirmationBox ConfirmationBox::make(Theme& theme, QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                      const QString& message, const QString& cancelTitle, const QString& confirmTitle)
{
    auto* box = new QMessageBox(parent);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    // Qt's own dialogs take the toolkit's default face; this one speaks as the panes do.
    box->setFont(Theme::font(corla::TextStyle::body));
    applyPalette(*box, theme);
    QPushButton* cancel = box->addButton(cancelTitle, QMessageBox::RejectRole);
    QPushButton* confirm = box->addButton(confirmTitle, QMessageBox::DestructiveRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Closing deletes the box and, with it, the two buttons it owns, so none of the three returned
    // pointers may be used after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return {box, cancel, confirm};
}

} // namespace FeatureSettings

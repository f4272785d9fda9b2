#pragma once

#include <QIcon>
#include <QString>

class QDialog;
class QWidget;

namespace QuarnelBrenlowe {

// The credits of the About panel as rich text: the safety notes (a bold heading and a
// secondary body each, centred) and, last and without a line break after it, the
// acknowledgement of the public descriptions of the LibreLinkUp protocol.
QString aboutCredits();

// The About panel: the application's icon, name and version with the credits. One panel at a
// time; asking again brings it forward. Returns the panel (it deletes itself when closed).
QDialog* showAboutPanel(const QIcon& icon, QWidget* parent = nullptr);

} // namespace QuarnelBrenlowe

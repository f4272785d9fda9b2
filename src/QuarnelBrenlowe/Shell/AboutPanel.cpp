/*
 * Builds the text of the About panel and shows it in a dialog that does not block its caller. The
 * fixed notes are escaped and joined into one piece of HTML, which a label in the dialog displays
 * under the icon, name and version. A static guarded pointer remembers the open dialog between
 * calls, and it clears itself when closing deletes that dialog.
 */
#include "QuarnelBrenlowe/Shell/AboutPanel.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

namespace QuarnelBrenlowe {

namespace {

struct Note {
    const char* heading;
    const char* body;
};

// The credits show these in array order, so a new entry needs no other change. The texts are plain
// UTF-8, not markup.
constexpr Note notes[] = {
    {"Not a medical device",
     "Don’t make treatment decisions with Quarnel Brenlowe. Before acting on a reading, check it with the sensor’s "
     "own app or a blood glucose meter."},
    {"Readings can be late or missing",
     "They travel from the sensor through a phone and LibreLinkUp. When any link fails, or this computer sleeps, "
     "Quarnel Brenlowe can’t show readings or alert you."},
    {"Unofficial",
     "Not affiliated with or endorsed by Abbott. FreeStyle Libre and LibreLinkUp are trademarks of Abbott."},
};

constexpr const char* acknowledgement =
    "Reads LibreLinkUp the way the public descriptions of its protocol, written and shared by the open-source "
    "community, explain it.";

// Without the escaping, a '<' or '&' in a note would be read as markup by the rich text label.
QString escaped(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

} // namespace

QString aboutCredits()
{
    // The colour is read once per call and written into the HTML as a fixed value.
    const QPalette palette = QApplication::palette();
    const QString secondary = palette.color(QPalette::PlaceholderText).name();
    QString html = QStringLiteral("<div align=\"center\">");
    for (const Note& note : notes) {
        // The three values go into one arg() call, which replaces all places in a single pass: a
        // "%1" inside a note's text would stay as it is, where chained calls could fill it in.
        html += QStringLiteral("<p style=\"margin-bottom:6px\"><b>%1</b><br/><span style=\"color:%2\">%3</span></p>")
                    .arg(escaped(note.heading), secondary, escaped(note.body));
    }
    html += QStringLiteral("<p style=\"color:%1\">%2</p></div>").arg(secondary, escaped(acknowledgement));
    return html;
}

QDialog* showAboutPanel(const QIcon& icon, QWidget* parent)
{
    static QPointer<QDialog> open;
    // While a panel is open, the `icon` and `parent` of a later call go unused.
    if (open) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* dialog = new QDialog(parent);
    // Deletion on close is also what empties `open`, so the next call builds a new panel.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("About Quarnel Brenlowe"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);

    auto* image = new QLabel(dialog);
    image->setAlignment(Qt::AlignCenter);
    if (!icon.isNull()) {
        image->setPixmap(icon.pixmap(96, 96));
    }
    layout->addWidget(image);

    auto* name = new QLabel(QStringLiteral("Quarnel Brenlowe"), dialog);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    QFont bold = name->font();
    bold.setBold(true);
    // Sizes are relative to the label's own font: from 10 points the name becomes 13, and the
    // credits below 8.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    layout->addWidget(name);

    auto* version = new QLabel(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()), dialog);
    version->setTextFormat(Qt::PlainText);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);

    auto* credits = new QLabel(aboutCredits(), dialog);
    credits->setTextFormat(Qt::RichText);
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignCenter);
    QFont small = credits->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    credits->setFont(small);
    // The fixed width sets where the credits wrap; with the side margins of 24 each, the content
    // asks for at least 368.
    credits->setFixedWidth(320);
    layout->addWidget(credits, 0, Qt::AlignHCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so its click arrives as rejected().
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);

    open = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace QuarnelBrenlowe

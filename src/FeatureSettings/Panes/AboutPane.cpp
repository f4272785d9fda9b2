/*
 * Lays out the About tab as a form of three sections: a header with icon, name and version, the
 * medical notices, and the acknowledgement. Everything is built once in the constructor from the
 * context, with no updates of the texts afterwards. Where several labels belong together, their
 * container gets one joined accessible name, made from the same strings that the labels show. The
 * notices come from the list that the onboarding shows too, so a change to it appears in both
 * places.
 */
#include "FeatureSettings/Panes/AboutPane.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "FeatureSettings/Components/SettingsIcon.h"
#include "FeatureSettings/Onboarding/StepParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace FeatureSettings {

// Shown as a line in the header and also joined into the header's spoken name.
const QString AboutPane::description = QStringLiteral("Live FreeStyle Libre glucose on your computer.");
// No single project is named: the application follows the protocol as the open-source
// community has described it in public.
const QString AboutPane::acknowledgementTitle = QStringLiteral("The open-source community");
// The visible row and its accessible name both take their words from here.
const QString AboutPane::acknowledgementText =
    QStringLiteral("Quarnel Brenlowe reads LibreLinkUp the way the public descriptions of its protocol, written and "
                   "shared by the open-source community, explain it.");

NoticeRow::NoticeRow(Theme& theme, const MedicalNotice& notice, QWidget* parent) : QWidget(parent)
{
    // Built from pointer and length, so the notice's text needs no terminating zero. The decoded
    // strings serve both the label and the spoken name.
    const QString title = QString::fromUtf8(notice.title.data(), static_cast<qsizetype>(notice.title.size()));
    const QString message = QString::fromUtf8(notice.message.data(), static_cast<qsizetype>(notice.message.size()));
    auto* row = new QHBoxLayout(this);
    // Takes just the top and bottom of the shared row margins, each made 2 larger, and leaves the
    // sides at zero.
    row->setContentsMargins(0, FormSection::rowMargins.top() + 2, 0, FormSection::rowMargins.bottom() + 2);
    row->setSpacing(10);
    row->addWidget(new SettingsIcon(theme, std::string(notice.symbol), SettingsIcon::Tint::neutral()), 0, Qt::AlignTop);
    auto* label = new RowLabel(theme, title, message);
    row->addWidget(label, 1);
    setAccessibleName(corla::SpokenText::join({title, message}));
}

// The name and version labels are created without a parent; adding them to the header's column
// below hands them to header_, and addRow() then places the header in the form.
AboutPane::AboutPane(const SettingsPaneContext& context, QWidget* parent)
    : SettingsForm(context.theme, parent), header_(new QWidget),
      name_(new TextLabel(context.theme, context.about.name, corla::TextStyle::title2, Ink::primary,
                          corla::FontWeight::bold)),
      version_(new TextLabel(context.theme, context.about.versionText(), corla::TextStyle::body, Ink::secondary))
{
    Theme& theme = context.theme;
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 4 + FormSection::rowMargins.top(), 0, 4 + FormSection::rowMargins.bottom());
    column->setSpacing(4);
    auto* icon = new AppIconView(theme, context.iconOrApplicationIcon(), 80);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    name_->setAlignment(Qt::AlignHCenter);
    column->addWidget(name_);
    version_->setAlignment(Qt::AlignHCenter);
    // Lets the user select the version with the mouse and copy it.
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version_);
    auto* line = new TextLabel(theme, description, corla::TextStyle::body, Ink::secondary);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    // Read as one element. The name is fixed here, so code that changes nameLabel() or
    // versionLabel() later must set it again.
    header_->setAccessibleName(corla::SpokenText::join({context.about.name, context.about.versionText(), description}));
    addSection()->addRow(header_);

    FormSection* important = addSection(QStringLiteral("Important"));
    // One row for each entry, in the order of the list.
    for (const MedicalNotice& notice : MedicalNotice::all) {
        important->addRow(new NoticeRow(theme, notice));
    }

    FormSection* thanks = addSection(QStringLiteral("Acknowledgements"));
    auto* label = new RowLabel(theme, acknowledgementTitle, acknowledgementText);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    // This row uses the shared margins on all four sides, unlike NoticeRow, which keeps just the
    // vertical ones.
    rowLayout->setContentsMargins(FormSection::rowMargins);
    rowLayout->addWidget(label, 1);
    row->setAccessibleName(corla::SpokenText::join({acknowledgementTitle, acknowledgementText}));
    thanks->addRow(row);
}

} // namespace FeatureSettings

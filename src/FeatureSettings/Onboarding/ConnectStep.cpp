/*
 * Builds the account step of onboarding and swaps its whole page when the account or demo mode
 * calls for another face. Account and settings signals lead to rebuild, which discards the old
 * page and creates a new one, while sign-in phase changes only adjust the existing form through
 * updateForPhase. The connected page is a ConnectedSummary, which writes a picked person to the
 * settings and the account and follows later changes to the stored selection. Member pointers to
 * page widgets are valid only for the current page, so they are null on the other faces.
 */
#include "FeatureSettings/Onboarding/ConnectStep.h"

#include "FeatureSettings/WidgetKit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace FeatureSettings {

namespace {

// Used for both the sign-in form and the summary's card, so the two faces have the same width.
constexpr int formWidth = 340;

/// A label that checks its radio button when clicked, so a wrapping name is as easy to
/// choose as the button itself.
class OptionLabel final : public QObject {
public:
    OptionLabel(QRadioButton* button, QObject* parent) : QObject(parent), button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Going through click() gives the same toggled signal as pressing the button, so the
        // choice takes one path. Returning true stops the label from handling the release as well.
        if (event->type() == QEvent::MouseButtonRelease && button_ && button_->isEnabled()) {
            button_->click();
            return true;
        }
        return false;
    }

private:
    // The filter belongs to the label, not to the button, so the pointer is guarded in case the
    // button goes first.
    QPointer<QRadioButton> button_;
};

} // namespace

// --- ConnectedSummary ---

ConnectedSummary::ConnectedSummary(Theme& theme, OnboardingStore& store, AccountService& account,
                                   const std::string& email, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , account_(&account)
    , people_(account.patients())
    , header_(new StepHeader(theme, QStringLiteral("You’re Connected"),
                             QStringLiteral("Signed in to LibreLinkUp as ") + QString::fromStdString(email)
                                 + QLatin1Char('.'),
                             new StepSymbol(theme, "checkmark.circle")))
{
    // Two or more people get a picker, one gets a plain name row, and with none the card stays
    // null.
    CardFrame* card = nullptr;
    if (people_.size() >= 2) {
        card = new CardFrame(theme, 12);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        const QString question = QStringLiteral("Whose readings should Quarnel Brenlowe show?");
        auto* questionLabel = new TextLabel(theme, question, corla::TextStyle::headline);
        questionLabel->setWordWrap(true);
        column->addWidget(questionLabel);
        auto* group = new QButtonGroup(card);
        group->setExclusive(true);
        auto* options = new QVBoxLayout;
        options->setSpacing(6);
        for (const corla::Patient& person : people_) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* button = new QRadioButton;
            button->setStyle(ChromeStyle::shared());
            const QString name = QString::fromStdString(person.displayName());
            button->setAccessibleName(name);
            auto* label = new TextLabel(theme, name, corla::TextStyle::body);
            label->setWordWrap(true);
            label->installEventFilter(new OptionLabel(button, label));
            row->addWidget(button, 0, Qt::AlignTop);
            row->addWidget(label, 1);
            options->addLayout(row);
            group->addButton(button);
            // Buttons are added in the order of people_, so options_[i] stands for people_[i].
            // showSelection relies on these matching indexes.
            options_.push_back(button);
            // The id is captured by value because the loop variable refers to a list entry. An
            // exclusive switch toggles two buttons, one off and one on, and only the one turning
            // on stores a choice.
            connect(button, &QRadioButton::toggled, this, [this, id = person.id](bool on) {
                if (on) {
                    choose(id);
                }
            });
        }
        column->addLayout(options);
        auto* hint = new TextLabel(theme, QStringLiteral("You can switch at any time in Settings › Account."),
                                   corla::TextStyle::callout, Ink::secondary);
        hint->setWordWrap(true);
        column->addWidget(hint);
        // Marks the starting choice once all buttons exist. It does not write to the settings,
        // since showSelection blocks the button's signals.
        showSelection();
    } else if (people_.size() == 1) {
        card = new CardFrame(theme, 12);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(12);
        row->addWidget(new SymbolView(theme, "person.crop.circle.fill", 30, QSizeF(34, 34), Ink::secondary));
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(new TextLabel(theme, QStringLiteral("Showing readings for"), corla::TextStyle::callout,
                                        Ink::secondary));
        const QString name = QString::fromStdString(people_.front().displayName());
        auto* nameLabel = new TextLabel(theme, name, corla::TextStyle::headline);
        nameLabel->setWordWrap(true);
        column->addWidget(nameLabel);
        row->addLayout(column, 1);
        card->setAccessibleName(QStringLiteral("Showing readings for ") + name);
        singleRow_ = card;
    }
    if (card != nullptr) {
        card->setFixedWidth(formWidth);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredColumn({header_, card}, 24, 32));
    // A selection changed elsewhere moves the mark here too.
    connect(&store_.settings(), &CorlaEngine::AppSettings::selectedPatientIDChanged, this,
            &ConnectedSummary::showSelection);
}

// A stored id is returned even when nobody in the list has it, and the picker then checks no
// button. With nothing stored and people A and B, the result is A's id; with no people it is an
// empty string.
std::string ConnectedSummary::selection(const CorlaEngine::AppSettings& settings,
                                        const std::vector<corla::Patient>& people)
{
    if (settings.selectedPatientID()) {
        return *settings.selectedPatientID();
    }
    return people.empty() ? std::string() : people.front().id;
}

void ConnectedSummary::showSelection()
{
    const std::string chosen = selection(store_.settings(), people_);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (people_[i].id == chosen && !options_[i]->isChecked()) {
            // Without the blocker, setChecked would emit toggled and choose would write back a
            // selection that is only being displayed. The button group still unchecks the previous
            // button, whose toggled(false) is ignored.
            const QSignalBlocker quiet(options_[i]);
            options_[i]->setChecked(true);
        }
    }
}

void ConnectedSummary::choose(const std::string& id)
{
    store_.settings().setSelectedPatientID(id);
    // The choice is kept in the settings even if the account object no longer exists.
    if (account_) {
        account_->selectPatient(id);
    }
}

// --- ConnectStep ---

ConnectStep::ConnectStep(Theme& theme, OnboardingStore& store, AccountService& account, SignInModel& signIn,
                         Actions actions, QWidget* parent)
    : QWidget(parent), theme_(theme), store_(store), account_(&account), signIn_(&signIn), actions_(std::move(actions))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout created just above, because rebuild adds the page through layout().
    rebuild();
    connect(&account, &AccountService::emailChanged, this, &ConnectStep::rebuildIfFaceChanged);
    // ConnectedSummary copies the list of people when it is built, so a new list needs a new
    // summary. The other faces show no people and stay as they are.
    connect(&account, &AccountService::patientsChanged, this, [this] {
        if (face_ == Face::connected) {
            rebuild();
        }
    });
    // Handed to the existing form, so a new server list does not replace the page.
    connect(&account, &AccountService::serversChanged, this, [this] {
        if (fields_ != nullptr && account_) {
            fields_->setServers(account_->servers());
        }
    });
    connect(&store.settings(), &CorlaEngine::AppSettings::isDemoModeEnabledChanged, this,
            &ConnectStep::rebuildIfFaceChanged);
    connect(&signIn, &SignInModel::phaseChanged, this, &ConnectStep::updateForPhase);
}

// A signed-in account wins over demo mode: with an e-mail present and demo mode on, the face is
// connected.
ConnectStep::Face ConnectStep::faceFor(const AccountService& account, const CorlaEngine::AppSettings& settings)
{
    if (account.email()) {
        return Face::connected;
    }
    return settings.isDemoModeEnabled() ? Face::demo : Face::signIn;
}

// Leaves the page alone when the input changed but the face did not, for example when demo mode is
// switched while an account is connected.
void ConnectStep::rebuildIfFaceChanged()
{
    if (account_ && faceFor(*account_, store_.settings()) != face_) {
        rebuild();
    }
}

void ConnectStep::rebuild()
{
    if (!account_ || !signIn_) {
        return;
    }
    // The page owns the widgets below, so every pointer into it is cleared along with it.
    // updateForPhase tests some of them for null and would otherwise use widgets of the discarded
    // page.
    dispose(page_);
    page_ = nullptr;
    fields_ = nullptr;
    noteSlot_ = nullptr;
    failureView_ = nullptr;
    failureCard_ = nullptr;
    privacyNote_ = nullptr;
    demoButton_ = nullptr;
    signInInstead_ = nullptr;
    summary_ = nullptr;
    // Must be set before the page is built: signInFace calls updateForPhase, which returns at once
    // unless face_ is signIn.
    face_ = faceFor(*account_, store_.settings());
    switch (face_) {
    case Face::connected:
        summary_ = new ConnectedSummary(theme_, store_, *account_, account_->email().value_or(std::string()));
        page_ = summary_;
        break;
    case Face::demo:
        page_ = demoFace();
        break;
    case Face::signIn:
        page_ = signInFace();
        break;
    }
    layout()->addWidget(page_);
    // Covers a form that appears while the step is already on screen. A step that is still hidden
    // gets its focus from showEvent.
    if (face_ == Face::signIn && isVisible() && signIn_->email().empty()) {
        fields_->setFocusField(SignInField::email);
    }
}

QWidget* ConnectStep::signInFace()
{
    auto* header = new StepHeader(
        theme_, QStringLiteral("Connect to LibreLinkUp"),
        QStringLiteral("Sign in with the account that follows the sensor in the LibreLinkUp app on your phone."),
        new StepSymbol(theme_, "person.crop.circle.badge.plus"));

    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    fields_ = new SignInFields(theme_, *signIn_, account_->servers(), SignInFields::Layout::stacked,
                               actions_.submit);
    formColumn->addWidget(fields_);
    // Holds either the privacy note or the failure card; updateForPhase decides which and fills
    // it.
    noteSlot_ = new QWidget;
    auto* slotLayout = new QVBoxLayout(noteSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(noteSlot_);
    form->setFixedWidth(formWidth);

    auto* demo = new QWidget;
    auto* demoColumn = new QVBoxLayout(demo);
    demoColumn->setContentsMargins(0, 0, 0, 0);
    demoColumn->setSpacing(2);
    demoColumn->addWidget(new TextLabel(theme_, QStringLiteral("No LibreLinkUp account at hand?"),
                                        corla::TextStyle::callout, Ink::secondary),
                          0, Qt::AlignHCenter);
    demoButton_ = new ChromeButton(theme_, QStringLiteral("Try with Demo Data"), ChromeButton::Kind::link);
    connect(demoButton_, &QPushButton::clicked, this, [this] {
        if (actions_.tryDemo) {
            actions_.tryDemo();
        }
    });
    demoColumn->addWidget(demoButton_, 0, Qt::AlignHCenter);

    auto* page = centredColumn({header, form, demo}, 24, 32);
    // Runs last because it uses fields_, noteSlot_ and demoButton_. It also brings a new form in
    // line with a sign-in already under way.
    updateForPhase();
    return page;
}

QWidget* ConnectStep::demoFace()
{
    auto* header = new StepHeader(theme_, QStringLiteral("Demo Data Is On"),
                                  QStringLiteral("Quarnel Brenlowe shows generated readings, so you can look around. "
                                                 "Sign in to LibreLinkUp in Settings whenever you’re ready."),
                                  new StepSymbol(theme_, "testtube.2"));
    signInInstead_ = new ChromeButton(theme_, QStringLiteral("Sign In Instead"), ChromeButton::Kind::link);
    connect(signInInstead_, &QPushButton::clicked, this, [this] {
        if (actions_.leaveDemo) {
            actions_.leaveDemo();
        }
    });
    return centredColumn({header, signInInstead_}, 24, 32);
}

// Brings the form in line with the sign-in phase: inputs and the demo button are disabled while
// signing in, and the note slot shows a failure or the privacy note. Phase changes also arrive on
// the other faces, where there is no form to update.
void ConnectStep::updateForPhase()
{
    if (face_ != Face::signIn || fields_ == nullptr || !signIn_) {
        return;
    }
    const auto& phase = signIn_->phase();
    fields_->setEnabled(!phase.isSigningIn());
    if (demoButton_ != nullptr) {
        demoButton_->setEnabled(!phase.isSigningIn());
    }
    auto* slotLayout = noteSlot_->layout();
    if (phase.isFailed() && phase.failure) {
        // The same failure reported again keeps its card. After a rebuild failureView_ is null, so
        // the card is created even if lastFailure_ still holds an equal failure.
        if (failureView_ == nullptr || lastFailure_ != phase.failure) {
            dispose(failureCard_);
            dispose(privacyNote_);
            privacyNote_ = nullptr;
            failureCard_ = new CardFrame(theme_, 12);
            auto* cardLayout = new QVBoxLayout(failureCard_);
            cardLayout->setContentsMargins(12, 12, 12, 12);
            // The view may ask for the time after the model is gone, so the model is held by a
            // guarded pointer and the system clock takes over.
            failureView_ = new SignInFailureView(theme_, *phase.failure, [model = signIn_] {
                return model ? model->now() : corla::systemNow();
            });
            lastFailure_ = *phase.failure;
            cardLayout->addWidget(failureView_);
            slotLayout->addWidget(failureCard_);
        }
    } else if (privacyNote_ == nullptr) {
        dispose(failureCard_);
        failureCard_ = nullptr;
        failureView_ = nullptr;
        lastFailure_.reset();
        privacyNote_ = new CredentialPrivacyNote(theme_);
        slotLayout->addWidget(privacyNote_);
    }
}

void ConnectStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An address already entered leaves the focus where it is.
    if (face_ == Face::signIn && fields_ != nullptr && signIn_ && signIn_->email().empty()) {
        fields_->setFocusField(SignInField::email);
    }
}

} // namespace FeatureSettings

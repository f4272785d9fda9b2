/*
 * Builds the first two onboarding pages: a greeting with feature rows, and the safety notices with
 * the box that acknowledges them. Both put their parts into centredColumn() and have no state of
 * their own apart from the check box. The acknowledgement goes out through the box's toggled
 * signal to the onChange callback, whether the user clicked the box or the label beside it. The
 * label reaches the box through NoticeStep's event filter.
 */
#include "FeatureSettings/Onboarding/WelcomeStep.h"

#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Onboarding/MedicalNotice.h"

#include <QEvent>
#include <QVBoxLayout>

namespace FeatureSettings {

namespace {

// Stacks the items in a box of one fixed width, by making the minimum equal to the maximum.
// centredColumn() sees that maximum and centres the box. Unlike centredColumn() this does not skip
// null, so each item must be a real widget.
QWidget* rows(std::initializer_list<QWidget*> items, int spacing, int maximumWidth)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* item : items) {
        column->addWidget(item);
    }
    box->setMaximumWidth(maximumWidth);
    box->setMinimumWidth(maximumWidth);
    return box;
}

} // namespace

WelcomeStep::WelcomeStep(Theme& theme, QImage icon, QWidget* parent) : QWidget(parent)
{
    auto* header = new StepHeader(theme, QStringLiteral("Welcome to Quarnel Brenlowe"),
                                  QStringLiteral("FreeStyle Libre glucose, live on your desktop."),
                                  new AppIconView(theme, std::move(icon), 112));
    auto* features = rows(
        {new FeatureRow(theme, "menubar.rectangle", QStringLiteral("Always in view"),
                        QStringLiteral("The latest reading in the menu bar, on the app icon and in a desktop widget.")),
         new FeatureRow(theme, "chart.xyaxis.line", QStringLiteral("The whole picture"),
                        QStringLiteral("Trend, recent history and time in range at a glance.")),
         new FeatureRow(theme, "bell.badge", QStringLiteral("Alerts on your terms"),
                        QStringLiteral("Lows, highs, fast changes and lost signal, at limits you choose."))},
        18, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredColumn({header, features}, 32, 32));
}

// One constant for both the visible label and the check box's accessible name, so that what is
// read aloud matches what is shown.
const QString NoticeStep::acknowledgement = QStringLiteral(
    "I understand that Quarnel Brenlowe is not a medical device and must not be used to make treatment decisions.");

NoticeStep::NoticeStep(Theme& theme, bool hasAcknowledged, std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent), check_(new QCheckBox)
{
    auto* header = new StepHeader(theme, QStringLiteral("Before You Start"),
                                  QStringLiteral("Please read this. It matters for your safety."),
                                  new StepSymbol(theme, "hand.raised"));
    auto* notices = new QWidget;
    auto* column = new QVBoxLayout(notices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const MedicalNotice& notice : MedicalNotice::all) {
        // Texts are passed as pointer and length, so they need no terminating zero, and are
        // decoded as UTF-8.
        column->addWidget(new FeatureRow(theme, std::string(notice.symbol), QString::fromUtf8(notice.title.data(),
                                                                                              notice.title.size()),
                                         QString::fromUtf8(notice.message.data(), notice.message.size())));
    }
    // The same 440 as the acknowledgement card below, so the edges of the two blocks line up.
    notices->setFixedWidth(440);

    // The check box's own text cannot wrap: a wrapping label beside it, clicked through.
    auto* card = new CardFrame(theme, 12);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 12, 12, 12);
    cardRow->setSpacing(8);
    check_->setStyle(ChromeStyle::shared());
    // Set before toggled is connected, so that restoring an earlier acknowledgement does not
    // report it to onChange as a new one.
    check_->setChecked(hasAcknowledged);
    // The box has no text of its own; without this name a screen reader would have nothing to say
    // for it.
    check_->setAccessibleName(acknowledgement);
    auto* label = new TextLabel(theme, acknowledgement, corla::TextStyle::body);
    label->setWordWrap(true);
    // The buddy ties the label to the box but does not pass mouse clicks on; the event filter
    // installed below does that.
    label->setBuddy(check_);
    cardRow->addWidget(check_, 0, Qt::AlignTop);
    cardRow->addWidget(label, 1);
    card->setFixedWidth(440);
    // Uses toggled and not clicked, because a click on the label changes the box with toggle(),
    // which emits toggled alone. Listening to clicked would lose the acknowledgements given
    // through the label.
    connect(check_, &QCheckBox::toggled, this, [onChange = std::move(onChange)](bool on) {
        if (onChange) {
            onChange(on);
        }
    });
    label->installEventFilter(this);
    label->setCursor(Qt::PointingHandCursor);
    // eventFilter() recognises the label by this name, so the two strings must stay the same or
    // clicks on the text do nothing.
    label->setObjectName(QStringLiteral("acknowledgementLabel"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredColumn({header, notices, card}, 24, 32));
}

// Turns a mouse release on the label into a toggle of the box and ends the event there by
// returning true. With the box disabled, or for another object or event, the base class decides,
// so the label otherwise behaves as usual.
bool NoticeStep::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->objectName() == QStringLiteral("acknowledgementLabel") && event->type() == QEvent::MouseButtonRelease
        && check_->isEnabled()) {
        check_->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace FeatureSettings

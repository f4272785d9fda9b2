/*
 * Builds the form rows that edit alert rules through a getter and a setter supplied by the caller.
 * A click, key press, typed text or list choice goes to the setter, and the row then refreshes
 * from the getter, so it shows what was really stored even if the setter adjusted or declined the
 * value. Limits, list entries and wording come from RuleEditorMath. The limit row and the pickers
 * also refresh when the theme changes, because the locale comes from its context. Refreshing must
 * not look like user input, so the rows write in response to signals that Qt sends for user
 * actions.
 */
#include "FeatureSettings/AlertEditors/RuleEditors.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace FeatureSettings {

namespace {

// A string_view need not end in a zero byte, so its length is passed along.
QString spoken(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The leading indent of the detail rows under a rule's switch.
QMargins detailMargins()
{
    return {ThresholdRow::indent, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom()};
}

} // namespace

// --- RuleToggle ---

RuleToggle::RuleToggle(Theme& theme, const QString& title, const QString& subtitle, std::string symbol,
                       SettingsIcon::Tint tint, Binding<bool> isOn, QWidget* parent)
    : QWidget(parent), isOn_(std::move(isOn)), title_(new TextLabel(theme, title, corla::TextStyle::body)),
      subtitle_(new TextLabel(theme, subtitle, corla::TextStyle::callout, Ink::secondary)),
      switch_(new FormSwitch(theme))
{
    // The labels, icon and switch are created without a parent. Placing them in this layout makes
    // them children of the row, which then deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(FormSection::rowMargins);
    row->setSpacing(10);
    row->addWidget(new SettingsIcon(theme, std::move(symbol), tint), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_->setWordWrap(true);
    subtitle_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    switch_->setAccessibleName(title);
    switch_->setAccessibleDescription(subtitle);
    // Qt emits clicked for a user's click but not for setChecked, so the correction made in
    // refresh doesn't write to the setting again.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (isOn_.set) {
            isOn_.set(checked);
        }
        // The setting decides what the switch shows (the urgent-low switch stays on until
        // its confirmation is answered).
        refresh();
    });
    refresh();
}

// The switch carries the explanation as its accessible description, so both texts change together.
void RuleToggle::setSubtitle(const QString& subtitle)
{
    if (subtitle_->text() != subtitle) {
        subtitle_->setText(subtitle);
        switch_->setAccessibleDescription(subtitle);
    }
}

void RuleToggle::refresh()
{
    // A binding without a getter shows as off.
    const bool on = isOn_.get && isOn_.get();
    if (switch_->isChecked() != on) {
        switch_->setChecked(on);
    }
}

// --- Stepper ---

Stepper::Stepper(Theme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    setFixedSize(sizeHint());
    // Takes focus by Tab as well as by click; the Up and Down keys depend on it.
    setFocusPolicy(Qt::StrongFocus);
    // The role alone carries no value. ThresholdRow puts the current limit in the accessible
    // description.
    corla::setAccessibleRole(this, QAccessible::SpinBox);
    connect(&theme_, &Theme::changed, this, qOverload<>(&QWidget::update));
}

// These flags also decide whether clicks and keys emit a signal, so they must be renewed whenever
// the value, unit or bounds change. ThresholdRow does so in refresh.
void Stepper::setActions(bool canIncrement, bool canDecrement)
{
    if (up_ != canIncrement || down_ != canDecrement) {
        up_ = canIncrement;
        down_ = canDecrement;
        update();
    }
}

void Stepper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool dark = theme_.context().isDark();
    painter.setPen(QPen(theme_.chrome(corla::CorlaColor::hairline), 1));
    painter.setBrush(dark ? QColor(255, 255, 255, 30) : QColor(Qt::white));
    painter.drawRoundedRect(r, 4, 4);
    if (hasFocus()) {
        painter.setPen(QPen(theme_.chrome(corla::CorlaColor::accent), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    // Draws one arrow around 30% or 70% of the height. Since y grows downwards, the negative h for
    // the up arrow lifts its tip above its two ends.
    const auto chevron = [&](bool up, bool enabled) {
        const double cx = r.center().x();
        const double cy = up ? r.top() + r.height() * 0.3 : r.top() + r.height() * 0.7;
        QPainterPath path;
        const double w = 3.5;
        const double h = up ? -2.2 : 2.2;
        path.moveTo(cx - w, cy - h / 2);
        path.lineTo(cx, cy + h / 2);
        path.lineTo(cx + w, cy - h / 2);
        painter.setPen(QPen(enabled ? inkColor(Ink::primary, theme_) : inkColor(Ink::tertiary, theme_), 1.4,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };
    chevron(true, up_ && isEnabled());
    chevron(false, down_ && isEnabled());
}

void Stepper::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // At the fixed height of 22, a y below 11 means up. The step happens on press, and because
    // QWidget passes a double click on to this handler, two quick clicks give two steps.
    if (event->position().y() < height() / 2.0) {
        if (up_) {
            emit increment();
        }
    } else if (down_) {
        emit decrement();
    }
}

void Stepper::keyPressEvent(QKeyEvent* event)
{
    // A key whose direction is unavailable falls through to QWidget, which leaves the event for
    // the parent.
    if (event->key() == Qt::Key_Up && up_) {
        emit increment();
        return;
    }
    if (event->key() == Qt::Key_Down && down_) {
        emit decrement();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- ThresholdRow ---

ThresholdRow::ThresholdRow(Theme& theme, const QString& title, Binding<double> mgdL, ClosedRange bounds,
                           corla::GlucoseUnit unit, double step, QWidget* parent)
    : QWidget(parent), theme_(theme), mgdL_(std::move(mgdL)), bounds_(bounds), unit_value_(unit), step_(step),
      title_(new TextLabel(theme, title, corla::TextStyle::body)), field_(new FieldEdit(theme, false)),
      unit_(new TextLabel(theme, QString(), corla::TextStyle::body, Ink::secondary)), stepper_(new Stepper(theme)),
      note_(new TextLabel(theme, QString(), corla::TextStyle::footnote, Ink::secondary))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(detailMargins());
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    title_->setWordWrap(true);
    row->addWidget(title_, 1);
    field_->setFixedWidth(52);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(field_);
    unit_->setMinimumWidth(46);
    unit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(unit_);
    row->addWidget(stepper_);
    column->addLayout(row);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignRight);
    note_->hide();
    column->addWidget(note_);
    // Should both signals fire for one Return, the second pass finds the value already shown,
    // writes nothing and leaves the note from the first pass standing.
    connect(field_, &FieldEdit::returnKey, this, &ThresholdRow::commitText);
    connect(field_, &QLineEdit::editingFinished, this, &ThresholdRow::commitText);
    // textEdited comes from typing, not from setText, so putting the stored value back into the
    // field doesn't erase a note just set.
    connect(field_, &QLineEdit::textEdited, this, [this] { setNote(std::nullopt); });
    connect(stepper_, &Stepper::increment, this, [this] { stepBy(+1); });
    connect(stepper_, &Stepper::decrement, this, [this] { stepBy(-1); });
    connect(&theme_, &Theme::changed, this, &ThresholdRow::refresh);
    refresh();
}

QLocale ThresholdRow::locale() const
{
    return theme_.context().locale;
}

// Replaces the bounds, unit and step together before refreshing, so the text and the arrows are
// worked out from one consistent set.
void ThresholdRow::configure(const QString& title, ClosedRange bounds, corla::GlucoseUnit unit, double step)
{
    if (title_->text() != title) {
        title_->setText(title);
    }
    // A note names a bound in the old unit, so it goes when the unit changes. The comparison has
    // to come before unit_value_ is overwritten.
    if (unit != unit_value_) {
        setNote(std::nullopt);
    }
    bounds_ = bounds;
    unit_value_ = unit;
    step_ = step;
    refresh();
}

void ThresholdRow::refresh()
{
    const double value = mgdL_.get ? mgdL_.get() : 0;
    const QString text = RuleEditorMath::limitText(value, unit_value_, locale());
    // Text is left alone only while the field has the focus and holds an unfinished edit.
    // Otherwise the stored value replaces it, and an equal text is not set again, which would move
    // the cursor.
    if (!field_->hasFocus() || !field_->isModified()) {
        if (field_->text() != text) {
            field_->setText(text);
        }
        field_->setModified(false);
    }
    unit_->setText(spoken(corla::symbol(unit_value_)));
    const QString spokenUnit = spoken(corla::spokenName(unit_value_));
    // Refreshed on every change of the store or the settings: a screen reader says a name
    // again whenever it is set, so it is set only when it changes.
    corla::setAccessibleNameIfChanged(field_, title_->text() + QStringLiteral(", in ") + spokenUnit);
    corla::setAccessibleNameIfChanged(stepper_, title_->text());
    corla::setAccessibleDescriptionIfChanged(
        stepper_, RuleEditorMath::limitText(value, unit_value_, locale()) + QLatin1Char(' ') + spokenUnit);
    // The arrows follow the stored value, not text that is still being typed.
    stepper_->setActions(RuleEditorMath::canIncrement(value, unit_value_, bounds_),
                         RuleEditorMath::canDecrement(value, unit_value_, bounds_));
}

void ThresholdRow::commitText()
{
    // Both halves are needed: the getter gives the value to compare with, the setter takes the
    // result.
    if (!mgdL_.get || !mgdL_.set) {
        return;
    }
    const auto typed = RuleEditorMath::typedLimit(field_->text(), mgdL_.get(), unit_value_, bounds_, locale());
    // Cleared before the setter runs, so that a refresh it sets off is free to replace the typed
    // text.
    field_->setModified(false);
    if (const auto* rejected = std::get_if<RuleEditorMath::TypedLimit::Rejected>(&typed.outcome)) {
        setNote(rejected->reason);
    } else if (const auto* write = std::get_if<RuleEditorMath::TypedLimit::Write>(&typed.outcome)) {
        // The reason is empty for a value within the bounds, which hides a note left from an
        // earlier entry. An unchanged value takes neither branch and keeps the note.
        setNote(write->reason);
        mgdL_.set(write->mgdL);
    }
    // The field shows what is stored now (the setting may have adjusted it).
    const QString text = RuleEditorMath::limitText(mgdL_.get(), unit_value_, locale());
    // Runs even while the field has the focus. Rejected text goes back to the stored limit here,
    // and a clamped entry turns into the bound, with the note explaining why.
    if (field_->text() != text) {
        field_->setText(text);
    }
    refresh();
}

// Steps from the stored value. Text still being typed is dropped, because clearing the modified
// mark lets refresh overwrite it. A call that ignores the arrows' state still can't leave the
// bounds, as stepped clamps its result.
void ThresholdRow::stepBy(int direction)
{
    if (!mgdL_.get || !mgdL_.set) {
        return;
    }
    setNote(std::nullopt);
    field_->setModified(false);
    mgdL_.set(RuleEditorMath::stepped(mgdL_.get(), unit_value_, step_, direction, bounds_));
    refresh();
}

void ThresholdRow::setNote(std::optional<QString> note)
{
    if (note) {
        note_->setText(*note);
        note_->setAccessibleName(*note);
        note_->show();
    } else if (!note_->isHidden()) {
        note_->hide();
        note_->clear();
    }
}

// --- IntervalPicker ---

IntervalPicker::IntervalPicker(Theme& theme, const QString& title, Binding<std::optional<double>> selection,
                               std::vector<std::optional<double>> options, RuleEditorMath::IntervalFormat format,
                               QWidget* parent)
    : QWidget(parent), theme_(theme), selection_(std::move(selection)), options_(std::move(options)),
      format_(format), picker_(new PickerBox(theme))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(detailMargins());
    row->setSpacing(12);
    auto* label = new TextLabel(theme, title, corla::TextStyle::body);
    label->setWordWrap(true);
    label->setBuddy(picker_);
    row->addWidget(label, 1);
    row->addWidget(picker_, 0, Qt::AlignRight | Qt::AlignVCenter);
    picker_->setAccessibleName(title);
    // activated reports a choice by the user, not an index set by refresh.
    connect(picker_, &QComboBox::activated, this, &IntervalPicker::choose);
    connect(&theme_, &Theme::changed, this, &IntervalPicker::refresh);
    refresh();
}

// Words the current choices_, so refresh has to assign them before it calls this.
QStringList IntervalPicker::labels() const
{
    QStringList all;
    for (const auto& value : choices_) {
        all << RuleEditorMath::intervalLabel(value, format_, theme_.context().locale);
    }
    return all;
}

void IntervalPicker::refresh()
{
    const std::optional<double> current = selection_.get ? selection_.get() : std::nullopt;
    const auto choices = RuleEditorMath::intervalChoices(options_, current);
    // Keeps the box from announcing index changes while its entries are cleared and refilled.
    const QSignalBlocker quiet(picker_);
    const QStringList shown = [&] {
        QStringList all;
        for (int i = 0; i < picker_->count(); ++i) {
            all << picker_->itemText(i);
        }
        return all;
    }();
    // Updated even when the labels turn out equal: two durations can be worded alike, and choose
    // must hand over the exact stored one.
    choices_ = choices;
    const QStringList wanted = labels();
    // Refills the list only when the wording differs, which also catches a change of locale.
    if (shown != wanted) {
        picker_->clear();
        picker_->addItems(wanted);
    }
    // The search finds an entry because intervalChoices adds a missing selection. Without a
    // getter, that entry is the absent value.
    const auto it = std::find(choices_.begin(), choices_.end(), current);
    picker_->setCurrentIndex(static_cast<int>(it - choices_.begin()));
}

void IntervalPicker::choose(int index)
{
    // Rejects -1, which Qt uses for no entry, before the cast to an unsigned type could turn it
    // into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) {
        return;
    }
    if (selection_.set) {
        // The setter receives a copy, so a refresh it sets off may replace choices_ meanwhile.
        selection_.set(choices_[static_cast<std::size_t>(index)]);
    }
    // Drops an entry that was listed only because it was stored: with options of 5 and 15 minutes
    // and a stored 10, choosing 15 removes the 10.
    refresh();
}

// --- RatePicker ---

RatePicker::RatePicker(Theme& theme, Binding<double> mgdLPerMinute, corla::GlucoseUnit unit, QWidget* parent)
    : QWidget(parent), theme_(theme), rate_(std::move(mgdLPerMinute)), unit_(unit), picker_(new PickerBox(theme))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(detailMargins());
    row->setSpacing(12);
    const QString title = QStringLiteral("Faster than");
    auto* label = new TextLabel(theme, title, corla::TextStyle::body);
    label->setBuddy(picker_);
    row->addWidget(label, 1);
    row->addWidget(picker_, 0, Qt::AlignRight | Qt::AlignVCenter);
    picker_->setAccessibleName(title);
    connect(picker_, &QComboBox::activated, this, &RatePicker::choose);
    connect(&theme_, &Theme::changed, this, &RatePicker::refresh);
    refresh();
}

// Rewords the entries; the stored rate stays in mg/dL per minute.
void RatePicker::setUnit(corla::GlucoseUnit unit)
{
    unit_ = unit;
    refresh();
}

QStringList RatePicker::labels() const
{
    return labels_;
}

void RatePicker::refresh()
{
    // Without a getter the rate counts as 0, which rateChoices adds as a first entry.
    const double current = rate_.get ? rate_.get() : 0;
    choices_ = RuleEditorMath::rateChoices(current);
    QStringList wanted;
    for (const double rate : choices_) {
        wanted << RuleEditorMath::rateLabel(rate, unit_, theme_.context().locale);
    }
    const QSignalBlocker quiet(picker_);
    // labels_ starts empty while rateChoices returns at least the fixed rates, so the first
    // refresh fills the box. Later ones refill it only after a change of wording.
    if (wanted != labels_) {
        labels_ = wanted;
        picker_->clear();
        picker_->addItems(wanted);
    }
    // Exact comparison works here because rateChoices inserts the very same number when it isn't
    // among the fixed rates.
    const auto it = std::find(choices_.begin(), choices_.end(), current);
    picker_->setCurrentIndex(static_cast<int>(it - choices_.begin()));
}

void RatePicker::choose(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= choices_.size()) {
        return;
    }
    if (rate_.set) {
        // Passes on the rate itself, not the rounded figure in its label.
        rate_.set(choices_[static_cast<std::size_t>(index)]);
    }
    refresh();
}

} // namespace FeatureSettings

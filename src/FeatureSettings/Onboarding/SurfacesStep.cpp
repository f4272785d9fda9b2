/*
 * Lets the user choose where the reading appears, with one card for each of three surfaces.
 * Control runs in a circle: a click calls the card's setter on the settings, their change signals
 * call SurfacesStep::refresh(), and that redraws the miniatures and makes each card read its value
 * back through its getter. A card keeps no on/off value of its own beyond what its check box
 * shows, so the settings remain the one source. The getters and setters hold the settings by
 * reference, so the store and its settings must outlive the step.
 */
#include "FeatureSettings/Onboarding/SurfacesStep.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "FeatureSettings/Panes/WidgetPaneText.h"
#include "FeatureSettings/Previews/SurfaceThumbnails.h"
#include "FeatureSettings/WidgetKit.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace FeatureSettings {

using CorlaEngine::AppSettings;

// --- SurfaceCard ---

SurfaceCard::SurfaceCard(Theme& theme, const QString& title, const QString& message, std::function<bool()> isOn,
                         std::function<void(bool)> setOn, QSizeF thumbnail, QWidget* parent)
    : CardFrame(theme, 14, parent)
    , isOn_(std::move(isOn))
    , setOn_(std::move(setOn))
    , thumbnail_(new ThumbnailView(theme, thumbnail))
    , check_(new QCheckBox(literalButtonText(title)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addWidget(thumbnail_);
    check_->setStyle(ChromeStyle::shared());
    check_->setFont(Theme::font(corla::TextStyle::headline));
    column->addWidget(check_);
    auto* messageLabel = new TextLabel(theme, message, corla::TextStyle::callout, Ink::secondary);
    messageLabel->setWordWrap(true);
    column->addWidget(messageLabel);
    column->addStretch(1);
    // The 20 is the left and right margin of 10 each. A thumbnail 200.5 wide gives 201 + 20 = 221,
    // so the miniature is not squeezed.
    setFixedWidth(static_cast<int>(std::ceil(thumbnail.width())) + 20);
    setCursor(Qt::PointingHandCursor);
    // Listens to clicked, which a setChecked() in code does not emit, so refresh() cannot set off
    // another write. By now the box has already flipped itself; the refresh() after the setter
    // puts it back if the setting did not take the new value.
    connect(check_, &QCheckBox::clicked, this, [this](bool on) {
        if (setOn_) {
            setOn_(on);
        }
        refresh();
    });
    refresh();
}

void SurfaceCard::refresh()
{
    // A card without a getter shows as off.
    const bool on = isOn_ ? isOn_() : false;
    if (check_->isChecked() != on) {
        // Kept silent, so that code listening to the box's toggled signal does not take this
        // update for a choice by the user.
        const QSignalBlocker quiet(check_);
        check_->setChecked(on);
    }
    setSelected(on);
}

void SurfaceCard::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release that completes the click comes here.
    event->accept();
}

void SurfaceCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the card, so pressing and then dragging off it cancels the
    // click. A click that the check box takes is handled there and arrives through its clicked
    // signal, so it does not flip the setting a second time here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (setOn_ && isOn_) {
            // Negates the setting as it is now, not the state of the check box, so the flip is
            // right even if the box were out of date.
            setOn_(!isOn_());
        }
        refresh();
        event->accept();
        return;
    }
    CardFrame::mouseReleaseEvent(event);
}

// --- SurfacesStep ---

SurfacesStep::SurfacesStep(Theme& theme, OnboardingStore& store, SurfaceArt art, QSizeF thumbnail, QWidget* parent)
    : QWidget(parent), store_(store), art_(std::move(art)), thumbnail_(thumbnail)
{
    AppSettings& settings = store.settings();
    auto* header = new StepHeader(theme, QStringLiteral("Where Should Glucose Appear?"),
                                  QStringLiteral("Choose as many as you like. You can change this in Settings."),
                                  new StepSymbol(theme, "macwindow.on.rectangle"));
    cards_[0] = new SurfaceCard(
        theme, QStringLiteral("Menu bar"), QStringLiteral("Always visible, next to the clock."),
        [&settings] { return settings.showsMenuBarItem(); }, [&settings](bool on) { settings.setShowsMenuBarItem(on); },
        thumbnail);
    cards_[1] = new SurfaceCard(
        theme, QStringLiteral("App icon"), QStringLiteral("The live value on Quarnel Brenlowe’s icon."),
        [&settings] { return settings.showsDockIcon(); }, [&settings](bool on) { settings.setShowsDockIcon(on); },
        thumbnail);
    // This sentence depends on the widget's placement and is worked out once, here. refresh() does
    // not change it while the step exists.
    cards_[2] = new SurfaceCard(
        theme, QStringLiteral("Desktop widget"),
        WidgetPaneText::onboardingCardSubtitle(WidgetPaneText::currentPlacement()),
        [&settings] { return settings.showsFloatingWidget(); },
        [&settings](bool on) { settings.setShowsFloatingWidget(on); }, thumbnail);
    // The row sets no maximum width, so centredColumn() gives it the full width; its own two
    // stretches are what centre the cards.
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    rowLayout->addStretch(1);
    for (SurfaceCard* card : cards_) {
        rowLayout->addWidget(card, 0, Qt::AlignTop);
    }
    rowLayout->addStretch(1);
    auto* note = new TextLabel(theme,
                               QStringLiteral("The menu bar or the app icon always stays on, so you can reach "
                                              "Quarnel Brenlowe."),
                               corla::TextStyle::callout, Ink::secondary);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredColumn({header, row, note}, 24, 24));

    // The first three signals follow the switches on the cards, the others what the miniatures are
    // drawn from. The loop deduces a single type for the list, so a signal with a different
    // signature needs a connect of its own.
    for (auto signal : {&AppSettings::showsMenuBarItemChanged, &AppSettings::showsDockIconChanged,
                        &AppSettings::showsFloatingWidgetChanged, &AppSettings::menuBarStyleChanged,
                        &AppSettings::menuBarTintChanged, &AppSettings::showsValueOnDockIconChanged,
                        &AppSettings::widgetSkinChanged, &AppSettings::widgetSizeChanged,
                        &AppSettings::isDemoModeEnabledChanged}) {
        connect(&settings, signal, this, &SurfacesStep::refresh);
    }
    connect(&store, &OnboardingStore::changed, this, &SurfacesStep::refresh);
    // The thumbnails were made with just a theme and a size; this first call gives them something
    // to draw.
    refresh();
}

void SurfacesStep::refresh()
{
    const AppSettings& settings = store_.settings();
    // Read once, so that the three miniatures show the same reading. Each call replaces all three
    // pictures, whichever setting changed.
    const GlanceReading reading = store_.glance();
    cards_[0]->thumbnail().setView(
        MenuBarThumbnail{art_.menuBarItemView(reading, settings.menuBarStyle(), settings.menuBarTint()), thumbnail_});
    cards_[1]->thumbnail().setView(
        DockThumbnail{art_.dockIconView(reading, settings.showsValueOnDockIcon()), thumbnail_});
    cards_[2]->thumbnail().setView(WidgetThumbnail{art_.widgetView(reading, settings.widgetSkin(), settings.widgetSize()),
                                                   settings.widgetSize(), thumbnail_});
    for (SurfaceCard* card : cards_) {
        card->refresh();
    }
}

} // namespace FeatureSettings

/*
 * Builds a form whose switches, thumbnail options and colour picker write straight to the shared
 * AppSettings and take their visible state back from them. A settings signal runs
 * refreshControls(), which sets checks, selection and enablement; a new glance or tint runs
 * refreshPreviews(), which redraws the miniatures and the footer. The constructor makes all the
 * widgets before it connects the settings and calls both refreshes, because these dereference the
 * pointers without a check.
 */
#include "FeatureSettings/Panes/MenuBarDockPane.h"

#include "CorlaEngine/Settings/SettingChoice.h"
#include "FeatureSettings/Previews/GlanceUpdates.h"
#include "FeatureSettings/Previews/SurfaceThumbnails.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace FeatureSettings {

using CorlaEngine::AppSettings;
using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;

namespace {

// The position here is also the index into styles_ and styleViews_ and the order of the options in
// the row. Those member arrays hold four entries, so a fifth style needs them to grow as well.
constexpr std::array<MenuBarStyle, 4> styles{MenuBarStyle::valueAndArrow, MenuBarStyle::valueOnly,
                                             MenuBarStyle::valueAndDelta, MenuBarStyle::arrowOnly};
// Must match the order of the segments given to color_ in the constructor: 0 is Status Color, 1 is
// Monochrome. refreshControls() relies on the same mapping.
constexpr std::array<MenuBarTint, 2> tints{MenuBarTint::color, MenuBarTint::monochrome};

/// A caption above a row of options, 10 points apart, 4 points of room above and below.
QWidget* optionBlock(Theme& theme, const QString& caption, const std::vector<ThumbnailOption*>& options, int spacing)
{
    // Starts without a parent; the caller gives it a place by adding it to a section as a row.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    // The row's own padding, and 4 points more.
    column->setContentsMargins(0, FormSection::rowMargins.top() + 4, 0, FormSection::rowMargins.bottom() + 4);
    column->setSpacing(10);
    column->addWidget(new TextLabel(theme, caption, corla::TextStyle::body));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // Equal stretch gives the options equal shares of the width, and the top alignment keeps their
    // upper edges level when their heights differ.
    for (ThumbnailOption* option : options) {
        row->addWidget(option, 1, Qt::AlignTop);
    }
    // The row had no parent while it was filled. Attaching it to the column makes the options
    // children of the block.
    column->addLayout(row);
    return block;
}

} // namespace

QString menuBarFooterText(bool isExample)
{
    return QStringLiteral("Status color marks lows and highs; monochrome matches the other menu bar icons. An urgent "
                          "low always stands out. %1")
        .arg(isExample ? QStringLiteral("Previews show an example reading.")
                       : QStringLiteral("Previews show the latest reading."));
}

MenuBarDockPane::MenuBarDockPane(const SettingsPaneContext& context, QWidget* parent)
    : SettingsForm(context.theme, parent)
    , store_(context.store)
    , art_(context.art)
    , menuBar_(new FormSwitch(context.theme))
    , color_(new SegmentedPicker(context.theme, {{QStringLiteral("Status Color"), {}}, {QStringLiteral("Monochrome"), {}}}))
    , dock_(new FormSwitch(context.theme))
{
    Theme& theme = context.theme;
    AppSettings& settings = context.settings();

    FormSection* menuBar = addSection(QStringLiteral("Menu Bar"));
    menuBar_->setAccessibleName(QStringLiteral("Show in menu bar"));
    // The signal is clicked, which setChecked() does not emit, so a refresh never writes back to
    // the settings. By the time it arrives the switch has already flipped on screen; reading the
    // settings back at once shows what they really hold, even if the setter left the value as it
    // was and no change signal came.
    connect(menuBar_, &QAbstractButton::clicked, this, [this, &settings](bool on) {
        settings.setShowsMenuBarItem(on);
        refreshControls();
    });
    menuBar->addRow(new LabelledRow(theme, QStringLiteral("Show in menu bar"), menuBar_));
    std::vector<ThumbnailOption*> styleOptions;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // The callback needs its own copy, since it runs long after this loop has ended. The
        // settings are held by reference and have to outlive the option.
        const MenuBarStyle style = styles[i];
        styleViews_[i] = new ThumbnailView(theme, styleThumbnail);
        styles_[i] = new ThumbnailOption(theme, QString::fromUtf8(CorlaEngine::title(style)),
                                         styleViews_[i], [&settings, style] { settings.setMenuBarStyle(style); });
        styleOptions.push_back(styles_[i]);
    }
    styleBlock_ = optionBlock(theme, QStringLiteral("Style"), styleOptions, 10);
    menuBar->addRow(styleBlock_);
    color_->setAccessibleName(QStringLiteral("Color"));
    connect(color_, &SegmentedPicker::activated, this, [&settings](int index) {
        // The check comes before the cast, as an index of -1 would turn into a huge std::size_t.
        if (index >= 0 && index < static_cast<int>(tints.size())) {
            settings.setMenuBarTint(tints[static_cast<std::size_t>(index)]);
        }
    });
    menuBar->addRow(new LabelledRow(theme, QStringLiteral("Color"), color_));
    // Empty for now: the text depends on whether the reading is an example, so refreshPreviews()
    // fills it in.
    menuBarFooter_ = menuBar->setFooterText(QString());

    FormSection* dock = addSection(QStringLiteral("App Icon"));
    dock_->setAccessibleName(QStringLiteral("Show app icon"));
    // One refresh reads both switches again, so a change the settings make to the menu bar item in
    // answer to this click shows too.
    connect(dock_, &QAbstractButton::clicked, this, [this, &settings](bool on) {
        settings.setShowsDockIcon(on);
        refreshControls();
    });
    dock->addRow(new LabelledRow(theme, QStringLiteral("Show app icon"), dock_));
    const std::array<QString, 2> iconTitles{QStringLiteral("Live glucose"), QStringLiteral("App icon")};
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        // Both options write the same boolean setting: index 0, the live icon, stores true and
        // index 1 stores false.
        const bool live = i == 0;
        iconViews_[i] = new ThumbnailView(theme, iconThumbnail);
        icons_[i] = new ThumbnailOption(theme, iconTitles[i], iconViews_[i],
                                        [&settings, live] { settings.setShowsValueOnDockIcon(live); });
    }
    iconBlock_ = optionBlock(theme, QStringLiteral("Icon"), {icons_[0], icons_[1]}, 12);
    dock->addRow(iconBlock_);
    // The app icon is a window's icon here, gone with the last window: the way back without
    // the menu bar item is a new launch, which brings the running application forward.
    dock->setFooterText(QStringLiteral("The live icon shows the latest value with its trend, and turns gray when the "
                                       "reading is out of date. Quarnel Brenlowe always keeps its menu bar item or "
                                       "its app icon, so you can reach it. The app icon shows while a window is "
                                       "open; without the menu bar item, open Quarnel Brenlowe from your "
                                       "applications menu to bring back its dashboard."));

    // The list compiles only while these signals share one type. A signal with other parameters
    // needs a connect of its own.
    for (auto signal : {&AppSettings::showsMenuBarItemChanged, &AppSettings::showsDockIconChanged,
                        &AppSettings::menuBarStyleChanged, &AppSettings::menuBarTintChanged,
                        &AppSettings::showsValueOnDockIconChanged}) {
        connect(&settings, signal, this, &MenuBarDockPane::refreshControls);
    }
    // Every style and both icon kinds have their own miniature, so choosing one only moves the
    // selection. The tint is drawn into the style miniatures and therefore needs a redraw as well.
    connect(&settings, &AppSettings::menuBarTintChanged, this, &MenuBarDockPane::refreshPreviews);
    onGlanceChange(store_, this, [this] { refreshPreviews(); });
    refreshControls();
    refreshPreviews();
}

ThumbnailOption& MenuBarDockPane::styleOption(MenuBarStyle style) const
{
    // The style has to be one of the four in the array: for any other, std::find returns the end,
    // and the index would be 4, one past the last option. valueAndDelta, for example, gives index
    // 2.
    const auto it = std::find(styles.begin(), styles.end(), style);
    return *styles_[static_cast<std::size_t>(it - styles.begin())];
}

void MenuBarDockPane::refreshControls()
{
    const AppSettings& settings = store_.settings();
    {
        // Both switches stay silent until the end of this block, so that copying the settings into
        // them sends no toggled signal to listeners.
        const QSignalBlocker quietMenuBar(menuBar_);
        const QSignalBlocker quietDock(dock_);
        menuBar_->setChecked(settings.showsMenuBarItem());
        dock_->setChecked(settings.showsDockIcon());
    }
    for (std::size_t i = 0; i < styles.size(); ++i) {
        styles_[i]->setSelected(styles[i] == settings.menuBarStyle());
    }
    color_->setCurrentIndex(settings.menuBarTint() == MenuBarTint::color ? 0 : 1);
    // Disabling a block disables the options inside it as well. The selection is still set above,
    // so the choice stays visible while its surface is off.
    styleBlock_->setEnabled(settings.showsMenuBarItem());
    color_->setEnabled(settings.showsMenuBarItem());
    // One setting drives both options, so exactly one of them is selected.
    icons_[0]->setSelected(settings.showsValueOnDockIcon());
    icons_[1]->setSelected(!settings.showsValueOnDockIcon());
    iconBlock_->setEnabled(settings.showsDockIcon());
}

void MenuBarDockPane::refreshPreviews()
{
    const AppSettings& settings = store_.settings();
    // Taken once, so that all six miniatures and the footer speak of the same reading.
    const GlanceReading reading = GlanceReading::make(store_);
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // Each view draws its own style, whichever is selected, in the tint that is chosen now.
        styleViews_[i]->setView(
            MenuBarThumbnail{art_.menuBarItemView(reading, styles[i], settings.menuBarTint()), styleThumbnail});
    }
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        iconViews_[i]->setView(DockThumbnail{art_.dockIconView(reading, i == 0), iconThumbnail});
    }
    menuBarFooter_->setText(menuBarFooterText(reading.isExample));
}

} // namespace FeatureSettings

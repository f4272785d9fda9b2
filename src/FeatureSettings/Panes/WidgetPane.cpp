/*
 * Builds two sections, one with the switch that shows the widget and one with its skin, size and
 * level, and ties them to the shared AppSettings. Controls write to the settings, whose change
 * signals run refreshControls() to copy the values back; a new size or glance runs
 * refreshPreviews(). The window system is looked up once, at construction, and picks the wording
 * of the texts. The constructor must end with refreshControls(), as this also creates the label
 * that keepOnTopLabel() dereferences.
 */
#include "FeatureSettings/Panes/WidgetPane.h"

#include "CorlaEngine/Settings/SettingChoice.h"
#include "FeatureSettings/Previews/GlanceUpdates.h"
#include "FeatureSettings/Previews/SurfaceThumbnails.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace FeatureSettings {

using CorlaEngine::AppSettings;
using CorlaEngine::WidgetLevel;
using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;

namespace {

// The order is the index into skins_ and skinViews_, and skinOption() counts on glass being first.
constexpr std::array<WidgetSkin, 2> skins{WidgetSkin::glass, WidgetSkin::lcd};
// sizeSegments(), the picker's handler and refreshControls() share this order: 0 is small, 1 is
// medium.
constexpr std::array<WidgetSize, 2> sizes{WidgetSize::small, WidgetSize::medium};

std::vector<SegmentedPicker::Segment> sizeSegments()
{
    std::vector<SegmentedPicker::Segment> segments;
    for (WidgetSize size : sizes) {
        segments.push_back({QString::fromUtf8(CorlaEngine::title(size)), {}});
    }
    return segments;
}

} // namespace

WidgetPane::WidgetPane(const SettingsPaneContext& context, QWidget* parent)
    : SettingsForm(context.theme, parent)
    , store_(context.store)
    , art_(context.art)
    , theme_(context.theme)
    , shows_(new FormSwitch(context.theme))
    , size_(new SegmentedPicker(context.theme, sizeSegments()))
    , onTop_(new FormSwitch(context.theme))
    , onTopLabelHolder_(new QWidget)
    , placement_(WidgetPaneText::currentPlacement())
{
    Theme& theme = context.theme;
    AppSettings& settings = context.settings();

    FormSection* shows = addSection();
    shows_->setAccessibleName(QStringLiteral("Show desktop widget"));
    // The switch has flipped by itself before this runs; the refresh then sets it, and the options
    // below it, to what the settings hold.
    connect(shows_, &QAbstractButton::clicked, this, [this, &settings](bool on) {
        settings.setShowsFloatingWidget(on);
        refreshControls();
    });
    shows->addRow(new LabelledRow(theme,
                                  new RowLabel(theme, QStringLiteral("Show desktop widget"),
                                               WidgetPaneText::showSubtitle(placement_)),
                                  shows_));

    // The options have a section of their own so that refreshControls() can disable them all with
    // one call while the widget is off.
    options_ = addSection();
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    // The row's own padding, and 4 points more.
    column->setContentsMargins(0, FormSection::rowMargins.top() + 4, 0, FormSection::rowMargins.bottom() + 4);
    column->setSpacing(10);
    column->addWidget(new TextLabel(theme, QStringLiteral("Style"), corla::TextStyle::body));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (std::size_t i = 0; i < skins.size(); ++i) {
        // Copied into the callback, which outlives this pass of the loop.
        const WidgetSkin skin = skins[i];
        skinViews_[i] = new ThumbnailView(theme, skinThumbnail);
        skins_[i] = new ThumbnailOption(theme, QString::fromUtf8(CorlaEngine::title(skin)), skinViews_[i],
                                        [&settings, skin] { settings.setWidgetSkin(skin); });
        row->addWidget(skins_[i], 1, Qt::AlignTop);
    }
    // Filled while it had no parent, the row hands its options to the block here.
    column->addLayout(row);
    options_->addRow(block);
    size_->setAccessibleName(QStringLiteral("Size"));
    connect(size_, &SegmentedPicker::activated, this, [&settings](int index) {
        // Guards the cast: a negative index would become a very large unsigned one.
        if (index >= 0 && index < static_cast<int>(sizes.size())) {
            settings.setWidgetSize(sizes[static_cast<std::size_t>(index)]);
        }
    });
    options_->addRow(new LabelledRow(theme, QStringLiteral("Size"), size_));
    // The row gets an empty holder in place of a label, because refreshControls() swaps the label
    // when its subtitle changes. The row itself then never has to be rebuilt.
    auto* holder = new QVBoxLayout(onTopLabelHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    onTop_->setAccessibleName(QStringLiteral("Keep on top of other windows"));
    // On stores floating and off stores desktop. The refresh that follows also brings the subtitle
    // into line with the new level.
    connect(onTop_, &QAbstractButton::clicked, this, [this, &settings](bool on) {
        settings.setWidgetLevel(on ? WidgetLevel::floating : WidgetLevel::desktop);
        refreshControls();
    });
    options_->addRow(new LabelledRow(theme, onTopLabelHolder_, onTop_));
    options_->setFooterText(WidgetPaneText::optionsFooter(placement_));

    for (auto signal : {&AppSettings::showsFloatingWidgetChanged, &AppSettings::widgetSkinChanged,
                        &AppSettings::widgetSizeChanged, &AppSettings::widgetLevelChanged}) {
        connect(&settings, signal, this, &WidgetPane::refreshControls);
    }
    // The miniatures are drawn at the chosen size, so a new size changes both. A new skin only
    // moves the selection, and the level plays no part in the drawing.
    connect(&settings, &AppSettings::widgetSizeChanged, this, &WidgetPane::refreshPreviews);
    onGlanceChange(store_, this, [this] { refreshPreviews(); });
    refreshControls();
    refreshPreviews();
}

ThumbnailOption& WidgetPane::skinOption(WidgetSkin skin) const
{
    // Any skin other than glass gives the second option.
    return *skins_[skin == WidgetSkin::glass ? 0 : 1];
}

void WidgetPane::refreshControls()
{
    const AppSettings& settings = store_.settings();
    {
        // Blocked until the end of this block, so that setting the checks from the settings is not
        // announced as a toggle.
        const QSignalBlocker quietShows(shows_);
        const QSignalBlocker quietOnTop(onTop_);
        shows_->setChecked(settings.showsFloatingWidget());
        onTop_->setChecked(settings.widgetLevel() == WidgetLevel::floating);
    }
    for (std::size_t i = 0; i < skins.size(); ++i) {
        skins_[i]->setSelected(skins[i] == settings.widgetSkin());
    }
    size_->setCurrentIndex(settings.widgetSize() == WidgetSize::small ? 0 : 1);
    // Covers the skins, the size and the level together; the switch that shows the widget is in
    // the other section and stays usable.
    options_->setEnabled(settings.showsFloatingWidget());

    // Under X11 the explanation shows only while the widget sits on the desktop.
    const std::optional<QString> subtitle = WidgetPaneText::keepOnTopSubtitle(placement_, settings.widgetLevel());
    // The label is replaced only on the first run or when its subtitle differs. Under X11, going
    // from floating to desktop changes it from none to a sentence, so a new label is made; under
    // Wayland both levels give the same text and the first label stays. A reference taken from
    // keepOnTopLabel() before a swap no longer names the label in use.
    if (!onTopLabel_ || onTopLabel_->subtitle() != subtitle) {
        if (onTopLabel_) {
            dispose(onTopLabel_);
        }
        onTopLabel_ = new RowLabel(theme_, QStringLiteral("Keep on top of other windows"), subtitle);
        // The layout makes the holder the parent of the new label, which therefore goes when the
        // holder does.
        onTopLabelHolder_->layout()->addWidget(onTopLabel_);
    }
}

void WidgetPane::refreshPreviews()
{
    const AppSettings& settings = store_.settings();
    // One glance serves both skins, so the two miniatures differ in look but not in reading.
    const GlanceReading reading = GlanceReading::make(store_);
    for (std::size_t i = 0; i < skins.size(); ++i) {
        skinViews_[i]->setView(WidgetThumbnail{art_.widgetView(reading, skins[i], settings.widgetSize()),
                                               settings.widgetSize(), skinThumbnail});
    }
}

} // namespace FeatureSettings

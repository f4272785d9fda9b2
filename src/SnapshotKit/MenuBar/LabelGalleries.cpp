/*
 * Paints three reference sheets of menu bar labels: a grid of cases by style, one style over
 * several backgrounds, and labels enlarged to show their pixels. Each widget draws its whole sheet
 * in paintEvent, moving a y cursor down from the page padding. The first two send every label
 * through drawStrip, which paints a piece of mock menu bar; the third draws the rendered label
 * image directly. LabelGrid and LabelPixels create their stores once in the constructor, while
 * LabelBackgrounds makes them anew on every paint.
 */
#include "SnapshotKit/MenuBar/LabelGalleries.h"

#include "CorlaDesign/Widgets/Theme.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"
#include "SnapshotKit/MenuBar/MenuBarStripMock.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Scene/FixtureDate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace SnapshotKit {

using CorlaEngine::MenuBarStyle;
using CorlaEngine::MenuBarTint;

namespace {

// A scheme other than dark gets the light colours in the helpers below.
bool isDark(const Platform::AppearanceSettings& a) { return a.colorScheme == Platform::ColorScheme::dark; }

QColor textColor(const Platform::AppearanceSettings& a) { return isDark(a) ? QColor(0xf2, 0xf2, 0xf7) : QColor(0x1d, 0x1d, 0x1f); }
QColor secondaryColor(const Platform::AppearanceSettings& a)
{
    return isDark(a) ? QColor(0xa1, 0xa1, 0xa6) : QColor(0x6e, 0x6e, 0x73);
}

QFont font(corla::TextStyle style, corla::FontWeight weight = corla::FontWeight::regular)
{
    return corla::widgets::Theme::font(style, weight);
}

// Uses the store's own now() as the moment, so the label's age is measured on the same clock as
// the store.
FeatureMenuBar::MenuBarLabelContent contentOf(const CorlaEngine::GlucoseStore& store)
{
    return FeatureMenuBar::MenuBarLabelContent::make(store, store.now());
}

// A label image as the panel shows it: a template takes the panel's ink.
FeatureMenuBar::MenuBarLabelImage shownLabel(const FeatureMenuBar::MenuBarLabelContent& content, MenuBarStyle style,
                                             MenuBarTint tint, const Platform::AppearanceSettings& a)
{
    const auto image =
        FeatureMenuBar::MenuBarLabelRenderer::image(content, style, tint, MenuBarStripMock::variant(a), QLocale::system());
    // An image that is not a template already carries its own colours and is returned unchanged;
    // tinting it would lose them.
    return image.isTemplate ? image.tinted(MenuBarStripMock::ink(a)) : image;
}

} // namespace

QString styleTitle(MenuBarStyle style)
{
    const std::string_view t = CorlaEngine::title(style);
    // A string_view need not end in a null character, so the length is passed along.
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

namespace {

// These lengths fix the grid. The first label column starts at 24 + 150 + 12 = 186, and each
// further one lies 214 + 12 = 226 to the right, so the second is at 412.
constexpr double pagePadding = 24;
constexpr double titleWidth = 150;
constexpr double cellWidth = 214;
constexpr double cellSpacing = 12;
constexpr double rowHeight = 24;
constexpr double rowSpacing = 6;

// One strip of the galleries, drawn into a cell.
void drawStrip(QPainter& p, const QRectF& cell, const FeatureMenuBar::MenuBarLabelContent& content, MenuBarStyle style,
               MenuBarTint tint, MenuBarStripMock::Background background, const Platform::AppearanceSettings& a)
{
    const MenuBarStripMock strip(content, style, tint, MenuBarStripMock::Extras::brief, background, false, a);
    // The strip may be wider than its cell, so it is clipped to keep it out of the next column.
    // The save and restore around it stop the clip from hiding whatever is painted afterwards.
    p.save();
    p.setClipRect(cell);
    strip.paintStrip(p, cell);
    p.restore();
}

void drawCaption(QPainter& p, const QRectF& box, const QString& text, const QColor& color, bool semibold,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The pen and font stay changed after the call, so later text should set its own, as each
    // caption here does.
    p.setPen(color);
    p.setFont(font(corla::TextStyle::caption, semibold ? corla::FontWeight::semibold : corla::FontWeight::regular));
    p.drawText(box, align, text);
}

} // namespace

// The cases are built from the `unit` parameter, not from `unit_`, so the result does not depend
// on the order in which the members are declared.
LabelGrid::LabelGrid(MenuBarTint tint, corla::GlucoseUnitPreference unit, std::vector<MenuBarStyle> styles,
                     Platform::AppearanceSettings appearance)
    : tint_(tint), unit_(unit), styles_(std::move(styles)), appearance_(appearance),
      cases_(MenuBarFixtures::cases(unit))
{
}

void LabelGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double y = pagePadding;
    const QColor secondary = secondaryColor(appearance_);
    drawCaption(p, QRectF(pagePadding, y, titleWidth, 16),
                tint_ == MenuBarTint::monochrome ? QStringLiteral("Monochrome") : QStringLiteral("Colour"), secondary, true);
    for (std::size_t s = 0; s < styles_.size(); ++s) {
        // The heading uses the same x formula as the cells below, and the two have to change
        // together for the columns to line up.
        drawCaption(p, QRectF(pagePadding + titleWidth + cellSpacing + (cellWidth + cellSpacing) * double(s), y, cellWidth, 16),
                    styleTitle(styles_[s]), secondary, true, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Moves past the 16-point headings, 4 extra points and one row gap. The first case starts at
    // 24 + 26 = 50 and the next at 80.
    y += 16 + 4 + rowSpacing;
    for (const MenuBarFixtures::Case& c : cases_) {
        drawCaption(p, QRectF(pagePadding, y, titleWidth, rowHeight), QString::fromStdString(c.title), textColor(appearance_), false);
        // Worked out once per case, so the styles in a row show the same content.
        const auto content = contentOf(*c.store);
        for (std::size_t s = 0; s < styles_.size(); ++s) {
            const QRectF cell(pagePadding + titleWidth + cellSpacing + (cellWidth + cellSpacing) * double(s), y, cellWidth,
                              rowHeight);
            drawStrip(p, cell, content, styles_[s], tint_, MenuBarStripMock::Background::transparent(), appearance_);
        }
        y += rowHeight + rowSpacing;
    }
}

LabelBackgrounds::LabelBackgrounds(std::vector<Row> rows, Platform::AppearanceSettings appearance)
    : rows_(std::move(rows)), appearance_(appearance)
{
}

void LabelBackgrounds::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = secondaryColor(appearance_);
    const std::array<QColor, 3> wallpapers{QColor::fromRgbF(0.12f, 0.62f, 0.32f), QColor::fromRgbF(0.86f, 0.24f, 0.20f),
                                           QColor::fromRgbF(0.95f, 0.68f, 0.10f)};
    // A copy that differs in contrast alone, used for the third group; the rest of the sheet keeps
    // the appearance it was given.
    Platform::AppearanceSettings contrast = appearance_;
    contrast.contrast = Platform::ColorSchemeContrast::increased;
    constexpr double rowTitle = 90;
    // Three wallpaper pieces of 180 fill exactly the 540 points of one plain strip, so both kinds
    // of group share their columns. The colour column starts at 24 + 90 + 12 = 126 and the
    // monochrome one at 126 + 540 + 12 = 678.
    constexpr double stripWidth = 3 * 180;
    double y = pagePadding;
    // The loop below picks backgrounds and contrast by position in this array, so reordering the
    // titles means changing the tests on `g` as well.
    const std::array<const char*, 3> groups{"Menu bar background on", "Over a vivid wallpaper", "Increase Contrast"};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        drawCaption(p, QRectF(pagePadding, y, 400, 16), QString::fromUtf8(groups[g]), secondary, true);
        y += 16 + rowSpacing;
        for (const Row& row : rows_) {
            drawCaption(p, QRectF(pagePadding, y, rowTitle, rowHeight), QString::fromStdString(row.title),
                        textColor(appearance_), false);
            // Each row gets fresh preview settings, so nothing carries over from one row to the
            // next.
            std::shared_ptr<CorlaEngine::AppSettings> settings(CorlaEngine::AppSettings::preview());
            const auto store = CorlaEngine::PreviewStores::preview(row.scenario, fixtureDate(), settings);
            const auto content = contentOf(*store);
            double x = pagePadding + rowTitle + cellSpacing;
            for (const MenuBarTint tint : {MenuBarTint::color, MenuBarTint::monochrome}) {
                // The wallpaper group splits its width into three pieces, one per colour, with the
                // same content in each.
                if (g == 1) {
                    for (std::size_t w = 0; w < wallpapers.size(); ++w) {
                        drawStrip(p, QRectF(x + 180.0 * double(w), y, 180, rowHeight), content, MenuBarStyle::valueAndArrow,
                                  tint, MenuBarStripMock::Background::vivid(wallpapers[w]), appearance_);
                    }
                } else {
                    drawStrip(p, QRectF(x, y, stripWidth, rowHeight), content, MenuBarStyle::valueAndArrow, tint,
                              g == 0 ? MenuBarStripMock::Background::bar() : MenuBarStripMock::Background::transparent(),
                              g == 2 ? contrast : appearance_);
                }
                x += stripWidth + cellSpacing;
            }
            y += rowHeight + rowSpacing;
        }
        // The last row has already added its 6 points of spacing, so 10 more make the gap between
        // groups 16.
        y += 16 - rowSpacing;
    }
}

LabelPixels::LabelPixels(std::vector<Sample> samples, Platform::AppearanceSettings appearance)
    : samples_(std::move(samples)), appearance_(appearance),
      cases_(MenuBarFixtures::cases(corla::GlucoseUnitPreference::automatic))
{
}

void LabelPixels::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    constexpr double columnWidth = 300;
    constexpr double magnification = 5;
    const QColor secondary = secondaryColor(appearance_);
    double y = pagePadding;
    double rowTallest = 0;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        // Samples go two to a line. An even index after the first starts a new line, placed 16
        // points below the taller of the two samples before it.
        if (i % 2 == 0 && i > 0) {
            y += rowTallest + 16;
            rowTallest = 0;
        }
        const double x = pagePadding + columnWidth * double(i % 2);
        const Sample& sample = samples_[i];
        const auto found = std::find_if(cases_.begin(), cases_.end(), [&](const auto& c) { return c.id == sample.caseID; });
        // A sample with an unknown case is left out, yet its place stays empty because the column
        // comes from the index.
        if (found == cases_.end()) {
            continue;
        }
        const QString caption = QString::fromStdString(found->title) + QStringLiteral(" \u00B7 ") + styleTitle(sample.style)
                                + QStringLiteral(" \u00B7 ")
                                + (sample.tint == MenuBarTint::color ? QStringLiteral("Color") : QStringLiteral("Monochrome"));
        drawCaption(p, QRectF(x, y, columnWidth - 8, 14), caption, secondary, false);
        double height = 14;
        const auto image = shownLabel(contentOf(*found->store), sample.style, sample.tint, appearance_);
        // Without this image only the caption is drawn, and the sample counts as 14 points high.
        if (image.scale1) {
            // Smoothing is turned off so that the enlarged pixels keep hard edges. A label of 60
            // by 22 points becomes 300 by 110, as wide as the column, and makes the sample 14 + 4
            // + 110 = 128 points high.
            const QSizeF enlarged = image.points * magnification;
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QRectF(QPointF(x, y + 18), enlarged), *image.scale1);
            height += 4 + enlarged.height();
        }
        rowTallest = std::max(rowTallest, height);
    }
}

} // namespace SnapshotKit

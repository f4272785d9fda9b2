#pragma once

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

class QPainter;

namespace corla {

/// The five sizes a glucose number is drawn in, from the dashboard's hero reading down to
/// the menu bar.
enum class GlucoseValueSize { hero, large, medium, compact, menuBar };

inline constexpr std::array<GlucoseValueSize, 5> allGlucoseValueSizes{
    GlucoseValueSize::hero, GlucoseValueSize::large, GlucoseValueSize::medium,
    GlucoseValueSize::compact, GlucoseValueSize::menuBar};

std::string_view rawValue(GlucoseValueSize size);
/// Case-sensitive: "menubar" gives none.
std::optional<GlucoseValueSize> glucoseValueSizeFromRawValue(std::string_view text);

double valuePointSize(GlucoseValueSize size);
double unitPointSize(GlucoseValueSize size);
double badgeDiameter(GlucoseValueSize size);
double badgeSpacing(GlucoseValueSize size);
bool usesProportionalDigits(GlucoseValueSize size);

enum class FontDesign {
    /// The desktop's own interface font.
    standard,
    /// The rounded face all glucose type uses.
    rounded,
    /// A face whose every character has the same advance: token names and colour codes,
    /// whose columns line up character by character.
    monospaced,
};

enum class FontWeight { regular, medium, semibold, bold, heavy };

/// The text styles the interface names, with the sizes of the platform they come from.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

struct TextStyleMetrics {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;
};

TextStyleMetrics textStyleMetrics(TextStyle style);

/// A font as the views ask for it. Sizes are in points; one point is one device-independent
/// pixel. `monospacedDigits` gives every digit the same advance: TextLine shapes such lines
/// with the face's own tabular figures (Qt 6.4 cannot switch them on), and only where the
/// face has none gives each digit the widest digit's cell.
struct CorlaFont {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    bool monospacedDigits = false;
    /// Extra space after every character, points (negative tightens).
    double tracking = 0;

    CorlaFont withWeight(FontWeight w) const;
    CorlaFont withMonospacedDigits(bool on = true) const;
    CorlaFont withTracking(double t) const;
    CorlaFont withPointSize(double size) const;

    /// The Qt font for a device of `logicalDpi` (so that its pixel size equals pointSize).
    QFont qfont(double logicalDpi) const;

    friend bool operator==(const CorlaFont&, const CorlaFont&) = default;
};

/// A text style's font in the standard design, with an optional weight override.
CorlaFont font(TextStyle style, std::optional<FontWeight> weight = std::nullopt);

namespace Font {
/// The glucose number: bold, rounded, at the value point size; monospaced digits at the two
/// small sizes. Built anew on each call.
CorlaFont glucoseValue(GlucoseValueSize size);
/// The unit beside the number: semibold, rounded, proportional digits at every size.
CorlaFont glucoseUnit(GlucoseValueSize size);
/// Numbers of statistic tiles: 22 pt semibold rounded, monospaced digits. Shared.
const CorlaFont& corlaMetric();
/// Card titles: the headline style. Shared.
const CorlaFont& corlaCardTitle();
} // namespace Font

/// The family names the three designs resolve to, and whether each is installed. All are
/// pinned faces, the same on every desktop: Manrope for glucose type, Inter for text,
/// DejaVu Sans Mono for monospaced text.
QString roundedFamily();
QString standardFamily();
QString monospacedFamily();
bool roundedFamilyAvailable();
bool standardFamilyAvailable();
bool monospacedFamilyAvailable();

/// One line of text in one font: measured and drawn with the font's tracking and, where
/// asked, equal digit advances. Drawing and measuring agree on every device.
namespace TextLine {
/// Horizontal advance of the whole line, points.
double width(const QString& text, const CorlaFont& font);
double ascent(const CorlaFont& font);
double descent(const CorlaFont& font);
/// Ascent + descent: the height of one line.
double height(const CorlaFont& font);
/// Width by ascent + descent.
QSizeF size(const QString& text, const CorlaFont& font);
/// Draws `text` with its baseline starting at `baselineOrigin`, in the painter's pen colour.
void draw(QPainter& painter, QPointF baselineOrigin, const QString& text, const CorlaFont& font);
} // namespace TextLine

} // namespace corla

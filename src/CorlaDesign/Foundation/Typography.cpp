#include "CorlaDesign/Foundation/Typography.h"

#include "CorlaDesign/Foundation/TabularShaper.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cstddef>

namespace corla {

namespace {

constexpr std::array<std::string_view, 5> sizeNames{"hero", "large", "medium", "compact", "menuBar"};
constexpr std::array<double, 5> valuePointSizes{80, 52, 34, 17, 14};
constexpr std::array<double, 5> unitPointSizes{17, 14, 12, 11, 10};
constexpr std::array<double, 5> badgeDiameters{46, 34, 26, 17, 15};
constexpr std::array<double, 5> badgeSpacings{14, 12, 8, 6, 4};

constexpr std::size_t index(GlucoseValueSize s) { return static_cast<std::size_t>(s); }

// Both designs are pinned faces, so that every machine and every snapshot draws the same
// type: Manrope (fonts-manrope) for glucose numbers and units, whose own tabular figures
// keep a changing number's width without spacing its digits apart; Inter (fonts-inter)
// for every other text, drawn for screens at small sizes. Both carry every weight the
// views ask for. Scripts neither face covers fall back to Noto (fonts-noto-core). The
// monospaced design is DejaVu Sans Mono (fonts-dejavu-core), in its book and bold weights:
// the lighter weights take the book face and the heavier ones the bold, never a face
// emboldened by the renderer.
const QString manrope = QStringLiteral("Manrope");
const QString inter = QStringLiteral("Inter");
const QString dejaVuMono = QStringLiteral("DejaVu Sans Mono");
const QStringList fallbackFamilies{QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")};

// Measuring happens on a fixed device of 72 dpi, where one point is one pixel.
constexpr double measureDpi = 72;

const QPaintDevice& measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(measureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(measureDpi / 0.0254));
        return image;
    }();
    return device;
}

QFont::Weight qtWeight(FontWeight w)
{
    switch (w) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    case FontWeight::heavy:
        return QFont::ExtraBold;
    }
    return QFont::Normal;
}

bool isDigit(QChar c) { return c.isDigit() && c.digitValue() >= 0; }

/// The advance every digit of `c`'s script gets: the widest of its ten digits.
double digitCell(const QFontMetricsF& metrics, QChar c)
{
    const char16_t zero = static_cast<char16_t>(c.unicode() - c.digitValue());
    double widest = 0;
    for (char16_t d = 0; d < 10; ++d) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(static_cast<char16_t>(zero + d))));
    }
    return widest;
}

/// Splits a line into runs of digits and of other text, calling `run(text, isDigits)`.
template <typename F>
void forEachRun(const QString& text, F&& run)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text[start]);
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text[end]) == digits) {
            ++end;
        }
        run(text.mid(start, end - start), digits);
        start = end;
    }
}

} // namespace

std::string_view rawValue(GlucoseValueSize size) { return sizeNames[index(size)]; }

std::optional<GlucoseValueSize> glucoseValueSizeFromRawValue(std::string_view text)
{
    for (GlucoseValueSize s : allGlucoseValueSizes) {
        if (rawValue(s) == text) {
            return s;
        }
    }
    return std::nullopt;
}

double valuePointSize(GlucoseValueSize size) { return valuePointSizes[index(size)]; }
double unitPointSize(GlucoseValueSize size) { return unitPointSizes[index(size)]; }
double badgeDiameter(GlucoseValueSize size) { return badgeDiameters[index(size)]; }
double badgeSpacing(GlucoseValueSize size) { return badgeSpacings[index(size)]; }
bool usesProportionalDigits(GlucoseValueSize size)
{
    return size == GlucoseValueSize::hero || size == GlucoseValueSize::large ||
           size == GlucoseValueSize::medium;
}

TextStyleMetrics textStyleMetrics(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return {26, FontWeight::regular};
    case TextStyle::title:
        return {22, FontWeight::regular};
    case TextStyle::title2:
        return {17, FontWeight::regular};
    case TextStyle::title3:
        return {15, FontWeight::regular};
    case TextStyle::headline:
        return {13, FontWeight::bold};
    case TextStyle::body:
        return {13, FontWeight::regular};
    case TextStyle::callout:
        return {12, FontWeight::regular};
    case TextStyle::subheadline:
        return {11, FontWeight::regular};
    case TextStyle::footnote:
        return {10, FontWeight::regular};
    case TextStyle::caption:
        return {10, FontWeight::regular};
    case TextStyle::caption2:
        return {10, FontWeight::medium};
    }
    return {13, FontWeight::regular};
}

CorlaFont CorlaFont::withWeight(FontWeight w) const
{
    CorlaFont f = *this;
    f.weight = w;
    return f;
}

CorlaFont CorlaFont::withMonospacedDigits(bool on) const
{
    CorlaFont f = *this;
    f.monospacedDigits = on;
    return f;
}

CorlaFont CorlaFont::withTracking(double t) const
{
    CorlaFont f = *this;
    f.tracking = t;
    return f;
}

CorlaFont CorlaFont::withPointSize(double size) const
{
    CorlaFont f = *this;
    f.pointSize = size;
    return f;
}

namespace {
QString familyOf(FontDesign design)
{
    switch (design) {
    case FontDesign::rounded:
        return manrope;
    case FontDesign::monospaced:
        return dejaVuMono;
    case FontDesign::standard:
        break;
    }
    return inter;
}
} // namespace

QFont CorlaFont::qfont(double logicalDpi) const
{
    QFont f;
    f.setFamilies(QStringList{familyOf(design)} + fallbackFamilies);
    if (design == FontDesign::monospaced) {
        f.setWeight(weight == FontWeight::regular || weight == FontWeight::medium ? QFont::Normal : QFont::Bold);
        f.setStyleHint(QFont::Monospace);
    } else {
        f.setWeight(qtWeight(weight));
    }
    const double dpi = logicalDpi > 0 ? logicalDpi : 96;
    f.setPointSizeF(std::max(pointSize, 0.5) * 72.0 / dpi);
    f.setKerning(true);
    return f;
}

CorlaFont font(TextStyle style, std::optional<FontWeight> weight)
{
    const TextStyleMetrics m = textStyleMetrics(style);
    CorlaFont f;
    f.pointSize = m.pointSize;
    f.weight = weight.value_or(m.weight);
    f.design = FontDesign::standard;
    return f;
}

namespace Font {

CorlaFont glucoseValue(GlucoseValueSize size)
{
    CorlaFont f;
    f.pointSize = valuePointSize(size);
    f.weight = FontWeight::bold;
    f.design = FontDesign::rounded;
    f.monospacedDigits = !usesProportionalDigits(size);
    return f;
}

CorlaFont glucoseUnit(GlucoseValueSize size)
{
    CorlaFont f;
    f.pointSize = unitPointSize(size);
    f.weight = FontWeight::semibold;
    f.design = FontDesign::rounded;
    f.monospacedDigits = false;
    return f;
}

const CorlaFont& corlaMetric()
{
    static const CorlaFont shared = [] {
        CorlaFont f;
        f.pointSize = 22;
        f.weight = FontWeight::semibold;
        f.design = FontDesign::rounded;
        f.monospacedDigits = true;
        return f;
    }();
    return shared;
}

const CorlaFont& corlaCardTitle()
{
    static const CorlaFont shared = font(TextStyle::headline);
    return shared;
}

} // namespace Font

QString roundedFamily() { return manrope; }

QString standardFamily() { return inter; }

QString monospacedFamily() { return dejaVuMono; }

bool roundedFamilyAvailable() { return QFontDatabase::hasFamily(manrope); }

bool standardFamilyAvailable() { return QFontDatabase::hasFamily(inter); }

bool monospacedFamilyAvailable() { return QFontDatabase::hasFamily(dejaVuMono); }

namespace TextLine {

namespace {

double measureRuns(const QString& text, const CorlaFont& font, const QFontMetricsF& metrics)
{
    double width = 0;
    forEachRun(text, [&](const QString& run, bool digits) {
        if (digits && font.monospacedDigits) {
            for (QChar c : run) {
                width += digitCell(metrics, c) + font.tracking;
            }
        } else {
            width += metrics.horizontalAdvance(run) + font.tracking * static_cast<double>(run.size());
        }
    });
    return width;
}

/// The line shaped with the face's tabular figures, where the font asks for monospaced
/// digits, the line has a digit and the face can draw it.
std::optional<TabularLine> tabularLine(const QString& text, const CorlaFont& font)
{
    if (!font.monospacedDigits || std::none_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    return TabularLine::shape(text, font.qfont(measureDpi), std::max(font.pointSize, 0.5), font.tracking);
}

} // namespace

namespace {
struct MeasuredLine {
    QString text;
    CorlaFont font;
    bool operator==(const MeasuredLine&) const = default;
};

size_t qHash(const MeasuredLine& line, size_t seed = 0)
{
    return qHashMulti(seed, line.text, line.font.pointSize, static_cast<int>(line.font.weight),
                      static_cast<int>(line.font.design), line.font.monospacedDigits, line.font.tracking);
}

double measure(const QString& text, const CorlaFont& font)
{
    if (const auto line = tabularLine(text, font)) {
        return line->width;
    }
    const QFontMetricsF metrics(font.qfont(measureDpi), &measureDevice());
    return measureRuns(text, font, metrics);
}
} // namespace

double width(const QString& text, const CorlaFont& font)
{
    // Views lay themselves out at every paint (a frame of the live dot measures the whole
    // hero again), and shaping is most of that cost; on the fixed measuring device a line's
    // width never changes, so the lines met lately are kept.
    static thread_local QHash<MeasuredLine, double> measured;
    MeasuredLine key{text, font};
    if (const auto found = measured.constFind(key); found != measured.constEnd()) {
        return *found;
    }
    if (measured.size() >= 512) {
        measured.clear();
    }
    const double result = measure(text, font);
    measured.insert(std::move(key), result);
    return result;
}

double ascent(const CorlaFont& font)
{
    return QFontMetricsF(font.qfont(measureDpi), &measureDevice()).ascent();
}

double descent(const CorlaFont& font)
{
    return QFontMetricsF(font.qfont(measureDpi), &measureDevice()).descent();
}

double height(const CorlaFont& font)
{
    return ascent(font) + descent(font);
}

QSizeF size(const QString& text, const CorlaFont& font)
{
    const QFontMetricsF metrics(font.qfont(measureDpi), &measureDevice());
    return {width(text, font), metrics.ascent() + metrics.descent()};
}

void draw(QPainter& painter, QPointF baselineOrigin, const QString& text, const CorlaFont& font)
{
    if (const auto line = tabularLine(text, font)) {
        painter.drawGlyphRun(baselineOrigin, line->glyphs);
        return;
    }
    QPaintDevice* device = painter.device();
    const double dpi = device ? device->logicalDpiY() : measureDpi;
    QFont qf = font.qfont(dpi);
    if (font.tracking != 0) {
        qf.setLetterSpacing(QFont::AbsoluteSpacing, font.tracking);
    }
    // Advances come from the measuring device so that drawing matches the measured width.
    const QFontMetricsF metrics(font.qfont(measureDpi), &measureDevice());
    painter.save();
    painter.setFont(qf);
    double x = baselineOrigin.x();
    const double y = baselineOrigin.y();
    forEachRun(text, [&](const QString& run, bool digits) {
        if (digits && font.monospacedDigits) {
            for (QChar c : run) {
                const double cell = digitCell(metrics, c);
                const double glyph = metrics.horizontalAdvance(c);
                painter.drawText(QPointF(x + (cell - glyph) / 2, y), QString(c));
                x += cell + font.tracking;
            }
        } else {
            painter.drawText(QPointF(x, y), run);
            x += metrics.horizontalAdvance(run) + font.tracking * static_cast<double>(run.size());
        }
    });
    painter.restore();
}

} // namespace TextLine
} // namespace corla

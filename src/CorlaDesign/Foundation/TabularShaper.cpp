/*
 * Shapes a line of text into positioned glyphs with the font's tabular figures turned on, running
 * HarfBuzz over the tables that Qt's raw font hands out. A request first looks for an earlier
 * result under its font, size, tracking and text; otherwise the font is checked, its face fetched
 * and the glyphs laid out along a baseline at zero. An empty result means the line cannot be
 * shaped this way, for example because the font lacks the tnum feature. Lines and faces sit in two
 * process-wide caches with a mutex each, and the two mutexes are not held together.
 */
#include "CorlaDesign/Foundation/TabularShaper.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>

#include <hb-ot.h>
#include <hb.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corla {

namespace {

hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData)
{
    const auto* raw = static_cast<const QRawFont*>(userData);
    // hb_tag_to_string writes four characters and no terminator; the zeroed fifth byte ends the
    // string.
    char name[5] = {};
    hb_tag_to_string(tag, name);
    auto* data = new QByteArray(raw->fontTable(name));
    if (data->isEmpty()) {
        delete data;
        return nullptr;
    }
    // The blob points into the byte array without copying it, so the array lives on the heap until
    // HarfBuzz destroys the blob.
    return hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY, data,
        [](void* d) { delete static_cast<QByteArray*>(d); });
}

/// A face of the cache, with a reference of its own: the cache may let go of its faces
/// while a line is being shaped with one.
struct Face {
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face{nullptr, &hb_face_destroy};
    bool hasTabularFigures = false;
};

bool faceHasFeature(hb_face_t* face, hb_tag_t feature)
{
    for (const hb_tag_t table : { HB_OT_TAG_GSUB, HB_OT_TAG_GPOS }) {
        unsigned index = 0;
        // The first call only asks for the number of tags; the second fills the vector and sets n
        // to how many it wrote.
        const unsigned count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
        std::vector<hb_tag_t> tags(count);
        unsigned n = count;
        hb_ot_layout_table_get_feature_tags(face, table, 0, &n, tags.data());
        for (index = 0; index < n; ++index) {
            if (tags[index] == feature) {
                return true;
            }
        }
    }
    return false;
}

struct CachedFace {
    hb_face_t* face = nullptr;
    bool hasTabularFigures = false;
};

/// The HarfBuzz faces of the font files, made once per face and kept until released (a
/// handful of faces; reading their tables again for every line would dominate the drawing of
/// a number).
struct FaceCache {
    std::mutex mutex;
    QHash<QString, CachedFace> faces;

    FaceCache() = default;
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;
    ~FaceCache() { clear(); }
    // Under the lock.
    void clear()
    {
        // This drops the cache's own reference only: a face still held by a Face lives until that
        // one is gone.
        for (const CachedFace& f : std::as_const(faces)) {
            hb_face_destroy(f.face);
        }
        QHash<QString, CachedFace>().swap(faces);
    }
};

FaceCache& faceCache()
{
    static FaceCache cache;
    return cache;
}

Face faceOf(const QRawFont& raw)
{
    auto& cache = faceCache();
    // The separator keeps neighbouring fields from running together, so "A" + "BC" and "AB" + "C"
    // differ. Pixel size is left out because one face serves every size.
    const QString key = raw.familyName() + u'\x1f' + raw.styleName() + u'\x1f' + QString::number(raw.weight()) +
                        u'\x1f' + QString::number(static_cast<int>(raw.style()));
    const std::lock_guard lock(cache.mutex);
    auto it = cache.faces.find(key);
    if (it == cache.faces.end()) {
        CachedFace f;
        // HarfBuzz asks for tables after this function has returned, so the face owns a copy of
        // the raw font and deletes it with itself.
        f.face = hb_face_create_for_tables(referenceTable, new QRawFont(raw),
            [](void* r) { delete static_cast<QRawFont*>(r); });
        hb_face_set_upem(f.face, static_cast<unsigned>(raw.unitsPerEm()));
        f.hasTabularFigures = faceHasFeature(f.face, HB_TAG('t', 'n', 'u', 'm'));
        it = cache.faces.insert(key, f);
    }
    Face face;
    // The extra reference is taken under the lock, before another thread can clear the cache.
    face.face.reset(hb_face_reference(it->face));
    face.hasTabularFigures = it->hasTabularFigures;
    return face;
}

struct LineCache {
    std::mutex mutex;
    QHash<QString, std::optional<TabularLine>> recent;
};

LineCache& lineCache()
{
    static LineCache cache;
    return cache;
}

} // namespace

bool TabularLine::hasTabularFigures(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid() && faceOf(raw).hasTabularFigures;
}

void TabularLine::releaseCaches()
{
    {
        auto& lines = lineCache();
        const std::lock_guard lock(lines.mutex);
        QHash<QString, std::optional<TabularLine>>().swap(lines.recent);
    }
    auto& faces = faceCache();
    const std::lock_guard lock(faces.mutex);
    faces.clear();
}

namespace {
std::optional<TabularLine> shapeUncached(const QString& text, const QFont& font, double pixelSize, double tracking);
} // namespace

std::optional<TabularLine> TabularLine::shape(const QString& text, const QFont& font, double pixelSize, double tracking)
{
    // Numbers are measured and drawn many times a frame: keep the lines recently shaped.
    auto& [mutex, recent] = lineCache();
    constexpr qsizetype capacity = 2048;
    // Seventeen significant digits tell any two different doubles apart. The text comes last, so a
    // separator inside it cannot be taken for a field boundary.
    const QString key = font.key() + u'\x1f' + QString::number(pixelSize, 'g', 17) + u'\x1f' +
                        QString::number(tracking, 'g', 17) + u'\x1f' + text;
    {
        const std::lock_guard lock(mutex);
        const auto it = recent.constFind(key);
        if (it != recent.constEnd()) {
            return *it;
        }
    }
    // Shaping runs without the lock, so two threads may shape the same line; the later insert
    // replaces an equal result. Failures are stored too and not tried again.
    std::optional<TabularLine> line = shapeUncached(text, font, pixelSize, tracking);
    const std::lock_guard lock(mutex);
    if (recent.size() >= capacity) {
        recent.clear();
    }
    recent.insert(key, line);
    return line;
}

namespace {

std::optional<TabularLine> shapeUncached(const QString& text, const QFont& font, double pixelSize, double tracking)
{
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || text.isEmpty()) {
        return std::nullopt;
    }
    // Surrogate pairs are joined first, so a character outside the basic plane is looked up as one
    // code point.
    for (const uint c : text.toUcs4()) {
        if (!raw.supportsCharacter(c)) {
            return std::nullopt;
        }
    }
    const Face face = faceOf(raw);
    if (!face.hasTabularFigures) {
        return std::nullopt;
    }
    raw.setPixelSize(pixelSize);

    // Positions in 26.6 fixed point of the pixel size.
    constexpr double subpixels = 64;
    const std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> hbFont(hb_font_create(face.face.get()),
                                                                        &hb_font_destroy);
    // At 13.5 pixels the scale is 864, so an advance of half an em comes back as 432 and is 432 /
    // 64 = 6.75 pixels.
    const int scale = static_cast<int>(std::lround(pixelSize * subpixels));
    hb_font_set_scale(hbFont.get(), scale, scale);
    const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
    hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const uint16_t*>(text.utf16()), static_cast<int>(text.size()),
        0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    const hb_feature_t features[] = {
        { HB_TAG('t', 'n', 'u', 'm'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END },
        { HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END },
    };
    hb_shape(hbFont.get(), buffer.get(), features, 2);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    QList<quint32> indexes;
    QList<QPointF> points;
    indexes.reserve(count);
    points.reserve(count);
    double x = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (info[i].codepoint == 0) {
            return std::nullopt; // a character the face maps to no glyph
        }
        indexes.append(info[i].codepoint);
        // HarfBuzz's y axis points up and Qt's down, hence the sign. Offsets shift this glyph
        // alone; only the advance moves the pen.
        points.append(QPointF(x + positions[i].x_offset / subpixels, -positions[i].y_offset / subpixels));
        x += positions[i].x_advance / subpixels;
        // Tracking goes after every character: after the last glyph of each cluster.
        if (i + 1 == count || info[i + 1].cluster != info[i].cluster) {
            // Three digits of 6.75 pixels with a tracking of 0.5 start at 0, 7.25 and 14.5, and
            // the width is 21.75, the last gap included.
            x += tracking;
        }
    }
    TabularLine line;
    line.glyphs.setRawFont(raw);
    line.glyphs.setGlyphIndexes(indexes);
    line.glyphs.setPositions(points);
    line.width = x;
    return line;
}

} // namespace

} // namespace corla

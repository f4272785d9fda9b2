#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QString>

#include <optional>

namespace corla {

/// One line of text shaped with its face's own tabular figures (the OpenType `tnum`
/// feature) through HarfBuzz, since Qt 6.4 offers no way to switch a feature on. Used for
/// numbers that must keep their width while they change.
struct TabularLine {
    /// The glyphs, positioned from a baseline origin at (0, 0), in pixels of `pixelSize`.
    QGlyphRun glyphs;
    /// The advance of the whole line, tracking included.
    double width = 0;

    /// Shapes `text` in `font` at `pixelSize`, adding `tracking` after every character.
    /// None when the face lacks a glyph for any character of `text` (the caller then lays
    /// the line out by other means, with the system's fallback fonts) or has no tabular
    /// figures of its own.
    static std::optional<TabularLine> shape(const QString& text, const QFont& font, double pixelSize, double tracking);
    /// Whether the face of `font` has the `tnum` feature.
    static bool hasTabularFigures(const QFont& font);
    /// Lets go of the lines recently shaped and of the faces' tables read for them (with
    /// the fonts they hold on to); both are made again when next needed.
    static void releaseCaches();
};

} // namespace corla

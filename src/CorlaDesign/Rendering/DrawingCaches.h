#pragma once

namespace corla {

/// Lets go of what drawing keeps for later frames: the numbers recently shaped and their
/// faces' tables, the symbols' outlines, this thread's spare chart layers and the layers it
/// keeps in device pixels, and Qt's own font engines and pixmap cache. For when the windows that drew with them are gone: what still
/// draws makes again what it needs, once. On the GUI thread, between paints.
void releaseDrawingCaches();

} // namespace corla

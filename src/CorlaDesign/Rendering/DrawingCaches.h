#pragma once

namespace corla {

/// Lets go of what drawing keeps for later frames: the numbers recently shaped and their
/// faces' tables, the symbols' outlines, and this thread's spare chart layers. For when the
/// windows that drew with them are gone: what still draws makes again what it needs, once.
void releaseDrawingCaches();

} // namespace corla

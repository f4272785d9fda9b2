#include "CorlaDesign/Rendering/DrawingCaches.h"

#include "CorlaDesign/Chart/Views/ChartLayer.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/TabularShaper.h"
#include "CorlaDesign/Rendering/LayerCache.h"

#include <QFont>
#include <QPixmapCache>

namespace corla {

void releaseDrawingCaches()
{
    ChartLayer::releaseSpares();
    Symbols::releaseCaches();
    TabularLine::releaseCaches();
    // The layers kept in device pixels: a closed window's large number and chart stay there
    // until newer pictures push them out, which an application back in the tray may never draw.
    LayerCache::shared().clear();
    // Qt keeps every font engine a window used (with its FreeType face and the font file's
    // mapped pages) in a cache of the thread, and the pixmaps of window icons after the icons
    // have gone (a megabyte for the live icon's tile). Both are filled again on demand; fonts
    // still in use keep their engines. The font cache is the one a change of the installed
    // fonts also empties.
    QFont::cleanup();
    QPixmapCache::clear();
}

} // namespace corla

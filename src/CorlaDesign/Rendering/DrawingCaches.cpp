#include "CorlaDesign/Rendering/DrawingCaches.h"

#include "CorlaDesign/Chart/Views/ChartLayer.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/TabularShaper.h"

namespace corla {

void releaseDrawingCaches()
{
    ChartLayer::releaseSpares();
    Symbols::releaseCaches();
    TabularLine::releaseCaches();
}

} // namespace corla

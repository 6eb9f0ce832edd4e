// Fonts that show Chinese text on every platform the program runs on.
#pragma once

#include <QFont>
#include <QStringList>

namespace qv::app {

// Font families that carry the Chinese characters the program shows, best first; Qt falls
// back along the list for a character the first family lacks.
QStringList chineseFontFamilies();

// The window font at a point size; `bold` for captions.
QFont chineseFont(qreal pointSize = 9, bool bold = false);

// The same families at a pixel size, for the painted pictures whose size is given in pixels.
QFont chinesePixelFont(int pixelSize, bool bold = false);

}  // namespace qv::app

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

// A fixed-pitch font for text laid out with spaces: every Latin character (digits, points,
// blanks) has one width and every Chinese character another, so lines that differ only in
// their numbers line up. SimSun and Noto Sans Mono CJK make a Chinese character exactly two
// Latin ones; WenQuanYi Micro Hei Mono, the one Debian's usual Chinese font package brings,
// gives its Latin characters 0.6 of a Chinese one.
QFont fixedPitchChineseFont(qreal pointSize = 9);

}  // namespace qv::app

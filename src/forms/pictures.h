// The pictures of the main window's large buttons, once for every front end: the colours of
// each state, where the card, the round icon and the caption sit at a given size, and each
// command's glyph as shapes. The front ends only turn these into their toolkit's strokes and
// fills.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace qv::picture {

struct Colour {
    uint8_t r, g, b;
    uint8_t alpha = 255;
};

struct Palette {
    Colour top, bottom;              // the card's gradient, top to bottom
    Colour border;                   // the card's edge
    Colour circleTop, circleBottom;  // the round icon's gradient
    Colour caption;
    double borderWidth;
};

// One blue family; the hover picture is lighter with a stronger edge, the pressed one darker.
Palette paletteFor(bool hover, bool pressed);

inline constexpr Colour kShadow{0x1E, 0x3C, 0x6E, 45};  // under the card, a little lower
inline constexpr Colour kRing{255, 255, 255, 220};      // around the round icon
inline constexpr Colour kGlyph{255, 255, 255};
inline constexpr int kSmallestCaptionPx = 9;

// Where the parts of a picture of `width` x `height` pixels go. `Real` is the toolkit's
// coordinate type, so each front end computes in the precision it draws with.
template <class Real>
struct Geometry {
    Real cardX, cardY, cardWidth, cardHeight;
    Real radius;        // of the card's corners
    Real shadowOffset;  // the shadow is the card moved down by this much
    Real iconX, iconY;  // the round icon's centre
    Real iconDiameter;
    Real ringWidth;     // the icon's light edge
    Real glyphHalf;     // the glyph's unit square is scaled by this around the icon's centre
    Real glyphStroke;   // the width of the glyph's lines, in pixels
    Real textX, textY;  // the caption's box: vertically centred in it, from the left
    Real textWidth, textHeight;
    int captionPx;  // the largest caption size; smaller while the caption does not fit
    bool fits;      // false: the picture is too small for a card, paint nothing
};

template <class Real>
Geometry<Real> geometryFor(Real width, Real height, bool pressed) {
    Geometry<Real> g{};
    // The card, inset so that neighbouring buttons that overlap by a few pixels stay apart.
    g.cardX = Real(3.5);
    g.cardY = Real(3.5);
    g.cardWidth = width - Real(7);
    g.cardHeight = height - Real(8);
    g.fits = g.cardWidth > 4 && g.cardHeight > 4;
    g.radius = std::min(Real(10), g.cardHeight * Real(0.16));
    g.shadowOffset = Real(1.5);
    // The round icon at the left; pressed, the icon and the caption sink by a pixel.
    const Real sink = pressed ? Real(1) : Real(0);
    g.iconDiameter = std::max(Real(4), std::min(g.cardHeight - 12, g.cardWidth * Real(0.32)));
    g.iconX = g.cardX + 8 + g.iconDiameter / 2;
    g.iconY = g.cardY + g.cardHeight / 2 + sink;
    g.ringWidth = std::max(Real(1), g.iconDiameter * Real(0.04));
    g.glyphHalf = g.iconDiameter * Real(0.27);
    g.glyphStroke = std::max(Real(1.6), g.iconDiameter * Real(0.075));
    // The caption at the right, as large as fits.
    g.textX = g.iconX + g.iconDiameter / 2 + 9;
    g.textY = g.cardY + sink;
    g.textWidth = std::max(Real(0), g.cardX + g.cardWidth - 7 - g.textX);
    g.textHeight = g.cardHeight;
    g.captionPx =
        std::max(kSmallestCaptionPx, static_cast<int>(std::lround(g.cardHeight * Real(0.29))));
    return g;
}

enum class Glyph { Import, Divide, View, Export, Report };

struct Point {
    double x, y;
};

// A glyph is drawn in a square of half-size 1 around the icon's centre, y downwards, in the
// glyph colour.
enum class ShapeKind {
    Lines,  // an open line through the points, in the glyph's stroke
    Ring,   // a circle's outline around points[0] of `radius`, in the glyph's stroke
    Disc,   // a filled circle around points[0] of `radius`
    Mound,  // filled: a cubic curve from points[0] to points[3] (controls points[1], points[2]),
            // closed by a straight line
    Bar,    // a filled rectangle: top-left corner points[0], width and height points[1]
};

struct Shape {
    ShapeKind kind;
    std::array<Point, 6> points;
    int count;               // points used
    double radius = 0;       // Ring and Disc
    double strokeScale = 1;  // Lines and Ring: times the glyph's stroke width

    std::span<const Point> used() const { return {points.data(), static_cast<size_t>(count)}; }
};

// The shapes of `glyph`, in painting order.
std::span<const Shape> shapesOf(Glyph glyph);

}  // namespace qv::picture

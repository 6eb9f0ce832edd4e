#include "forms/pictures.h"

namespace qv::picture {

Palette paletteFor(bool hover, bool pressed) {
    if (pressed)
        return {{0xCF, 0xE1, 0xF8},
                {0xE6, 0xF0, 0xFC},
                {0x2F, 0x66, 0xB0},
                {0x3F, 0x7D, 0xD0},
                {0x24, 0x55, 0xA0},
                {0x0F, 0x2F, 0x5E},
                1.5};
    if (hover)
        return {{0xF2, 0xF8, 0xFF},
                {0xBF, 0xD8, 0xF7},
                {0x2F, 0x6F, 0xC8},
                {0x6C, 0xAE, 0xF6},
                {0x33, 0x72, 0xD0},
                {0x0E, 0x30, 0x62},
                2.0};
    return {{0xF7, 0xFA, 0xFE},
            {0xE0, 0xEB, 0xF8},
            {0xA6, 0xC0, 0xE2},
            {0x57, 0x96, 0xE2},
            {0x2C, 0x63, 0xB8},
            {0x1D, 0x3E, 0x70},
            1.0};
}

namespace {

// clang-format off

// An arrow down into a tray.
constexpr Shape kImport[] = {
    {ShapeKind::Lines, {{{-0.9, 0.25}, {-0.9, 0.85}, {0.9, 0.85}, {0.9, 0.25}}}, 4},
    {ShapeKind::Lines, {{{0, -0.95}, {0, 0.4}}}, 2},
    {ShapeKind::Lines, {{{-0.45, -0.05}, {0, 0.4}, {0.45, -0.05}}}, 3},
};

// Two students, each going to a class: a head and shoulders each.
constexpr Shape kDivide[] = {
    {ShapeKind::Disc, {{{-0.48, -0.42}}}, 1, 0.3},
    {ShapeKind::Mound, {{{-0.93, 0.82}, {-0.93, 0.05}, {-0.03, 0.05}, {-0.03, 0.82}}}, 4},
    {ShapeKind::Disc, {{{0.48, -0.42}}}, 1, 0.3},
    {ShapeKind::Mound, {{{0.03, 0.82}, {0.03, 0.05}, {0.93, 0.05}, {0.93, 0.82}}}, 4},
};

// A magnifier: the glass and a heavier handle.
constexpr Shape kView[] = {
    {ShapeKind::Ring, {{{-0.22, -0.22}}}, 1, 0.56},
    {ShapeKind::Lines, {{{0.2, 0.2}, {0.82, 0.82}}}, 2, 0, 1.5},
};

// An arrow leaving a sheet to the right.
constexpr Shape kExport[] = {
    {ShapeKind::Lines,
     {{{0.3, -0.3}, {0.3, -0.85}, {-0.85, -0.85}, {-0.85, 0.85}, {0.3, 0.85}, {0.3, 0.3}}}, 6},
    {ShapeKind::Lines, {{{-0.3, 0}, {0.95, 0}}}, 2},
    {ShapeKind::Lines, {{{0.58, -0.37}, {0.95, 0}, {0.58, 0.37}}}, 3},
};

// Three bars of a chart on a base line.
constexpr Shape kReport[] = {
    {ShapeKind::Lines, {{{-0.9, 0.85}, {0.9, 0.85}}}, 2},
    {ShapeKind::Bar, {{{-0.7, 0.05}, {0.34, 0.7}}}, 2},
    {ShapeKind::Bar, {{{-0.17, -0.75}, {0.34, 1.5}}}, 2},
    {ShapeKind::Bar, {{{0.36, -0.35}, {0.34, 1.1}}}, 2},
};

// clang-format on

}  // namespace

std::span<const Shape> shapesOf(Glyph glyph) {
    switch (glyph) {
        case Glyph::Import:
            return kImport;
        case Glyph::Divide:
            return kDivide;
        case Glyph::View:
            return kView;
        case Glyph::Export:
            return kExport;
        case Glyph::Report:
            return kReport;
    }
    return {};
}

}  // namespace qv::picture

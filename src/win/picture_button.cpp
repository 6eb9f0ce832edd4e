/*
 * Paints a card with icon and caption through GDI+ and runs the owner-drawn button that shows it.
 * One painter, paintPicture, serves both the button's drawing and picturePixels, which hands back
 * the same picture as pixels. The constructor subclasses the button; its procedure turns mouse
 * messages into the hovered_ flag, a change of which invalidates the window. The parent's
 * WM_DRAWITEM then leads to draw, which joins that flag with the pressed state of the item. The
 * object must outlive its window, since the subclass holds a plain pointer to it.
 */
#include "win/picture_button.h"

#include <commctrl.h>
#include <objidl.h>
// GDI+ for smooth edges and gradients; its headers expect min and max of their own.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <tuple>
#include <utility>

#include "win/fonts.h"
#include "win/win_dialogs.h"
#include "win/window_class.h"

namespace qv::win {

namespace G = Gdiplus;

namespace {

// The static's initialiser runs on the first call alone, so later paints pay just for a check. The
// token is not kept: GDI+ stays started until the process ends.
void startGdiplus() {
    static const bool started = [] {
        G::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return G::GdiplusStartup(&token, &input, nullptr) == G::Ok;
    }();
    (void)started;
}

G::Color colourOf(picture::Colour c) {
    return G::Color(c.alpha, c.r, c.g, c.b);
}

// Four quarter circles, clockwise from the top left; GDI+ joins each arc to the next with a
// straight line, and CloseFigure adds the left side. Angles run clockwise in degrees from the
// right, so 180 with a sweep of 90 goes from the leftmost point to the topmost. The rectangle must
// measure at least twice the radius each way, or the arcs overlap.
void addRoundedRect(G::GraphicsPath& path, G::RectF r, float radius) {
    const float d = radius * 2;
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

// The glyph's shapes, its unit square scaled by `half` around `centre`.
void drawGlyph(G::Graphics& g, picture::Glyph glyph, G::PointF centre, float half,
               float strokeWidth) {
    using picture::ShapeKind;
    // Unit coordinates have (0, 0) at the glyph's centre: with centre.X 30 and half 10, x = -0.5
    // lands at 25.
    auto at = [&](picture::Point p) {
        return G::PointF(centre.X + static_cast<float>(p.x) * half,
                         centre.Y + static_cast<float>(p.y) * half);
    };
    const G::Color colour = colourOf(picture::kGlyph);
    G::SolidBrush fill(colour);
    for (const picture::Shape& shape : picture::shapesOf(glyph)) {
        // A pen for each shape, because strokeScale may differ between the shapes of one glyph.
        G::Pen pen(colour, strokeWidth * static_cast<float>(shape.strokeScale));
        pen.SetStartCap(G::LineCapRound);
        pen.SetEndCap(G::LineCapRound);
        pen.SetLineJoin(G::LineJoinRound);
        const auto points = shape.used();
        const float radius = static_cast<float>(shape.radius);
        switch (shape.kind) {
            case ShapeKind::Lines: {
                // Sized by the capacity of shape.points, so nothing is allocated; just the used
                // points are filled in and drawn.
                G::PointF line[std::tuple_size_v<decltype(shape.points)>];
                for (std::size_t i = 0; i < points.size(); ++i) line[i] = at(points[i]);
                g.DrawLines(&pen, line, static_cast<INT>(points.size()));
                break;
            }
            case ShapeKind::Ring:
            case ShapeKind::Disc: {
                // GDI+ wants the bounding box of an ellipse, so the radius is taken off in unit
                // coordinates before scaling. A radius of 0.5 with half 10 gives a box 10 pixels
                // wide.
                const G::PointF corner = at({points[0].x - radius, points[0].y - radius});
                const float size = 2 * radius * half;
                if (shape.kind == ShapeKind::Ring)
                    g.DrawEllipse(&pen, corner.X, corner.Y, size, size);
                else
                    g.FillEllipse(&fill, corner.X, corner.Y, size, size);
                break;
            }
            case ShapeKind::Mound: {
                G::GraphicsPath path;
                // One curve through four control points; closing the figure adds the straight edge
                // from its end back to its start.
                path.AddBezier(at(points[0]), at(points[1]), at(points[2]), at(points[3]));
                path.CloseFigure();
                g.FillPath(&fill, &path);
                break;
            }
            case ShapeKind::Bar: {
                // The second point of a bar is its width and height, not a position: it is scaled
                // but not moved by the centre.
                const G::PointF corner = at(points[0]);
                g.FillRectangle(&fill, corner.X, corner.Y, static_cast<float>(points[1].x) * half,
                                static_cast<float>(points[1].y) * half);
                break;
            }
        }
    }
}

}  // namespace

// Works from back to front, as each layer covers the one before: background, shadow, card, icon,
// glyph, caption. The hover state acts through the palette alone, the pressed state through both
// palette and geometry.
void paintPicture(HDC dc, int width, int height, const std::wstring& caption,
                  PictureButton::Glyph glyph, bool hover, bool pressed) {
    startGdiplus();
    G::Graphics g(dc);
    g.SetSmoothingMode(G::SmoothingModeAntiAlias);
    // With the half-pixel offset, whole coordinates fall on pixel edges instead of pixel centres,
    // so a fill from 0 to width covers whole pixels.
    g.SetPixelOffsetMode(G::PixelOffsetModeHalf);
    g.SetTextRenderingHint(G::TextRenderingHintAntiAliasGridFit);

    // The window's own background behind the card's rounded corners.
    G::Color face;
    face.SetFromCOLORREF(GetSysColor(COLOR_BTNFACE));
    G::SolidBrush faceBrush(face);
    g.FillRectangle(&faceBrush, 0, 0, width, height);

    const picture::Palette pal = picture::paletteFor(hover, pressed);
    const auto geo =
        picture::geometryFor<float>(static_cast<float>(width), static_cast<float>(height), pressed);
    // When the geometry does not fit, the background painted above is the whole picture.
    if (!geo.fits) return;
    const G::RectF card(geo.cardX, geo.cardY, geo.cardWidth, geo.cardHeight);

    G::GraphicsPath shadow;
    addRoundedRect(shadow, G::RectF(card.X, card.Y + geo.shadowOffset, card.Width, card.Height),
                   geo.radius);
    G::SolidBrush shadowBrush(colourOf(picture::kShadow));
    g.FillPath(&shadowBrush, &shadow);

    G::GraphicsPath body;
    addRoundedRect(body, card, geo.radius);
    // The gradients reach a pixel beyond the edge: GDI+ repeats them from there.
    G::LinearGradientBrush fill(G::PointF(0, card.Y - 1), G::PointF(0, card.Y + card.Height + 1),
                                colourOf(pal.top), colourOf(pal.bottom));
    g.FillPath(&fill, &body);
    G::Pen border(colourOf(pal.border), static_cast<float>(pal.borderWidth));
    g.DrawPath(&border, &body);

    const float d = geo.iconDiameter;
    const G::PointF centre(geo.iconX, geo.iconY);
    G::LinearGradientBrush disc(G::PointF(0, centre.Y - d / 2 - 1),
                                G::PointF(0, centre.Y + d / 2 + 1), colourOf(pal.circleTop),
                                colourOf(pal.circleBottom));
    g.FillEllipse(&disc, centre.X - d / 2, centre.Y - d / 2, d, d);
    G::Pen ring(colourOf(picture::kRing), geo.ringWidth);
    g.DrawEllipse(&ring, centre.X - d / 2, centre.Y - d / 2, d, d);
    drawGlyph(g, glyph, centre, geo.glyphHalf, geo.glyphStroke);

    const G::RectF textBox(geo.textX, geo.textY, geo.textWidth, geo.textHeight);
    G::StringFormat format;
    format.SetAlignment(G::StringAlignmentNear);
    format.SetLineAlignment(G::StringAlignmentCenter);
    format.SetFormatFlags(G::StringFormatFlagsNoWrap);
    G::SolidBrush captionBrush(colourOf(pal.caption));
    // Shrinks the caption a pixel at a time until it fits on one line: if the box is 120 wide and
    // 20 px measures 130, 19 px is tried, and so on. At kSmallestCaptionPx it is drawn whatever
    // its width, which also ends the loop.
    int px = geo.captionPx;
    for (;; --px) {
        // Each try makes its own font, and both ways out of the loop body delete it.
        HFONT hfont = createChinesePixelFont(px, true);
        G::Font font(dc, hfont);
        G::RectF needed;
        g.MeasureString(caption.c_str(), static_cast<INT>(caption.size()), &font, G::PointF(0, 0),
                        &format, &needed);
        if (px <= picture::kSmallestCaptionPx || needed.Width <= textBox.Width) {
            g.DrawString(caption.c_str(), static_cast<INT>(caption.size()), &font, textBox, &format,
                         &captionBrush);
            DeleteObject(hfont);
            break;
        }
        DeleteObject(hfont);
    }
}

std::vector<uint32_t> picturePixels(int width, int height, const std::wstring& caption,
                                    PictureButton::Glyph glyph, bool hover, bool pressed) {
    return paintedPixels(width, height, [&](HDC dc) {
        paintPicture(dc, width, height, caption, glyph, hover, pressed);
    });
}

// The window starts hidden and 0 by 0, so it has to be placed and shown afterwards. For a child
// window the menu argument carries the control id.
PictureButton::PictureButton(HWND parent, int id, std::wstring caption, Glyph glyph)
    : caption_(std::move(caption)), glyph_(glyph) {
    button_ = CreateWindowExW(0, WC_BUTTONW, caption_.c_str(),
                              WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowSubclass(button_, proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void PictureButton::draw(const DRAWITEMSTRUCT& item) const {
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    if (width <= 0 || height <= 0) return;
    // Painted off screen first, so the picture never flickers while it is built.
    HDC memory = CreateCompatibleDC(item.hDC);
    // Compatible with the item's DC, not the memory one: a new memory DC holds a monochrome
    // bitmap, and a bitmap made from it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(item.hDC, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    paintPicture(memory, width, height, caption_, glyph_, hovered_,
                 (item.itemState & ODS_SELECTED) != 0);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // Drawn on the item's own DC after the copy, which would otherwise cover it. ODS_NOFOCUSRECT
    // is set while Windows hides the keyboard cues.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -8, -8);
        DrawFocusRect(item.hDC, &focus);
    }
}

void PictureButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    InvalidateRect(button_, nullptr, FALSE);
}

LRESULT CALLBACK PictureButton::proc(HWND window, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                     DWORD_PTR data) {
    auto* self = reinterpret_cast<PictureButton*>(data);
    switch (message) {
        case WM_MOUSEMOVE:
            if (!self->hovered_) {
                // Windows reports the mouse leaving only on request, and a request is used up once
                // answered. It is therefore made again at each entry, recognised by hovered_ still
                // being false.
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
                self->setHovered(true);
            }
            break;
        case WM_MOUSELEAVE:
            self->setHovered(false);
            break;
        case WM_SETCURSOR:
            if (LOWORD(lp) == HTCLIENT) {
                // TRUE ends the handling here; passed on, the message would let the default
                // procedure set the class cursor again.
                SetCursor(LoadCursorW(nullptr, waitCursorShown() ? IDC_WAIT : IDC_HAND));
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            return TRUE;  // the picture covers the whole button
        case WM_NCDESTROY:
            // The last message a window gets, so the subclass has to come off here. The same
            // procedure and id 0 as in SetWindowSubclass identify it, and the message still
            // travels on below.
            RemoveWindowSubclass(window, proc, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wp, lp);
}

}  // namespace qv::win

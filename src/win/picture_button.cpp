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

#include <cmath>
#include <utility>

#include "win/fonts.h"
#include "win/win_dialogs.h"
#include "win/window_class.h"

namespace qv::win {

namespace G = Gdiplus;

namespace {

void startGdiplus() {
    static const bool started = [] {
        G::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return G::GdiplusStartup(&token, &input, nullptr) == G::Ok;
    }();
    (void)started;
}

struct Palette {
    G::Color top, bottom, border, circleTop, circleBottom, caption;
    float borderWidth;
};

// One blue family; the hover picture is lighter with a stronger edge, the pressed one darker.
Palette paletteFor(bool hover, bool pressed) {
    if (pressed)
        return {G::Color(0xCF, 0xE1, 0xF8),
                G::Color(0xE6, 0xF0, 0xFC),
                G::Color(0x2F, 0x66, 0xB0),
                G::Color(0x3F, 0x7D, 0xD0),
                G::Color(0x24, 0x55, 0xA0),
                G::Color(0x0F, 0x2F, 0x5E),
                1.5f};
    if (hover)
        return {G::Color(0xF2, 0xF8, 0xFF),
                G::Color(0xBF, 0xD8, 0xF7),
                G::Color(0x2F, 0x6F, 0xC8),
                G::Color(0x6C, 0xAE, 0xF6),
                G::Color(0x33, 0x72, 0xD0),
                G::Color(0x0E, 0x30, 0x62),
                2.0f};
    return {G::Color(0xF7, 0xFA, 0xFE),
            G::Color(0xE0, 0xEB, 0xF8),
            G::Color(0xA6, 0xC0, 0xE2),
            G::Color(0x57, 0x96, 0xE2),
            G::Color(0x2C, 0x63, 0xB8),
            G::Color(0x1D, 0x3E, 0x70),
            1.0f};
}

void addRoundedRect(G::GraphicsPath& path, G::RectF r, float radius) {
    const float d = radius * 2;
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

// Glyph strokes in a square of half-size 1 around the origin, scaled by `half` around
// `centre`.
void drawGlyph(G::Graphics& g, PictureButton::Glyph glyph, G::PointF centre, float half,
               float strokeWidth) {
    auto at = [&](float x, float y) { return G::PointF(centre.X + x * half, centre.Y + y * half); };
    G::Pen pen(G::Color(255, 255, 255), strokeWidth);
    pen.SetStartCap(G::LineCapRound);
    pen.SetEndCap(G::LineCapRound);
    pen.SetLineJoin(G::LineJoinRound);
    switch (glyph) {
        case PictureButton::Glyph::Import: {  // an arrow down into a tray
            const G::PointF tray[] = {at(-0.9f, 0.25f), at(-0.9f, 0.85f), at(0.9f, 0.85f),
                                      at(0.9f, 0.25f)};
            g.DrawLines(&pen, tray, 4);
            g.DrawLine(&pen, at(0, -0.95f), at(0, 0.4f));
            const G::PointF head[] = {at(-0.45f, -0.05f), at(0, 0.4f), at(0.45f, -0.05f)};
            g.DrawLines(&pen, head, 3);
            break;
        }
        case PictureButton::Glyph::Divide: {  // two students, each going to a class
            G::SolidBrush white(G::Color(255, 255, 255));
            for (const float x : {-0.48f, 0.48f}) {
                const G::PointF head = at(x - 0.3f, -0.72f);
                g.FillEllipse(&white, head.X, head.Y, 0.6f * half, 0.6f * half);
                G::GraphicsPath body;
                body.AddBezier(at(x - 0.45f, 0.82f), at(x - 0.45f, 0.05f), at(x + 0.45f, 0.05f),
                               at(x + 0.45f, 0.82f));
                body.CloseFigure();
                g.FillPath(&white, &body);
            }
            break;
        }
        case PictureButton::Glyph::View: {  // a magnifier
            const G::PointF corner = at(-0.78f, -0.78f);
            g.DrawEllipse(&pen, corner.X, corner.Y, 1.12f * half, 1.12f * half);
            pen.SetWidth(strokeWidth * 1.5f);
            g.DrawLine(&pen, at(0.2f, 0.2f), at(0.82f, 0.82f));
            break;
        }
        case PictureButton::Glyph::Export: {  // an arrow leaving a sheet to the right
            const G::PointF sheet[] = {at(0.3f, -0.3f),   at(0.3f, -0.85f), at(-0.85f, -0.85f),
                                       at(-0.85f, 0.85f), at(0.3f, 0.85f),  at(0.3f, 0.3f)};
            g.DrawLines(&pen, sheet, 6);
            g.DrawLine(&pen, at(-0.3f, 0), at(0.95f, 0));
            const G::PointF head[] = {at(0.58f, -0.37f), at(0.95f, 0), at(0.58f, 0.37f)};
            g.DrawLines(&pen, head, 3);
            break;
        }
        case PictureButton::Glyph::Report: {  // three bars of a chart on a base line
            g.DrawLine(&pen, at(-0.9f, 0.85f), at(0.9f, 0.85f));
            G::SolidBrush white(G::Color(255, 255, 255));
            for (const auto& [x, top] :
                 {std::pair{-0.7f, 0.05f}, {-0.17f, -0.75f}, {0.36f, -0.35f}}) {
                const G::PointF corner = at(x, top);
                g.FillRectangle(&white, corner.X, corner.Y, 0.34f * half, (0.75f - top) * half);
            }
            break;
        }
    }
}

}  // namespace

void paintPicture(HDC dc, int width, int height, const std::wstring& caption,
                  PictureButton::Glyph glyph, bool hover, bool pressed) {
    startGdiplus();
    G::Graphics g(dc);
    g.SetSmoothingMode(G::SmoothingModeAntiAlias);
    g.SetPixelOffsetMode(G::PixelOffsetModeHalf);
    g.SetTextRenderingHint(G::TextRenderingHintAntiAliasGridFit);

    // The window's own background behind the card's rounded corners.
    G::Color face;
    face.SetFromCOLORREF(GetSysColor(COLOR_BTNFACE));
    G::SolidBrush faceBrush(face);
    g.FillRectangle(&faceBrush, 0, 0, width, height);

    const Palette pal = paletteFor(hover, pressed);
    // The card, inset so that neighbouring buttons that overlap by a few pixels stay apart.
    const G::RectF card(3.5f, 3.5f, width - 7.0f, height - 8.0f);
    if (card.Width <= 4 || card.Height <= 4) return;
    const float radius = std::min(10.0f, card.Height * 0.16f);

    G::GraphicsPath shadow;
    addRoundedRect(shadow, G::RectF(card.X, card.Y + 1.5f, card.Width, card.Height), radius);
    G::SolidBrush shadowBrush(G::Color(45, 0x1E, 0x3C, 0x6E));
    g.FillPath(&shadowBrush, &shadow);

    G::GraphicsPath body;
    addRoundedRect(body, card, radius);
    G::LinearGradientBrush fill(G::PointF(0, card.Y - 1), G::PointF(0, card.Y + card.Height + 1),
                                pal.top, pal.bottom);
    g.FillPath(&fill, &body);
    G::Pen border(pal.border, pal.borderWidth);
    g.DrawPath(&border, &body);

    // The round icon at the left.
    const float d = std::max(4.0f, std::min(card.Height - 12, card.Width * 0.32f));
    const G::PointF centre(card.X + 8 + d / 2, card.Y + card.Height / 2 + (pressed ? 1 : 0));
    G::LinearGradientBrush disc(G::PointF(0, centre.Y - d / 2 - 1),
                                G::PointF(0, centre.Y + d / 2 + 1), pal.circleTop,
                                pal.circleBottom);
    g.FillEllipse(&disc, centre.X - d / 2, centre.Y - d / 2, d, d);
    G::Pen ring(G::Color(220, 255, 255, 255), std::max(1.0f, d * 0.04f));
    g.DrawEllipse(&ring, centre.X - d / 2, centre.Y - d / 2, d, d);
    drawGlyph(g, glyph, centre, d * 0.27f, std::max(1.6f, d * 0.075f));

    // The caption at the right, as large as fits.
    const float textLeft = centre.X + d / 2 + 9;
    const G::RectF textBox(textLeft, card.Y + (pressed ? 1 : 0),
                           std::max(0.0f, card.X + card.Width - 7 - textLeft), card.Height);
    G::StringFormat format;
    format.SetAlignment(G::StringAlignmentNear);
    format.SetLineAlignment(G::StringAlignmentCenter);
    format.SetFormatFlags(G::StringFormatFlagsNoWrap);
    G::SolidBrush captionBrush(pal.caption);
    int px = std::max(9, static_cast<int>(std::lround(card.Height * 0.29f)));
    for (;; --px) {
        HFONT hfont = createChinesePixelFont(px, true);
        G::Font font(dc, hfont);
        G::RectF needed;
        g.MeasureString(caption.c_str(), static_cast<INT>(caption.size()), &font, G::PointF(0, 0),
                        &format, &needed);
        if (px <= 9 || needed.Width <= textBox.Width) {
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
    HBITMAP bitmap = CreateCompatibleBitmap(item.hDC, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    paintPicture(memory, width, height, caption_, glyph_, hovered_,
                 (item.itemState & ODS_SELECTED) != 0);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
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
                SetCursor(LoadCursorW(nullptr, waitCursorShown() ? IDC_WAIT : IDC_HAND));
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            return TRUE;  // the picture covers the whole button
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, proc, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wp, lp);
}

}  // namespace qv::win

// The large buttons at the top of the main window: owner-drawn buttons showing a picture the
// program paints itself (a light card, a round icon with a glyph, the bold caption beside
// it), a brighter one under the mouse, and the hand pointer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/pictures.h"

namespace qv::win {

class PictureButton {
  public:
    using Glyph = picture::Glyph;

    PictureButton(HWND parent, int id, std::wstring caption, Glyph glyph);
    PictureButton(const PictureButton&) = delete;
    PictureButton& operator=(const PictureButton&) = delete;

    HWND window() const { return button_; }
    const std::wstring& caption() const { return caption_; }
    bool hovered() const { return hovered_; }

    // The parent passes on WM_DRAWITEM for this button.
    void draw(const DRAWITEMSTRUCT& item) const;

  private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void setHovered(bool hovered);

    HWND button_ = nullptr;
    std::wstring caption_;
    Glyph glyph_;
    bool hovered_ = false;
};

// Paints a picture of `width` x `height` pixels into `dc`.
void paintPicture(HDC dc, int width, int height, const std::wstring& caption,
                  PictureButton::Glyph glyph, bool hover, bool pressed);

// The picture as 32-bit pixels, top row first.
std::vector<uint32_t> picturePixels(int width, int height, const std::wstring& caption,
                                    PictureButton::Glyph glyph, bool hover, bool pressed = false);

}  // namespace qv::win

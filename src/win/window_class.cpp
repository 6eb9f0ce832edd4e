#include "win/window_class.h"

#include "forms/window_fit.h"

namespace qv::win {

void registerWindowClass(const wchar_t* name, WNDPROC proc, bool topLevel) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    if (GetClassInfoExW(instance, name, &c)) return;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.lpszClassName = name;
    if (topLevel) {
        c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        c.hIconSm = c.hIcon;
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    }
    RegisterClassExW(&c);
}

layout::Rect workAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    RECT r{};
    if (monitor && GetMonitorInfoW(monitor, &info))
        r = info.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void keepInWorkArea(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    const layout::Rect now{r.left, r.top, r.right - r.left, r.bottom - r.top};
    const layout::Rect fitted = layout::fitInto(now, workAreaOf(window));
    if (!(fitted == now))
        SetWindowPos(window, nullptr, fitted.x, fitted.y, fitted.width, fitted.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void moveToSuggested(HWND window, LPARAM lp) {
    const auto* s = reinterpret_cast<const RECT*>(lp);
    SetWindowPos(window, nullptr, s->left, s->top, s->right - s->left, s->bottom - s->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    keepInWorkArea(window);
}

std::vector<uint32_t> paintedPixels(int width, int height, const std::function<void(HDC)>& paint) {
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        paint(dc);
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        pixels.assign(p, p + static_cast<std::size_t>(width) * height);
        SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

}  // namespace qv::win

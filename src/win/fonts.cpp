/*
 * Picks installed font families with Chinese characters and makes GDI fonts from them. The window,
 * fixed-pitch and print families are each the first of a list of names that GDI can enumerate; the
 * choice sits in a function-local static, so it is made once and a font installed later is not
 * noticed until the next start. Every creator turns its size into a pixel height and ends in
 * fontOfHeight. dpiOf gives the density that callers pass in with their points.
 */
#include "win/fonts.h"

#include <cmath>

namespace qv::win {

namespace {

int CALLBACK foundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: a single call already proves the family is there.
    return 0;
}

bool systemHas(const wchar_t* family) {
    LOGFONTW query{};
    // With a face name given, this charset lets the family match whatever charsets it covers.
    query.lfCharSet = DEFAULT_CHARSET;
    // Cuts the name to 31 characters and a terminator, all that lfFaceName holds.
    lstrcpynW(query.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &query, foundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

HFONT fontOfHeight(int height, bool bold, const std::wstring& family) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    f.lfCharSet = GB2312_CHARSET;
    f.lfQuality = CLEARTYPE_QUALITY;
    f.lfOutPrecision = OUT_TT_PRECIS;
    lstrcpynW(f.lfFaceName, family.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&f);
}

}  // namespace

const std::wstring& chineseFontFamily() {
    static const std::wstring family = [] {
        // YaHei UI from Windows 8 on (Windows 7 with updates), SimSun on every Chinese Windows;
        // then the Chinese fonts a Linux host offers to the Windows programs it runs.
        for (const wchar_t* name : {L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun",
                                    L"WenQuanYi Micro Hei", L"Noto Sans CJK SC"})
            if (systemHas(name)) return std::wstring(name);
        return std::wstring(L"SimSun");  // the font mapper finds the nearest one
    }();
    return family;
}

HFONT createChineseFont(double points, UINT dpi, bool bold) {
    // Negative, so GDI takes it as character height, not cell height. 9 points at 96 dpi: 9 * 96 /
    // 72 = 12, passed as -12; at 144 dpi, -18.
    return fontOfHeight(-static_cast<int>(std::lround(points * dpi / 72.0)), bold,
                        chineseFontFamily());
}

HFONT createFixedPitchChineseFont(double points, UINT dpi) {
    // Latin characters half as wide as Chinese ones, all of one width each.
    static const std::wstring family = [] {
        for (const wchar_t* name :
             {L"NSimSun", L"SimSun", L"WenQuanYi Micro Hei Mono", L"Noto Sans Mono CJK SC"})
            if (systemHas(name)) return std::wstring(name);
        return std::wstring(L"NSimSun");
    }();
    return fontOfHeight(-static_cast<int>(std::lround(points * dpi / 72.0)), false, family);
}

HFONT createChinesePixelFont(int pixels, bool bold) {
    return fontOfHeight(-pixels, bold, chineseFontFamily());
}

const std::wstring& printFontFamily() {
    static const std::wstring family = [] {
        for (const wchar_t* name : {L"SimSun", L"NSimSun", L"Microsoft YaHei", L"Noto Sans CJK SC",
                                    L"WenQuanYi Micro Hei"})
            if (systemHas(name)) return std::wstring(name);
        // Not a plain last name: the window's choice also tries YaHei UI, which is not in the list
        // above.
        return chineseFontFamily();
    }();
    return family;
}

HFONT createPrintFont(double points, int dpi, bool bold) {
    return fontOfHeight(-static_cast<int>(std::lround(points * dpi / 72.0)), bold,
                        printFontFamily());
}

UINT dpiOf(HWND window) {
    // GetDpiForWindow exists from Windows 10 1607 on; it is looked up, not linked.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Null where the system lacks the function. user32.dll is already loaded, so its handle is
    // only looked up and needs no release.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) {
        // Zero means the window was not valid; the screen's density below is used then.
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace qv::win

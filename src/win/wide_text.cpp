/*
 * Passes strings through the codec in both directions and reads a window's text at its full
 * length.
 */
#include "win/wide_text.h"

#include <windows.h>

#include "text/codec.h"

namespace qv::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

std::wstring wide(std::string_view gbk) {
    const std::u16string u = text::gbkToUtf16(gbk);
    return std::wstring(u.begin(), u.end());
}

std::string gbk(std::wstring_view text) {
    return text::utf16ToGbk(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::wstring windowText(void* hwnd) {
    const HWND h = static_cast<HWND>(hwnd);
    const int length = GetWindowTextLengthW(h);
    // One element more holds the null GetWindowTextW writes; the resize then drops it, and a
    // failed read gives an empty string.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(h, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

}  // namespace qv::win

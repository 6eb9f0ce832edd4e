// The window system speaks UTF-16; the core speaks GBK. Texts cross here, through our codec.
#pragma once

#include <string>
#include <string_view>

namespace qv::win {

std::wstring wide(std::string_view gbk);
std::string gbk(std::wstring_view text);

// A window's text, as typed or shown.
std::wstring windowText(void* hwnd);

}  // namespace qv::win

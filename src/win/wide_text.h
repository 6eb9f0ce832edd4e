// The window system speaks UTF-16; the core speaks GBK. Texts cross here, through our codec.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qv::win {

std::wstring wide(std::string_view gbk);
std::string gbk(std::wstring_view text);

// A text of the texts unit with its places %1, %2, ... filled in with `values` (GBK), in one
// pass: a value that holds "%1" itself stays as it is.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// A window's text, as typed or shown.
std::wstring windowText(void* hwnd);

}  // namespace qv::win

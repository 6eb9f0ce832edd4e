// The window system speaks UTF-16; the core speaks GBK. Texts cross here, through our codec.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/rules.h"

namespace qv::win {

std::wstring wide(std::string_view gbk);
std::string gbk(std::wstring_view text);

// The texts unit's places %1, %2, ... filled in: the core's rule.
using text::fillIn;

// A window's text, as typed or shown.
std::wstring windowText(void* hwnd);

}  // namespace qv::win

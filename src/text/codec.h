// GB18030 <-> Unicode, table-driven and the same on every platform. GBK text is the same
// bytes in GB18030, so the core keeps GBK bytes and converts only at its edges.
#pragma once

#include <string>
#include <string_view>

namespace qv::text {

// Bytes that form no character decode to U+FFFD, one per bad byte.
std::u32string decodeGb18030(std::string_view bytes);
// Each character gets its shortest code. What has none becomes '?': a lone surrogate, a
// value above U+10FFFF, and the 24 private-use code points (U+E78D-U+E796, U+E816...) whose
// codes the table gives to the standard characters that took their place.
std::string encodeGb18030(std::u32string_view text);

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);  // malformed UTF-8 bytes become U+FFFD first
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view utf16);  // a lone surrogate becomes '?'

}  // namespace qv::text

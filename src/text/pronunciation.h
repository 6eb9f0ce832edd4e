// Pronunciation comparison of GBK texts, as the sex test of the ranked roster uses it:
// fuzzy sounds on, prefix matching on.
#pragma once

#include <string_view>

namespace qv::text {

// True when `text` is at least as long in bytes as `word` and its first character is the
// first character of `word` itself, or both are GB2312 Chinese characters (first byte
// 0xB0-0xF7, second 0xA1-0xFE) that share a reading, fuzzy sounds counting as the same.
// What follows the first character is not looked at.
bool soundsLike(std::string_view word, std::string_view text);

}  // namespace qv::text

// Pronunciation comparison of GBK texts, as the sex test of the ranked roster uses it:
// fuzzy sounds on, prefix matching on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::text {

// True when `text` is at least as long in bytes as `word` and its first character is the
// first character of `word` itself, or both are GB2312 Chinese characters (first byte
// 0xB0-0xF7, second 0xA1-0xFE) that share a reading, fuzzy sounds counting as the same.
// What follows the first character is not looked at. A text that is empty or starts with a
// single-byte character never matches.
bool soundsLike(std::string_view word, std::string_view text);

// The readings of the GB2312 Chinese character that starts `gbk`: toneless ASCII pinyin,
// u with diaeresis written as v, most common first, at most three. Empty when `gbk` does
// not start with such a character.
std::vector<std::string_view> readingsOf(std::string_view gbk);

// One toneless syllable in the canonical form of its fuzzy-sound class, as input methods
// define fuzzy sounds: initials z/zh, c/ch, s/sh, f/h and n/l/r fall together (n/l and r/l
// chain into one class), as do the finals an/ang, en/eng, in/ing, ian/iang and uan/uang.
// Two syllables sound alike exactly when their folded forms are equal.
std::string foldFuzzy(std::string_view syllable);

}  // namespace qv::text

// The byte-order marks that may open a text file: byte signatures, not texts.
#pragma once

#include <string_view>

namespace qv::text {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianBom = "\xFE\xFF";

}  // namespace qv::text

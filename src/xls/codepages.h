// The single-byte code pages whose texts old workbooks (Excel 5.0/95 and earlier) may hold,
// as data written by tools/gen_codepages.py into codepages.cpp.
#pragma once

#include <cstdint>

namespace qv::xls {

// What each of the 256 bytes of the code page stands for (UTF-16, no surrogates); nullptr
// for a number that names no single-byte code page known here.
const char16_t* singleByteCodePage(uint16_t codePage);

}  // namespace qv::xls

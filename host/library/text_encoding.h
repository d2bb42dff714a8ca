// The byte encodings of FM_Text_Assign and FM_Text_GetBytes.
#pragma once

#include <cstdint>
#include <string>

namespace fmx_host::internal {

// The code page of an encoding code: 0 the native one (LARKSPUR_CODEPAGE, UTF-8 by default),
// 1 UTF-8, 2 ISO-8859-1. A general failure for any other code.
std::string CodePageOf(int32_t encoding);

}  // namespace fmx_host::internal

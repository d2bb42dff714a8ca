// The system's UTF-8 codec (platform/system/utf.h) under the network layer's names.
#pragma once

#include "../system/utf.h"

namespace net {

using utf::AppendUtf8;
using utf::IsValidUtf8;
using utf::NextUtf8;
using utf::SanitizeUtf8;

}  // namespace net

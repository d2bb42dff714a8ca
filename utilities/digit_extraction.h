// The digit extraction of the XMpl_ functions: the digits of a host text, leading zeros dropped,
// optionally with the first decimal point (decimal_point) kept.
#pragma once

#include <cstdint>

#include "host/api/fmx_host.h"

enum class DecimalPointRule { kDrop, kKeepFirst };

// `count` goes in as the capacity of `digits` and comes out as the units written. An empty
// source, a null array or a capacity of 0 leave `count` as it was.
void ExtractDigits(const FMX_Text* source, char16_t* digits, uint32_t& count,
                   DecimalPointRule point_rule);

// Picture formatting of numbers: every '#' of a pattern takes one digit of the value, from the
// right; every other unit of the pattern is copied.
#pragma once

#include <cstdint>
#include <string>

#include "host/api/fmx_host.h"

// A value or pattern must be shorter than this.
constexpr uint32_t kPatternUnitLimit = 260;

// Always leaves a text in `output`: the formatted value and 0, or "-01" and -1 (and, with
// `why`, the reason in words there).
int16_t ApplyNumberPattern(const FMX_Text* value, const FMX_Text* pattern, FMX_Text* output,
                           std::string* why = nullptr);

#include "utilities/number_pattern.h"

#include "plugin/format_preference.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"
#include "plugin/host_calls.h"
#include "utilities/digit_extraction.h"
#include "utilities/result_text.h"

namespace {

constexpr int16_t kUserFormatNumberId = 25;
constexpr int16_t kFormatNumberId = 26;
constexpr char16_t kFailureText[] = u"-01";

// A fresh host text holding a copy of `source`.
void CopyText(const FMX_Text* source, HostText& copy) {
  const uint32_t size = host::Call(FM_Text_GetSize, source);
  host::Call(FM_Text_SetText, copy.get(), source, uint32_t{0}, size);
}

}  // namespace

int16_t ApplyNumberPattern(const FMX_Text* value, const FMX_Text* pattern, FMX_Text* output) {
  host::Call(FM_Text_AssignUnicode, output, static_cast<const FMX_Unichar*>(kFailureText));

  const uint32_t value_size = host::Call(FM_Text_GetSize, value);
  const uint32_t pattern_size = host::Call(FM_Text_GetSize, pattern);
  if (value_size == 0 || pattern_size == 0) return -1;
  if (value_size >= kPatternUnitLimit || pattern_size >= kPatternUnitLimit) return -1;

  char16_t digits[kPatternUnitLimit];
  uint32_t digit_count = kPatternUnitLimit;
  ExtractDigits(value, digits, digit_count, DecimalPointRule::kDrop);
  if (digit_count == 0) return -1;

  char16_t pattern_units[kPatternUnitLimit];
  host::Call(FM_Text_GetUnicode, pattern, pattern_units, uint32_t{0}, pattern_size);
  if (digit_count > pattern_size) return -1;

  uint32_t placeholders = 0;
  for (uint32_t i = 0; i < pattern_size; ++i) {
    if (pattern_units[i] == u'#') ++placeholders;
  }
  if (placeholders == 0 || digit_count > placeholders) return -1;

  // From the right: each '#' takes the rightmost digit not yet used, then zeros.
  char16_t built[kPatternUnitLimit];
  uint32_t remaining = digit_count;
  for (uint32_t i = pattern_size; i-- > 0;) {
    if (pattern_units[i] != u'#') {
      built[i] = pattern_units[i];
    } else {
      built[i] = remaining > 0 ? digits[--remaining] : u'0';
    }
  }
  host::Call(FM_Text_AssignUnicodeWithLength, output, static_cast<const FMX_Unichar*>(built),
             pattern_size);
  return 0;
}

// Ids 25 (XMpl_UserFormatNumber: the stored pattern) and 26 (XMpl_FormatNumber: the pattern
// as the first argument).
LARKSPUR_HANDLER(XMpl_FormatNumber) {
  return GuardHandler("XMpl_FormatNumber", [&]() -> int16_t {
    if (function_id != kUserFormatNumberId && function_id != kFormatNumberId) return -1;
    const uint32_t count = host::Call(FM_DataVect_Size, arguments);
    HostText value;
    HostText pattern;
    if (function_id == kUserFormatNumberId) {
      if (count != 1) return -1;
      CopyText(host::Call(FM_DataVect_AtAsText, arguments, uint32_t{0}), value);
      CopyText(FormatPreference(), pattern);
    } else {
      if (count != 2) return -1;
      CopyText(host::Call(FM_DataVect_AtAsText, arguments, uint32_t{0}), pattern);
      CopyText(host::Call(FM_DataVect_AtAsText, arguments, uint32_t{1}), value);
    }
    HostText output;
    const int16_t code = ApplyNumberPattern(value.get(), pattern.get(), output.get());
    SetResultWithArgumentLocale(arguments, output.get(), result);
    return code;
  });
}

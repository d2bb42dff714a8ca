/*
 * Lays the digits of a value into the '#' places of a pattern and hands the text back to a
 * calculation. The handler picks value and pattern by function id, copies both into host texts of
 * its own and passes them to the formatting function, which does the checks. A refusal there still
 * yields a result text, and its reason goes to the debug log.
 */
#include "utilities/number_pattern.h"

#include <string>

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

// Returns 0 with the formatted text in `output`, or -1 with the failure text there and the reason
// in `why`, which may be null. The failure text is written before any check, so each refusal below
// can simply return.
int16_t ApplyNumberPattern(const FMX_Text* value, const FMX_Text* pattern, FMX_Text* output,
                           std::string* why) {
  host::Call(FM_Text_AssignUnicode, output, static_cast<const FMX_Unichar*>(kFailureText));
  auto fail = [why](std::string reason) -> int16_t {
    if (why != nullptr) *why = std::move(reason);
    return -1;
  };

  const uint32_t value_size = host::Call(FM_Text_GetSize, value);
  const uint32_t pattern_size = host::Call(FM_Text_GetSize, pattern);
  // This check has to precede the extraction: for an empty source ExtractDigits leaves the count
  // at the capacity, which would pass for 260 digits.
  if (value_size == 0) return fail("the value is empty");
  if (pattern_size == 0) return fail("the pattern is empty");
  // Keeps both texts within the fixed arrays below, and means that the extraction cannot run out
  // of room and drop digits.
  if (value_size >= kPatternUnitLimit || pattern_size >= kPatternUnitLimit)
    return fail("the value and the pattern must each be shorter than 260 characters");

  char16_t digits[kPatternUnitLimit];
  uint32_t digit_count = kPatternUnitLimit;
  ExtractDigits(value, digits, digit_count, DecimalPointRule::kDrop);
  if (digit_count == 0) return fail("the value has no digit other than leading zeros");

  char16_t pattern_units[kPatternUnitLimit];
  host::Call(FM_Text_GetUnicode, pattern, pattern_units, uint32_t{0}, pattern_size);

  uint32_t placeholders = 0;
  for (uint32_t i = 0; i < pattern_size; ++i) {
    if (pattern_units[i] == u'#') ++placeholders;
  }
  if (placeholders == 0) return fail("the pattern has no # for a digit");
  // Too many digits are refused rather than cut. Fewer are accepted and padded with zeros.
  if (digit_count > pattern_size || digit_count > placeholders)
    return fail("the value has " + std::to_string(digit_count) + " digits, the pattern room for " +
                std::to_string(placeholders));

  // From the right: each '#' takes the rightmost digit not yet used, then zeros.
  char16_t built[kPatternUnitLimit];
  uint32_t remaining = digit_count;
  // With pattern "(###) ###" and digits "12345", the right group takes 5, 4, 3 and the left one 2,
  // 1 and then a zero: "(012) 345". The test decrements i, so the body also sees index 0 and the
  // unsigned counter does not wrap inside it.
  for (uint32_t i = pattern_size; i-- > 0;) {
    if (pattern_units[i] != u'#') {
      built[i] = pattern_units[i];
    } else {
      built[i] = remaining > 0 ? digits[--remaining] : u'0';
    }
  }
  // Passed with its length because `built` has no terminating zero.
  host::Call(FM_Text_AssignUnicodeWithLength, output, static_cast<const FMX_Unichar*>(built),
             pattern_size);
  return 0;
}

// Ids 25 (XMpl_UserFormatNumber: the stored pattern) and 26 (XMpl_FormatNumber: the pattern
// as the first argument).
LARKSPUR_HANDLER(XMpl_FormatNumber) {
  return GuardHandler("XMpl_FormatNumber", [&]() -> int16_t {
    // One handler serves two functions, and the id decides where the pattern comes from. A
    // different id or a wrong argument count returns -1 before a result is set.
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
    std::string why;
    const int16_t code = ApplyNumberPattern(value.get(), pattern.get(), output.get(), &why);
    // Set for failures too, so the calculation receives "-01" together with the code -1.
    SetResultWithArgumentLocale(arguments, output.get(), result);
    if (code != 0)
      WriteDebugLine(
          function_id == kUserFormatNumberId ? "XMpl_UserFormatNumber" : "XMpl_FormatNumber",
          why.c_str());
    return code;
  });
}

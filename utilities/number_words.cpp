// XMpl_NumToWords: an amount spelled in English words as on a cheque, every word taken from the
// string table.
#include "utilities/number_words.h"

#include "platform/system/win32.h"
#include "plugin/format_preference.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"
#include "plugin/host_calls.h"
#include "plugin/saved_record.h"
#include "resources/resource_ids.h"
#include "utilities/digit_extraction.h"
#include "utilities/number_pattern.h"
#include "utilities/result_text.h"

namespace {

// ExtractDigits may fill this much; normalisation adds up to three units.
constexpr uint32_t kDigitCapacity = 256;
constexpr uint32_t kMostIntegerDigits = 12;
constexpr int kWordCapacity = 64;

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
int DigitOf(char16_t unit) { return unit - u'0'; }

// Appends string-table entry `id`; a missing or empty entry appends nothing.
void AppendWord(unsigned id, FMX_Text* output) {
  WCHAR word[kWordCapacity];
  if (LoadStringW(SavedInstance(), id, word, kWordCapacity) <= 0) return;
  HostText text;
  host::Call(FM_Text_AssignUnicode, text.get(), static_cast<const FMX_Unichar*>(word));
  host::Call(FM_Text_AppendText, output, static_cast<const FMX_Text*>(text.get()), uint32_t{0},
             static_cast<uint32_t>(FMX_SIZE_END));
}

void DeleteLastUnit(FMX_Text* output) {
  const uint32_t size = host::Call(FM_Text_GetSize, static_cast<const FMX_Text*>(output));
  if (size > 0) host::Call(FM_Text_DeleteText, output, size - 1, uint32_t{1});
}

// A unit's place: the integer digits from the count of them down to 1 (1 is the units of the
// dollars), 0 the decimal point, -1 and -2 the cents.
bool IsUnitsPlace(int place) {
  return place == 1 || place == 4 || place == 7 || place == 10 || place == -2;
}
bool IsTensPlace(int place) {
  return place == 2 || place == 5 || place == 8 || place == 11 || place == -1;
}
bool IsHundredsPlace(int place) { return place == 3 || place == 6 || place == 9 || place == 12; }

// Step 1: a unit above zero in a million or thousand group marks that group as spoken; in the
// cents, anything but a single one makes them plural.
void RaiseFlags(int place, char16_t unit, SpellFlags& flags) {
  if (!IsDigit(unit) || unit == u'0') return;
  if (place >= 7 && place <= 9) flags.millions_seen = true;
  if (place >= 4 && place <= 6) flags.thousands_seen = true;
  if (place == -1 || (place == -2 && unit > u'1')) flags.cents_plural = true;
}

struct DigitWord {
  bool appended = false;
  bool teen = false;  // ten to nineteen: the word speaks for the next unit too
};

// Step 2: the word of the unit's own digit, by the kind of its place.
DigitWord AppendDigitWord(int place, char16_t unit, char16_t next, FMX_Text* output,
                          SpellFlags& flags) {
  const bool above_zero = IsDigit(unit) && unit > u'0';
  DigitWord word;
  if (IsUnitsPlace(place)) {
    if (above_zero) {
      AppendWord(resource_id::kNumberWordBase + DigitOf(unit), output);
      word.appended = true;
    } else if (place == -2 && unit == u'0' && !flags.cents_plural) {
      AppendWord(resource_id::kNoCents, output);
      word.appended = true;
    }
  } else if (IsTensPlace(place)) {
    if (IsDigit(unit) && unit >= u'2') {
      AppendWord(resource_id::kNumberWordBase + 10 * DigitOf(unit), output);
      word.appended = true;
      if (IsDigit(next) && next > u'0') {
        // "Twenty-One": the units word follows the hyphen in place of the blank.
        DeleteLastUnit(output);
        AppendWord(resource_id::kHyphen, output);
      }
    } else if (unit == u'1') {
      const int units = IsDigit(next) ? DigitOf(next) : 0;
      AppendWord(resource_id::kNumberWordBase + 10 + units, output);
      word.appended = true;
      word.teen = true;
      flags.skip_next = true;
    }
  } else if (IsHundredsPlace(place) && above_zero) {
    AppendWord(resource_id::kNumberWordBase + 100 * DigitOf(unit), output);
    word.appended = true;
  }
  return word;
}

// Step 3: the word that ends a group (dollars, thousand, million, billion, cents) or "and" at the
// point, at `group_place`: the unit's own place, or the next one after a teen.
void AppendGroupWord(bool first, int group_place, const DigitWord& digit, char16_t unit,
                     char16_t next, FMX_Text* output, SpellFlags& flags) {
  const bool group_without_word = group_place == 0 || group_place == 1 || group_place == 10 ||
                                  (group_place == 4 && flags.thousands_seen) ||
                                  (group_place == 7 && flags.millions_seen);
  if (!digit.appended && !group_without_word) return;
  switch (group_place) {
    case 0:
      if (!first) AppendWord(resource_id::kAnd, output);
      break;
    case 1:
      AppendWord(first && unit < u'2' && !digit.teen ? resource_id::kDollar : resource_id::kDollars,
                 output);
      break;
    case 4:
      if (flags.thousands_seen) AppendWord(resource_id::kThousand, output);
      break;
    case 7:
      if (flags.millions_seen) AppendWord(resource_id::kMillion, output);
      break;
    case 10:
      AppendWord(resource_id::kBillion, output);
      break;
    case -1:
      if (unit != u'0' && next == u'0') {
        flags.skip_next = true;
        AppendWord(resource_id::kCents, output);
      }
      break;
    case -2:
      if (unit > u'1' || flags.cents_plural) {
        AppendWord(resource_id::kCents, output);
      } else if (unit == u'1') {
        AppendWord(resource_id::kCent, output);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void SpellPlace(bool first, int place, char16_t unit, char16_t next, FMX_Text* output,
                SpellFlags& flags) {
  RaiseFlags(place, unit, flags);
  const DigitWord digit = AppendDigitWord(place, unit, next, output, flags);
  AppendGroupWord(first, digit.teen ? place - 1 : place, digit, unit, next, output, flags);
}

LARKSPUR_HANDLER(XMpl_NumToWords) {
  return GuardHandler("XMpl_NumToWords", [&]() -> int16_t {
    if (host::Call(FM_DataVect_Size, arguments) != 1) return -1;
    const FMX_Text* argument = host::Call(FM_DataVect_AtAsText, arguments, uint32_t{0});
    HostText input;
    const uint32_t input_size = host::Call(FM_Text_GetSize, argument);
    host::Call(FM_Text_SetText, input.get(), argument, uint32_t{0}, input_size);
    if (input_size == 0 || input_size >= kPatternUnitLimit) return -1;

    char16_t units[kPatternUnitLimit];
    uint32_t count = kDigitCapacity;
    ExtractDigits(input.get(), units, count, DecimalPointRule::kKeepFirst);
    if (count == 0) return -1;

    // Exactly two decimals: extra ones are dropped, not rounded.
    uint32_t point = 0;
    while (point < count && units[point] != decimal_point) ++point;
    if (point == count) {
      units[count++] = decimal_point;
      units[count++] = u'0';
      units[count++] = u'0';
    } else {
      const uint32_t decimals = count - point - 1;
      if (decimals == 0) {
        units[count++] = u'0';
        units[count++] = u'0';
      } else if (decimals == 1) {
        units[count++] = u'0';
      } else if (decimals > 2) {
        count = point + 3;
      }
    }
    if (point > kMostIntegerDigits) return -1;

    HostText output;
    SpellFlags flags;
    const int integer_digits = static_cast<int>(point);
    for (uint32_t j = 0; j < count; ++j) {
      flags.skip_next = false;
      const char16_t next = j + 1 < count ? units[j + 1] : u'\0';
      SpellPlace(j == 0, integer_digits - static_cast<int>(j), units[j], next, output.get(), flags);
      if (flags.skip_next) ++j;
    }
    SetResultWithArgumentLocale(arguments, output.get(), result);
    return 0;
  });
}

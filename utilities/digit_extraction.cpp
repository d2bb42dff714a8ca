/*
 * Filters a host text into a caller's array in one pass, fetching it piece by piece. The flags for
 * a started number and a seen point live outside the piece loop, so a number that crosses a piece
 * boundary is treated as one. Output stops silently at the capacity, and no zero follows the
 * digits: the count alone gives their length.
 */
#include "utilities/digit_extraction.h"

#include "plugin/format_preference.h"
#include "plugin/host_calls.h"

namespace {
// The source is read in pieces of this many units, so any length works without allocating.
constexpr uint32_t kChunk = 256;
}  // namespace

void ExtractDigits(const FMX_Text* source, char16_t* digits, uint32_t& count,
                   DecimalPointRule point_rule) {
  const uint32_t length = host::Call(FM_Text_GetSize, source);
  if (length == 0 || digits == nullptr || count == 0) return;
  const uint32_t capacity = count;
  digits[0] = 0;
  const bool allow_point = point_rule == DecimalPointRule::kKeepFirst;
  uint32_t written = 0;
  bool started = false;
  bool point_seen = false;
  char16_t chunk[kChunk];
  for (uint32_t position = 0; position < length && written < capacity; position += kChunk) {
    const uint32_t size = length - position < kChunk ? length - position : kChunk;
    host::Call(FM_Text_GetUnicode, source, chunk, position, size);
    for (uint32_t i = 0; i < size && written < capacity; ++i) {
      const char16_t unit = chunk[i];
      const bool is_point = allow_point && unit == decimal_point && !point_seen;
      const bool acceptable = (unit >= u'0' && unit <= u'9') || is_point;
      // Zeros are skipped only until the first unit is written. With '.' as decimal_point and
      // kKeepFirst, "007.5.1" gives "7.51" and "0.50" gives ".50", because the point itself starts
      // the number.
      if (!started && (unit == u'0' || !acceptable)) continue;
      if (!acceptable) continue;
      started = true;
      digits[written++] = unit;
      if (is_point) point_seen = true;
    }
  }
  count = written;
}

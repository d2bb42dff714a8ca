// The steps of XMpl_NumToWords.
#pragma once

#include "host/api/fmx_host.h"

// The flags of one spelling: the first three are set once and stay; skip_next is cleared
// before each unit and tells the caller to step over the next one.
struct SpellFlags {
  bool millions_seen = false;
  bool thousands_seen = false;
  bool cents_plural = false;
  bool skip_next = false;
};

// Appends the words of one unit at `place` (integer digits from the count of them down to 1, the
// point at 0, the cents at -1 and -2): its flags, the word of its digit, then the word of the
// group it ends. `next` is the following unit, 0 after the last; `first` tells the first unit.
void SpellPlace(bool first, int place, char16_t unit, char16_t next, FMX_Text* output,
                SpellFlags& flags);

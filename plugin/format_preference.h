// The one user setting: the picture pattern of XMpl_UserFormatNumber, its default, its copy in
// the current user's registry ("SOFTWARE\FileMaker\FMLksp Plugin", value "Format", REG_SZ with
// its terminating zero), and the locale's decimal point.
#pragma once

#include <cstdint>

#include "host/api/fmx_host.h"

constexpr uint32_t kPatternCapacity = 260;
// The most bytes read back from the registry: 259 units.
constexpr uint32_t kPatternReadLimitBytes = 518;

// The work record of the registry operations.
struct PatternBuffer {
  char16_t units[kPatternCapacity] = {};
  uint32_t count = 0;  // units of text, without the terminating zero
};

// The module-wide pattern text; created empty on first use, deleted when the module unloads.
FMX_Text* FormatPreference();

// The first byte of the numeric locale's decimal point, widened with its sign; 0 until read.
extern char16_t decimal_point;
void ReadDecimalPoint();

// True when the key opens for reading (it is closed again at once).
bool PreferenceKeyExists();
// Creates (or opens) the key; on success returns SavePreference(), else false.
bool CreatePreferenceKey();
// Reads "Format" into FormatPreference; false (FormatPreference unchanged) when the key does
// not open or the value is missing or longer than 518 bytes.
bool LoadPreference();
// Writes FormatPreference (or the default pattern) to "Format"; true when written.
bool SavePreference();
// Fills `buffer` from FormatPreference, or from the default (string 501) when it is empty, in
// which case FormatPreference takes the default too.
void FillPatternBuffer(PatternBuffer& buffer);

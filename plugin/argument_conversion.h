// How handlers read their arguments as byte strings and numbers, hand text and numbers back to
// the host, and turn strings into the browser's wide strings and back (through the ANSI code
// page). Host failures raise HostException; a code-page conversion the system refuses raises
// BrowserError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/api/fmx_host.h"
#include "platform/com/com_ptr.h"

constexpr std::size_t kArgumentBufferSize = 4096;

// One argument's text in the host's native encoding, cut to fit, always zero-terminated.
struct ArgumentBuffer {
  char bytes[kArgumentBufferSize] = {};
  bool empty() const { return bytes[0] == '\0'; }
  const char* c_str() const { return bytes; }
};

// Copies argument `index` into a local host text and takes its bytes (encoding 0) into
// `buffer`.
void ReadArgumentText(const FMX_DataVect* arguments, uint32_t index, ArgumentBuffer& buffer);
// ReadArgumentText, then DecimalValue of the bytes.
int32_t ReadArgumentNumber(const FMX_DataVect* arguments, uint32_t index, ArgumentBuffer& buffer);
// atol rules: leading white space, an optional sign, decimal digits up to the first other
// character; no digits give 0; a number beyond the 32-bit range gives INT32_MAX or INT32_MIN.
int32_t DecimalValue(const char* bytes);

// The host's paragraph mark (¶), which separates the lines of a result that holds a list.
inline constexpr char kParagraphMark[] = "\n";

// Appends `bytes` (encoding 0) to the result text and stores it with the result's locale.
void SetResultText(FMX_Data* result, const char* bytes);
void SetResultText(FMX_Data* result, const std::string& bytes);
// Stores an integer as a fixed-point number of precision 16.
void SetResultNumber(FMX_Data* result, int32_t value);

// Narrow bytes (to the terminating zero) to a BSTR through the ANSI code page.
BStr NarrowToWide(const char* bytes);
// A VT_BSTR variant of NarrowToWide(bytes).
Variant NarrowToVariant(const char* bytes);
// A BSTR to narrow bytes through the ANSI code page; characters it lacks become '?'; a null
// BSTR gives "".
std::string WideToNarrow(BSTR text);
// The same into `narrow`, whose memory a caller converting many texts reuses.
void WideToNarrow(BSTR text, std::string& narrow);

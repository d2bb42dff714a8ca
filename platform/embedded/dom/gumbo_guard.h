// Gumbo as Debian ships it is built with assertions, and some malformed pages (foreign content
// inside select and tables, SVG breaking out of a fragment) fail one: the library would abort
// the whole process. The guard turns such a failure into a failed parse instead: the library's
// calls to the C library's assertion handler are redirected, once, to one that leaves the parse
// by longjmp. That is safe here because Gumbo keeps no global state and every byte it allocated
// comes from the parse's own GumboMemory, which goes in one piece afterwards.
#pragma once

#include <gumbo.h>

#include <cstddef>

namespace embedded::dom {

// gumbo_parse_with_options, or null when the library failed one of its own assertions.
GumboOutput* GuardedGumboParse(const GumboOptions& options, const char* data, size_t size);

// Whether the guard is in place (false when the library's relocation could not be found: then
// an assertion aborts as before).
bool GumboGuardInstalled();

}  // namespace embedded::dom

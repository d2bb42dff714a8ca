/*
 * Holds the function text that calls a helper, testing first that globalThis itself has it.
 */
#include "engines/chromium/page_script.h"

namespace engines::chromium {

const char* const kCallHelper =
    "function(op, args) { return Object.prototype.hasOwnProperty.call(globalThis, '__larkspur') ? "
    "globalThis.__larkspur(op, args) : {missing: 1}; }";

}  // namespace engines::chromium

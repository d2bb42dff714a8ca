// Plug-in functions for the calculation tests, registered with the host library directly (no
// module is loaded): they set texts and numbers, leave the result alone, fail, log their calls,
// evaluate calculations and start scripts, as plug-in handlers do.
#pragma once

#include <functional>
#include <string>

namespace larkspur_calc_test {

// Registers the T_* functions (once per process).
void RegisterTestFunctions();

// Every T_Log call appends its argument here.
std::u16string& CallLog();

// Where T_Start ( file ; script ) sends its request.
using Starter = std::function<int16_t(const std::u16string& file, const std::u16string& script,
                                      int8_t control)>;
void SetStarter(Starter starter);

}  // namespace larkspur_calc_test

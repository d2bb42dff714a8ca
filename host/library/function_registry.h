// The functions plug-ins registered with FM_ExprEnv_RegisterExternalFunction.
#pragma once

#include <cstdint>
#include <string>

#include "host/library/host_side.h"

namespace fmx_host::internal {

// Returns FMX_REGISTRATION_OK or FMX_REGISTRATION_REFUSED.
int16_t RegisterFunction(RegisteredFunction function);
// Returns FMX_REGISTRATION_OK or FMX_REGISTRATION_NOT_FOUND.
int16_t UnregisterFunction(const std::string& plugin_id, int16_t function_id);

}  // namespace fmx_host::internal

// The plug-in's calculation functions, in the order they are registered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/api/fmx_host.h"

struct FunctionRow {
  int16_t id;
  unsigned string_id;  // string-table entry holding the prototype; the name is its text up to "("
  int16_t min_arguments;
  int16_t max_arguments;
  uint32_t flags;  // passed to the host unchanged
  FMX_ExternalFunctionHandler handler;
};

// The first 28 rows keep their ids, string ids, flags and order for good; the functions added
// later follow them, with ids from 28 on.
constexpr size_t kOriginalFunctionCount = 28;
constexpr size_t kAddedFunctionCount = 29;
constexpr size_t kFunctionCount = kOriginalFunctionCount + kAddedFunctionCount;
extern const FunctionRow FunctionTable[kFunctionCount];

// Registered at start and removed again at its end, in this order.
extern const int16_t kRemovedAfterInit[4];
// Every id, in the order shutdown unregisters them: the first 28 in their own order, then the
// added ones.
extern const int16_t kShutdownOrder[kFunctionCount];

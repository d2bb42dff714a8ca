// The frame of every FM_* call: counts it, checks the caller's HostErrorSlot, fires an injected
// fault, checks object pointers, and turns every failure inside into the slot's code, so that no
// exception leaves the C interface.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "host/library/host_objects.h"

namespace fmx_host::internal {

// Thrown inside a call body; the frame reports it as the slot's code.
struct CallFailure {
  int32_t code = FMX_ERROR_GENERAL;
};

[[noreturn]] inline void Fail() { throw CallFailure{}; }

// Counts the call and tells whether an injected fault fires for it (then `code` holds it). Only
// the library's testing build counts and injects; the library a plug-in loads has neither.
#ifdef LARKSPUR_HOST_FAULT_INJECTION
bool CountCallAndCheckFault(int32_t& code);
#else
inline bool CountCallAndCheckFault(int32_t&) { return false; }
#endif

// Runs `body` as one FM_* call. Returns `fallback` when the call does not complete.
template <class Result, class Body>
Result HostCall(HostErrorSlot* error, Result fallback, Body&& body) {
  int32_t injected = 0;
  bool faulted = CountCallAndCheckFault(injected);
  if (error == nullptr) return fallback;  // nowhere to report: do nothing
  if (error->version != 1) {
    error->code = FMX_ERROR_GENERAL;
    return fallback;
  }
  if (faulted) {
    error->code = injected;
    return fallback;
  }
  error->code = FMX_ERROR_NONE;
  try {
    return body();
  } catch (const CallFailure& failure) {
    error->code = failure.code;
  } catch (const std::bad_alloc&) {
    error->code = FMX_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    error->code = FMX_ERROR_GENERAL;
  }
  return fallback;
}

template <class Body>
void HostCallVoid(HostErrorSlot* error, Body&& body) {
  HostCall(error, 0, [&] {
    body();
    return 0;
  });
}

// The live object behind a pointer of the caller, or a general failure.
template <class T>
T* Live(T* object) {
  using Plain = std::remove_const_t<T>;
  if (object == nullptr || !IsLive(object, Plain::kObjectType)) Fail();
  return object;
}

}  // namespace fmx_host::internal

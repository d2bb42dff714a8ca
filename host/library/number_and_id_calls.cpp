// FM_QuadChar_* and FM_FixPt_*: four-character plug-in ids and fixed-point numbers. This host
// keeps fixed-point values as integers, which is all a plug-in hands it.
#include "host/library/host_call.h"

using fmx_host::internal::Fail;
using fmx_host::internal::HostCall;
using fmx_host::internal::HostCallVoid;
using fmx_host::internal::Live;

namespace {

// The digits a fixed-point number may carry.
constexpr int32_t kMaxPrecision = 400;

}  // namespace

extern "C" {

FMX_API FMX_QuadChar* FM_QuadChar_Constructor2(char c0, char c1, char c2, char c3,
                                               HostErrorSlot* error) {
  return HostCall(error, static_cast<FMX_QuadChar*>(nullptr), [&] {
    auto* id = new FMX_QuadChar;
    id->chars[0] = c0;
    id->chars[1] = c1;
    id->chars[2] = c2;
    id->chars[3] = c3;
    return id;
  });
}

FMX_API void FM_QuadChar_Delete(FMX_QuadChar* id, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    if (id != nullptr) delete Live(id);
  });
}

FMX_API FMX_FixPt* FM_FixPt_Constructor1(int32_t value, int32_t precision, HostErrorSlot* error) {
  return HostCall(error, static_cast<FMX_FixPt*>(nullptr), [&] {
    if (precision < 0 || precision > kMaxPrecision) Fail();
    auto* number = new FMX_FixPt;
    number->value = value;
    number->precision = precision;
    return number;
  });
}

FMX_API void FM_FixPt_AssignInt(FMX_FixPt* number, int32_t value, HostErrorSlot* error) {
  HostCallVoid(error, [&] { Live(number)->value = value; });
}

FMX_API void FM_FixPt_Delete(FMX_FixPt* number, HostErrorSlot* error) {
  HostCallVoid(error, [&] {
    if (number != nullptr) delete Live(number);
  });
}

}  // extern "C"

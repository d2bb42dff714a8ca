// The optional-argument constant and the count of live objects.
#include "platform/com/com_runtime.h"

namespace {
int64_t g_live_objects = 0;
}  // namespace

const VARIANT& OmittedArgumentValue() {
  // Built once, on first use, so the returned reference stays valid for later calls.
  static const VARIANT omitted = [] {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
  }();
  return omitted;
}

bool IsOmitted(const VARIANT& value) {
  // VT_ERROR alone is not enough: a variant carrying another error code counts as a passed
  // argument.
  return value.vt == VT_EMPTY || (value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND);
}

int64_t LiveComObjects() { return g_live_objects; }

namespace com_detail {
void CountObjectCreated() { ++g_live_objects; }
void CountObjectDestroyed() { --g_live_objects; }
}  // namespace com_detail

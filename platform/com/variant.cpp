// VARIANT helpers: clearing, copying and the conversions callers rely on.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/com/com_base.h"
#include "platform/com/com_edge.h"

// Overwrites without releasing, so it suits fresh storage; a variant that already owns something
// needs VariantClear.
void VariantInit(VARIANT* value) {
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  value->llVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  switch (value->vt) {
    case VT_BSTR:
      SysFreeString(value->bstrVal);
      break;
    case VT_DISPATCH:
      if (value->pdispVal) value->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (value->punkVal) value->punkVal->Release();
      break;
    default:
      break;
  }
  // Leaves the variant empty with null pointers, so clearing it again releases nothing twice.
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  if (target == source) return S_OK;
  // The copy is completed before the target is touched. A failed string allocation therefore
  // leaves the target as it was, and an object's new reference is taken before the target's old
  // one is dropped.
  VARIANT copy = *source;
  switch (source->vt) {
    case VT_BSTR:
      if (source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_DISPATCH:
      if (copy.pdispVal) copy.pdispVal->AddRef();
      break;
    case VT_UNKNOWN:
      if (copy.punkVal) copy.punkVal->AddRef();
      break;
    default:
      break;
  }
  VariantClear(target);
  *target = copy;
  return S_OK;
}

namespace {

// The integer a VARIANT holds: S_OK, DISP_E_TYPEMISMATCH for a type or text that is no integer,
// DISP_E_OVERFLOW for a number no 64-bit integer holds (NaN, infinities, out-of-range doubles and
// decimal texts). A double is truncated toward zero.
HRESULT AsInteger(const VARIANT& v, int64_t* out) {
  switch (v.vt) {
    case VT_I2:
      *out = v.iVal;
      return S_OK;
    case VT_I4:
      *out = v.lVal;
      return S_OK;
    case VT_INT:
      *out = v.intVal;
      return S_OK;
    case VT_UINT:
      *out = v.uintVal;
      return S_OK;
    case VT_I8:
      *out = v.llVal;
      return S_OK;
    case VT_BOOL:
      *out = v.boolVal ? -1 : 0;
      return S_OK;
    case VT_EMPTY:
      *out = 0;
      return S_OK;
    case VT_R8: {
      // 2^63 is exact as a double; every double below it and at or above -2^63 truncates into
      // range. NaN fails both comparisons.
      constexpr double kLimit = 9223372036854775808.0;
      if (!(v.dblVal >= -kLimit && v.dblVal < kLimit)) return DISP_E_OVERFLOW;
      *out = static_cast<int64_t>(v.dblVal);
      return S_OK;
    }
    case VT_BSTR: {
      std::string digits;
      for (UINT i = 0; i < SysStringLen(v.bstrVal); ++i) {
        char16_t c = v.bstrVal[i];
        // Refused before the cast to char, which could turn a wider character into an unrelated
        // digit.
        if (c > 0x7F) return DISP_E_TYPEMISMATCH;
        digits += static_cast<char>(c);
      }
      std::size_t begin = digits.find_first_not_of(" \t");
      // Catches null, empty and blank texts. Without it, substr would throw out_of_range for npos
      // and the text would be reported as an overflow.
      if (begin == std::string::npos) return DISP_E_TYPEMISMATCH;
      try {
        std::size_t used = 0;
        long long n = std::stoll(digits.substr(begin), &used);
        // `used` counts from `begin`, not from the start of the text. For " 42" begin is 1 and
        // used is 2, so the search for leftovers starts at 3; trailing blanks pass, anything else
        // is a mismatch.
        if (digits.find_first_not_of(" \t", begin + used) != std::string::npos)
          return DISP_E_TYPEMISMATCH;
        *out = n;
        return S_OK;
      } catch (const std::out_of_range&) {
        return DISP_E_OVERFLOW;
      } catch (const std::invalid_argument&) {
        return DISP_E_TYPEMISMATCH;
      }
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// Whether `n` fits the integer type `type` (VT_BOOL takes any value).
bool FitsIntegerType(int64_t n, VARTYPE type) {
  // Compared as 64-bit numbers, before the caller narrows: 32768 is refused for VT_I2 here, where
  // a cast would make it -32768.
  switch (type) {
    case VT_I2:
      return n >= INT16_MIN && n <= INT16_MAX;
    case VT_I4:
    case VT_INT:
      return n >= INT32_MIN && n <= INT32_MAX;
    case VT_UINT:
      return n >= 0 && n <= UINT32_MAX;
    default:
      return true;
  }
}

HRESULT ToText(const VARIANT& v, VARIANT* target) {
  if (v.vt == VT_BSTR) return VariantCopy(target, &v);
  char buffer[64];
  int64_t n = 0;
  // A double is printed directly, with up to 15 significant digits, because AsInteger would cut
  // 2.5 to 2. The other types go through AsInteger, so true becomes "-1" and an empty variant "0".
  if (v.vt == VT_R8)
    std::snprintf(buffer, sizeof buffer, "%.15g", v.dblVal);
  else if (SUCCEEDED(AsInteger(v, &n)))
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(n));
  else
    return DISP_E_TYPEMISMATCH;
  std::u16string wide(buffer, buffer + std::char_traits<char>::length(buffer));
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!text) return E_OUTOFMEMORY;
  VariantClear(target);
  target->vt = VT_BSTR;
  target->bstrVal = text;
  return S_OK;
}

HRESULT ToInterface(const VARIANT& v, VARTYPE type, VARIANT* target) {
  IUnknown* object = v.vt == VT_DISPATCH ? v.pdispVal : v.vt == VT_UNKNOWN ? v.punkVal : nullptr;
  if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  void* converted = nullptr;
  // A null object is allowed and gives a null pointer of the requested type.
  if (object) {
    HRESULT hr =
        object->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &converted);
    // An object without IDispatch is reported as a type mismatch, the same answer a number gets;
    // for IUnknown the object's own status is passed on.
    if (FAILED(hr)) return type == VT_DISPATCH ? DISP_E_TYPEMISMATCH : hr;
  }
  VariantClear(target);
  target->vt = type;
  // QueryInterface already took the reference that the target now owns, so no AddRef follows.
  if (type == VT_DISPATCH)
    target->pdispVal = static_cast<IDispatch*>(converted);
  else
    target->punkVal = static_cast<IUnknown*>(converted);
  return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD, VARTYPE type) {
  // The text conversions allocate: out of memory is a status here too.
  return ComEdge([&]() -> HRESULT {
    if (!target || !source) return E_INVALIDARG;
    // Work on a copy: target and source may be the same variant.
    VARIANT in;
    VariantInit(&in);
    HRESULT hr = VariantCopy(&in, source);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    int64_t n = 0;
    switch (type) {
      case VT_BSTR:
        hr = ToText(in, &out);
        break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        hr = ToInterface(in, type, &out);
        break;
      case VT_I2:
      case VT_I4:
      case VT_INT:
      case VT_UINT:
      case VT_I8:
      case VT_BOOL:
        hr = AsInteger(in, &n);
        if (FAILED(hr)) break;
        // Must come before the casts below, which would silently drop the high bits.
        if (!FitsIntegerType(n, type)) {
          hr = DISP_E_OVERFLOW;
          break;
        }
        out.vt = type;
        if (type == VT_I2) out.iVal = static_cast<int16_t>(n);
        if (type == VT_I4) out.lVal = static_cast<int32_t>(n);
        if (type == VT_INT) out.intVal = static_cast<int32_t>(n);
        if (type == VT_UINT) out.uintVal = static_cast<uint32_t>(n);
        if (type == VT_I8) out.llVal = n;
        // Any nonzero number counts as true, so 256 does too, though its low byte is zero.
        if (type == VT_BOOL) out.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        hr = S_OK;
        break;
      // Any source converts to empty; its value is dropped.
      case VT_EMPTY:
        hr = S_OK;
        break;
      // Also reached for VT_R8, which is accepted as a source but not as a target, even from
      // another VT_R8.
      default:
        hr = DISP_E_TYPEMISMATCH;
    }
    // `out` holds its own string or reference by now, so the copy can go.
    VariantClear(&in);
    if (FAILED(hr)) {
      VariantClear(&out);
      return hr;
    }
    // The target is cleared only once the conversion has succeeded, so a refused one leaves its
    // old value. If target and source are the same variant, its old content is released here,
    // after the last use.
    VariantClear(target);
    *target = out;
    return S_OK;
  });
}

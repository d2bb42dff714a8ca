// VARIANT helpers: clearing, copying and the conversions callers rely on.
#include <cstdio>
#include <string>

#include "com_base.h"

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
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  if (target == source) return S_OK;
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

bool AsInteger(const VARIANT& v, int64_t* out) {
  switch (v.vt) {
    case VT_I2:
      *out = v.iVal;
      return true;
    case VT_I4:
      *out = v.lVal;
      return true;
    case VT_INT:
      *out = v.intVal;
      return true;
    case VT_UINT:
      *out = v.uintVal;
      return true;
    case VT_I8:
      *out = v.llVal;
      return true;
    case VT_BOOL:
      *out = v.boolVal ? -1 : 0;
      return true;
    case VT_EMPTY:
      *out = 0;
      return true;
    case VT_R8:
      *out = static_cast<int64_t>(v.dblVal);
      return true;
    case VT_BSTR: {
      std::string digits;
      for (UINT i = 0; i < SysStringLen(v.bstrVal); ++i) {
        char16_t c = v.bstrVal[i];
        if (c > 0x7F) return false;
        digits += static_cast<char>(c);
      }
      std::size_t begin = digits.find_first_not_of(" \t");
      if (begin == std::string::npos) return false;
      try {
        std::size_t used = 0;
        long long n = std::stoll(digits.substr(begin), &used);
        if (digits.find_first_not_of(" \t", begin + used) != std::string::npos) return false;
        *out = n;
        return true;
      } catch (...) {
        return false;
      }
    }
    default:
      return false;
  }
}

HRESULT ToText(const VARIANT& v, VARIANT* target) {
  if (v.vt == VT_BSTR) return VariantCopy(target, &v);
  char buffer[64];
  int64_t n = 0;
  if (v.vt == VT_R8)
    std::snprintf(buffer, sizeof buffer, "%.15g", v.dblVal);
  else if (AsInteger(v, &n))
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
  if (object) {
    HRESULT hr =
        object->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &converted);
    if (FAILED(hr)) return type == VT_DISPATCH ? DISP_E_TYPEMISMATCH : hr;
  }
  VariantClear(target);
  target->vt = type;
  if (type == VT_DISPATCH)
    target->pdispVal = static_cast<IDispatch*>(converted);
  else
    target->punkVal = static_cast<IUnknown*>(converted);
  return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD, VARTYPE type) {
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
      if (!AsInteger(in, &n)) {
        hr = DISP_E_TYPEMISMATCH;
        break;
      }
      out.vt = type;
      if (type == VT_I2) out.iVal = static_cast<int16_t>(n);
      if (type == VT_I4) out.lVal = static_cast<int32_t>(n);
      if (type == VT_INT) out.intVal = static_cast<int32_t>(n);
      if (type == VT_UINT) out.uintVal = static_cast<uint32_t>(n);
      if (type == VT_I8) out.llVal = n;
      if (type == VT_BOOL) out.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
      hr = S_OK;
      break;
    case VT_EMPTY:
      hr = S_OK;
      break;
    default:
      hr = DISP_E_TYPEMISMATCH;
  }
  VariantClear(&in);
  if (FAILED(hr)) {
    VariantClear(&out);
    return hr;
  }
  VariantClear(target);
  *target = out;
  return S_OK;
}

// The COM runtime as the plug-in sees it: status codes, interface ids, IUnknown and IDispatch,
// BSTR and VARIANT. Declared here under the names and contracts of the Windows platform so that
// the plug-in's code reads as it would there; implemented for Linux in this folder.
//
// Threading, for the plug-in, its engines, the platform layer and the host library: everything
// is called from one thread, the host's, one call at a time, as the host calls a plug-in. Nothing
// is locked, nothing is atomic, and no object may be touched from another thread (a helper thread
// of an engine keeps to its own data and hands results over on the calling thread). Re-entrance is
// the case to design for: a call may reach the same object again before it returns (a calculation
// the plug-in evaluates, a factory that registers classes), so no state is held through a call by
// a pointer that the call may invalidate.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Scalar types ---------------------------------------------------------------------------

using HRESULT = int32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BOOL = int32_t;
using VARIANT_BOOL = int16_t;
using DISPID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using OLECHAR = char16_t;
using SHANDLE_PTR = intptr_t;  // window handle as a browser reports it

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// ---- Status codes ---------------------------------------------------------------------------

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
// The server (a browser) could not be started or reached; the error object says why.
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108);  // object was closed
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);  // the callee threw
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005);
constexpr HRESULT INET_E_CANNOT_CONNECT = static_cast<HRESULT>(0x800C0004);
constexpr HRESULT INET_E_CONNECTION_TIMEOUT = static_cast<HRESULT>(0x800C000B);
constexpr HRESULT INET_E_INVALID_URL = static_cast<HRESULT>(0x800C0002);
constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = static_cast<HRESULT>(0x800C000D);
constexpr HRESULT INET_E_SECURITY_PROBLEM = static_cast<HRESULT>(0x800C000E);
constexpr HRESULT INET_E_REDIRECT_FAILED = static_cast<HRESULT>(0x800C0014);

// The status of a failed system call, as the platform's "last error" turned into a status.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t code) {
  return code == 0 ? S_OK : static_cast<HRESULT>((code & 0x0000FFFFu) | 0x80070000u);
}

// ---- Interface and class identities ---------------------------------------------------------

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Every interface type names its identity with this trait: __uuidof(T) on Windows.
template <class T>
struct InterfaceId;  // specialised by LARKSPUR_INTERFACE_ID below

#define LARKSPUR_INTERFACE_ID(Type, id_constant)    \
  template <>                                       \
  struct InterfaceId<Type> {                        \
    static const IID& get() { return id_constant; } \
  }

// ---- IUnknown and IDispatch ----------------------------------------------------------------

// Contract of every interface method: out-pointers are set to null (or empty) on failure; an
// interface pointer handed out carries one reference that the caller releases.
struct IUnknown {
  // S_OK and an AddRef'd pointer in *object, or E_NOINTERFACE and null.
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
LARKSPUR_INTERFACE_ID(IUnknown, IID_IUnknown);

struct VARIANT;
using VARIANTARG = VARIANT;

struct DISPPARAMS {
  VARIANTARG* rgvarg;         // arguments in reverse order
  DISPID* rgdispidNamedArgs;  // DISPID_PROPERTYPUT for a property put
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO;  // never filled by this platform; callers pass null

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

struct IDispatch : IUnknown {
  // Late-bound call by dispatch id. DISP_E_MEMBERNOTFOUND for an id the object does not have,
  // DISP_E_BADPARAMCOUNT / DISP_E_TYPEMISMATCH for wrong arguments. `result` may be null.
  virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags,
                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                         UINT* argument_error) = 0;
};
LARKSPUR_INTERFACE_ID(IDispatch, IID_IDispatch);

// IID_NULL, the `reserved` argument of Invoke.
extern const IID IID_NULL;

// ---- BSTR ----------------------------------------------------------------------------------

// A length-prefixed, zero-terminated UTF-16 string. A null BSTR is the empty string.
using BSTR = OLECHAR*;

// New string of `length` units copied from `text` (which may be null: then left as zeros).
// Null when out of memory.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// New string copied from a zero-terminated text; null for a null text or out of memory.
BSTR SysAllocString(const OLECHAR* text);
// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);
// Length in UTF-16 units; 0 for null.
UINT SysStringLen(BSTR text);

// ---- VARIANT -------------------------------------------------------------------------------

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I8 = 20,
  VT_INT = 22,
  VT_UINT = 23,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    int16_t iVal;
    int32_t lVal;
    int32_t intVal;
    uint32_t uintVal;
    int64_t llVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
  };
};

// Sets the type to VT_EMPTY.
void VariantInit(VARIANT* value);
// Frees what the variant owns (BSTR, interface reference) and sets VT_EMPTY.
HRESULT VariantClear(VARIANT* value);
// Deep copy: a BSTR is duplicated, an interface AddRef'd. `target` is cleared first.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Converts `source` into `target` of type `type`. Supports integers, VT_R8 (truncated toward
// zero), VT_BOOL, VT_BSTR (decimal text), and VT_DISPATCH <-> VT_UNKNOWN by QueryInterface;
// DISP_E_TYPEMISMATCH otherwise. DISP_E_OVERFLOW for a number the target type cannot hold (NaN
// included); `target` is then unchanged.
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD flags, VARTYPE type);

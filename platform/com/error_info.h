// The error object of the calling thread: a callee that fails says why in words (SetErrorInfo),
// and its caller takes the words after the failed call (GetErrorInfo). This is how the engines
// tell the plug-in why a browser could not be started or reached, so that the user reads the
// cause with the failed call rather than in the debug log alone.
#pragma once

#include "platform/com/com_base.h"

extern const IID IID_IErrorInfo;
extern const IID IID_ICreateErrorInfo;

// The part of the error object this platform fills: its description.
struct IErrorInfo : IUnknown {
  // S_OK and a new BSTR the caller frees (SysFreeString), E_POINTER for null.
  virtual HRESULT GetDescription(BSTR* description) = 0;
};
LARKSPUR_INTERFACE_ID(IErrorInfo, IID_IErrorInfo);

struct ICreateErrorInfo : IUnknown {
  // Copies the text (null: empty). S_OK.
  virtual HRESULT SetDescription(const OLECHAR* description) = 0;
};
LARKSPUR_INTERFACE_ID(ICreateErrorInfo, IID_ICreateErrorInfo);

// A new, empty error object (one reference), E_POINTER for null.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Makes `info` (null: none) the calling thread's error object, replacing the one before.
// `reserved` must be 0. S_OK.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Hands the calling thread's error object over to the caller and clears it: S_OK and the object,
// or S_FALSE and null when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);

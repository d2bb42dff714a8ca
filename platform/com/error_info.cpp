/*
 * Keeps one error object per thread, through which a failing callee passes a text to its caller.
 * The callee creates an object, sets its description and stores it with SetErrorInfo; the caller
 * on the same thread then takes it out with GetErrorInfo or, as plain text, TakeErrorDescription.
 * Taking empties the slot, so a text is delivered once.
 */
#include "platform/com/error_info.h"

#include <string>

#include "platform/com/browser_error.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

const IID IID_IErrorInfo = {0x4C4B5350, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x40}};
const IID IID_ICreateErrorInfo = {0x4C4B5350, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x41}};

namespace {

class ErrorObject final : public ComObjectBase, public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // Both interfaces derive from IUnknown, so one path must be picked. Using IErrorInfo's each
    // time gives the object a single IUnknown pointer, which COM callers compare for identity.
    if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
      *object = static_cast<IErrorInfo*>(this);
    } else if (iid == IID_ICreateErrorInfo) {
      *object = static_cast<ICreateErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  HRESULT GetDescription(BSTR* description) override {
    if (description == nullptr) return E_POINTER;
    *description = SysAllocStringLen(description_.data(), static_cast<UINT>(description_.size()));
    return S_OK;
  }
  HRESULT SetDescription(const OLECHAR* description) override {
    description_ = description != nullptr ? std::u16string(description) : std::u16string();
    return S_OK;
  }

 private:
  std::u16string description_;
};

ComPtr<IErrorInfo>& Current() {
  thread_local ComPtr<IErrorInfo> current;
  return current;
}

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = new ErrorObject();
  return S_OK;
}

HRESULT SetErrorInfo(DWORD /*reserved*/, IErrorInfo* info) {
  // The new reference is taken before the old object is released, so storing the object already
  // held is harmless. Null empties the slot.
  Current() = ComPtr<IErrorInfo>(info);
  return S_OK;
}

HRESULT GetErrorInfo(DWORD /*reserved*/, IErrorInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = Current().detach();
  // The slot's own reference went to the caller, so there is no AddRef and the slot is now empty.
  return *info != nullptr ? S_OK : S_FALSE;
}

std::u16string TakeErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return {};
  BSTR text = nullptr;
  if (FAILED(info->GetDescription(&text))) return {};
  std::u16string description = text != nullptr ? std::u16string(text, SysStringLen(text)) : u"";
  SysFreeString(text);
  return description;
}

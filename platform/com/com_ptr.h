// Owners for COM references, BSTRs and VARIANTs: what one holds is released on every path.
#pragma once

#include <utility>

#include "platform/com/com_base.h"

// An owning interface reference. Empty by default; Release()d when it goes.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `raw` (AddRef).
  explicit ComPtr(T* raw) : raw_(raw) {
    if (raw_) raw_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.raw_) {}
  ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }

  // Adopts a reference the caller already owns (no AddRef).
  static ComPtr adopt(T* raw) {
    ComPtr p;
    p.raw_ = raw;
    return p;
  }

  T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }

  void reset() {
    if (T* old = std::exchange(raw_, nullptr)) old->Release();
  }
  // Gives up ownership without Release.
  T* detach() { return std::exchange(raw_, nullptr); }

  // For out-parameters: releases what it held and returns the slot to fill.
  T** put() {
    reset();
    return &raw_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // QueryInterface for U: E_NOINTERFACE leaves `out` empty.
  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    if (!raw_) {
      out->reset();
      return E_POINTER;
    }
    return raw_->QueryInterface(InterfaceId<U>::get(), out->put_void());
  }

 private:
  T* raw_ = nullptr;
};

// An owning BSTR.
class BStr {
 public:
  BStr() = default;
  explicit BStr(const char16_t* text) : raw_(SysAllocString(text)) {}
  BStr(const char16_t* text, UINT length) : raw_(SysAllocStringLen(text, length)) {}
  BStr(const BStr&) = delete;
  BStr& operator=(const BStr&) = delete;
  BStr(BStr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  BStr& operator=(BStr&& other) noexcept {
    if (this != &other) {
      reset();
      raw_ = std::exchange(other.raw_, nullptr);
    }
    return *this;
  }
  ~BStr() { reset(); }

  static BStr adopt(BSTR raw) {
    BStr s;
    s.raw_ = raw;
    return s;
  }

  BSTR get() const { return raw_; }
  UINT length() const { return SysStringLen(raw_); }
  bool empty() const { return length() == 0; }
  void reset() {
    SysFreeString(raw_);
    raw_ = nullptr;
  }
  BSTR detach() { return std::exchange(raw_, nullptr); }
  BSTR* put() {
    reset();
    return &raw_;
  }

 private:
  BSTR raw_ = nullptr;
};

// An owning VARIANT: cleared when it goes.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant& other) {
    VariantInit(&value_);
    VariantCopy(&value_, &other.value_);
  }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(&value_, &other.value_);
    return *this;
  }
  ~Variant() { VariantClear(&value_); }

  static Variant Int32(int32_t n) {
    Variant v;
    v.value_.vt = VT_I4;
    v.value_.lVal = n;
    return v;
  }
  static Variant Int(int32_t n) {
    Variant v;
    v.value_.vt = VT_INT;
    v.value_.intVal = n;
    return v;
  }
  static Variant Bool(bool b) {
    Variant v;
    v.value_.vt = VT_BOOL;
    v.value_.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  // Takes ownership of the string.
  static Variant String(BStr text) {
    Variant v;
    v.value_.vt = VT_BSTR;
    v.value_.bstrVal = text.detach();
    return v;
  }
  // Takes a new reference.
  static Variant Dispatch(IDispatch* object) {
    Variant v;
    v.value_.vt = VT_DISPATCH;
    v.value_.pdispVal = object;
    if (object) object->AddRef();
    return v;
  }

  VARIANT* get() { return &value_; }
  const VARIANT* get() const { return &value_; }
  VARIANT* put() {
    VariantClear(&value_);
    return &value_;
  }
  VARTYPE type() const { return value_.vt; }

 private:
  VARIANT value_;
};

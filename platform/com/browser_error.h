// The failure of a browser or document call: the status it returned (or E_POINTER for a
// reference that was needed and empty) and the interface it was made on.
#pragma once

#include "com_base.h"

class BrowserError {
 public:
  BrowserError(HRESULT status, const IID& interface_id, const char* interface_name)
      : status_(status), interface_id_(interface_id), interface_name_(interface_name) {}

  HRESULT status() const { return status_; }
  const IID& interface_id() const { return interface_id_; }
  // A readable name for debug lines, such as "IHTMLElement".
  const char* interface_name() const { return interface_name_; }

 private:
  HRESULT status_;
  IID interface_id_;
  const char* interface_name_;
};

// Raises BrowserError when `status` is a failure.
template <class Interface>
inline void ThrowIfFailed(HRESULT status, const char* interface_name) {
  if (FAILED(status)) throw BrowserError(status, InterfaceId<Interface>::get(), interface_name);
}

// Raises BrowserError(E_POINTER) when `reference` is empty; otherwise returns it.
template <class Interface>
inline Interface* Required(Interface* reference, const char* interface_name) {
  if (!reference) throw BrowserError(E_POINTER, InterfaceId<Interface>::get(), interface_name);
  return reference;
}

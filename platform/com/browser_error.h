// The failure of a browser or document call: the status it returned (or E_POINTER for a
// reference that was needed and empty) and the interface it was made on.
#pragma once

#include <string>
#include <utility>

#include "platform/com/com_base.h"

class BrowserError {
 public:
  BrowserError(HRESULT status, const IID& interface_id, const char* interface_name,
               std::u16string description = {})
      : status_(status),
        interface_id_(interface_id),
        interface_name_(interface_name),
        description_(std::move(description)) {}

  HRESULT status() const { return status_; }
  const IID& interface_id() const { return interface_id_; }
  // A readable name for debug lines, such as "IHTMLElement".
  const char* interface_name() const { return interface_name_; }
  // Why, in the callee's words (its error object), or empty.
  const std::u16string& description() const { return description_; }

 private:
  HRESULT status_;
  IID interface_id_;
  const char* interface_name_;
  std::u16string description_;
};

// The description the failed callee left in the thread's error object (taken, so that it
// describes no later failure), or empty.
std::u16string TakeErrorDescription();

// Raises BrowserError when `status` is a failure.
template <class Interface>
inline void ThrowIfFailed(HRESULT status, const char* interface_name) {
  if (FAILED(status))
    throw BrowserError(status, InterfaceId<Interface>::get(), interface_name,
                       TakeErrorDescription());
}

// Raises BrowserError(E_POINTER) when `reference` is empty; otherwise returns it.
template <class Interface>
inline Interface* Required(Interface* reference, const char* interface_name) {
  if (!reference) throw BrowserError(E_POINTER, InterfaceId<Interface>::get(), interface_name);
  return reference;
}

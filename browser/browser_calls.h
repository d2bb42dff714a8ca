// The small steps every browser handler repeats: checking a status, needing a reference, asking
// an object for an interface, and the readable interface names that go into BrowserError.
#pragma once

#include "platform/com/browser_error.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

template <class Interface>
constexpr const char* kInterfaceName = "IUnknown";
template <>
constexpr const char* kInterfaceName<IDispatch> = "IDispatch";
template <>
constexpr const char* kInterfaceName<IWebBrowser2> = "IWebBrowser2";
template <>
constexpr const char* kInterfaceName<IShellWindows> = "IShellWindows";
template <>
constexpr const char* kInterfaceName<IHTMLDocument2> = "IHTMLDocument2";
template <>
constexpr const char* kInterfaceName<IHTMLDocument3> = "IHTMLDocument3";
template <>
constexpr const char* kInterfaceName<IHTMLFramesCollection2> = "IHTMLFramesCollection2";
template <>
constexpr const char* kInterfaceName<IHTMLWindow2> = "IHTMLWindow2";
template <>
constexpr const char* kInterfaceName<IHTMLElementCollection> = "IHTMLElementCollection";
template <>
constexpr const char* kInterfaceName<IHTMLElement> = "IHTMLElement";
template <>
constexpr const char* kInterfaceName<IHTMLFormElement> = "IHTMLFormElement";
template <>
constexpr const char* kInterfaceName<IHTMLInputElement> = "IHTMLInputElement";
template <>
constexpr const char* kInterfaceName<IHTMLTextAreaElement> = "IHTMLTextAreaElement";
template <>
constexpr const char* kInterfaceName<IHTMLSelectElement> = "IHTMLSelectElement";
template <>
constexpr const char* kInterfaceName<IHTMLImgElement> = "IHTMLImgElement";
template <>
constexpr const char* kInterfaceName<IHTMLOptionElement> = "IHTMLOptionElement";
template <>
constexpr const char* kInterfaceName<IHTMLTableElement> = "IHTMLTableElement";
template <>
constexpr const char* kInterfaceName<IHTMLDOMChildrenCollection> = "IHTMLDOMChildrenCollection";
template <>
constexpr const char* kInterfaceName<IDocumentSelector> = "IDocumentSelector";
template <>
constexpr const char* kInterfaceName<IElementSelector> = "IElementSelector";
template <>
constexpr const char* kInterfaceName<IHTMLInputFileElement> = "IHTMLInputFileElement";
template <>
constexpr const char* kInterfaceName<IHTMLTableRow> = "IHTMLTableRow";
template <>
constexpr const char* kInterfaceName<IHTMLTableCell> = "IHTMLTableCell";
template <>
constexpr const char* kInterfaceName<IDocumentLoad> = "IDocumentLoad";
template <>
constexpr const char* kInterfaceName<IElementUserInput> = "IElementUserInput";
template <>
constexpr const char* kInterfaceName<IDocumentSelectorEngines> = "IDocumentSelectorEngines";
template <>
constexpr const char* kInterfaceName<DispHTMLInputElement> = "DispHTMLInputElement";
template <>
constexpr const char* kInterfaceName<DispIHTMLInputButtonElement> = "DispIHTMLInputButtonElement";
template <>
constexpr const char* kInterfaceName<DispIHTMLOptionButtonElement> = "DispIHTMLOptionButtonElement";

// Raises BrowserError when a call on `Interface` failed.
template <class Interface>
inline void Check(HRESULT status) {
  ThrowIfFailed<Interface>(status, kInterfaceName<Interface>);
}

// The reference, or BrowserError(E_POINTER) when it is empty.
template <class Interface>
inline Interface* Need(const ComPtr<Interface>& reference) {
  return Required<Interface>(reference.get(), kInterfaceName<Interface>);
}

// Asks `object` for `Wanted`. An empty object, or one that answers E_NOINTERFACE, gives an empty
// reference (not an error by itself: using it raises E_POINTER); any other failure raises.
template <class Wanted, class Held>
ComPtr<Wanted> Query(const ComPtr<Held>& object) {
  ComPtr<Wanted> wanted;
  if (!object) return wanted;
  HRESULT status = object->QueryInterface(InterfaceId<Wanted>::get(), wanted.put_void());
  if (status == E_NOINTERFACE) {
    wanted.reset();
    return wanted;
  }
  Check<Wanted>(status);
  return wanted;
}

// A fresh copy of the left-out optional argument, for calls that take a VARIANT pointer.
inline Variant OmittedArgument() {
  Variant omitted;
  VariantCopy(omitted.get(), &OmittedArgumentValue());
  return omitted;
}

// Calls a member of a dispatch interface by its id with no arguments and no return value.
template <class Interface>
void InvokeMethod(const ComPtr<Interface>& object, DISPID member) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  Check<Interface>(Need(object)->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                        &none, nullptr, nullptr, nullptr));
}

// Identities of the interfaces and classes this platform knows. They are this platform's own
// numbers: callers compare them, never spell them out.
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_runtime.h"

namespace {
// All identities share one prefix; the last byte tells them apart.
constexpr GUID Id(uint8_t n) {
  // Only the last byte varies, so each number may be used once: a repeat would make QueryInterface
  // take one interface for another. The error interfaces in error_info.cpp use the same prefix
  // with 0x40 and 0x41, so those are taken too.
  return GUID{0x4C4B5350, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, n}};
}
}  // namespace

const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// IUnknown and IDispatch keep their standard COM values and do not go through Id.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The extern declarations in the headers give these constants external linkage; a const at
// namespace scope would otherwise be private to its file. Since Id is constexpr, they are set
// before any dynamic initialization runs.
const CLSID CLSID_BrowserApplication = Id(0x01);
const CLSID CLSID_ShellWindows = Id(0x02);

const IID IID_IWebBrowser2 = Id(0x10);
const IID IID_IShellWindows = Id(0x11);
const IID IID_IHTMLDocument2 = Id(0x12);
const IID IID_IHTMLDocument3 = Id(0x13);
const IID IID_IHTMLFramesCollection2 = Id(0x14);
const IID IID_IHTMLWindow2 = Id(0x15);
const IID IID_IHTMLElementCollection = Id(0x16);
const IID IID_IHTMLElement = Id(0x17);
const IID IID_IHTMLFormElement = Id(0x18);
const IID IID_IHTMLInputElement = Id(0x19);
const IID IID_IHTMLTextAreaElement = Id(0x1A);
const IID IID_IHTMLSelectElement = Id(0x1B);
const IID IID_IHTMLImgElement = Id(0x1C);
const IID DIID_DispHTMLInputElement = Id(0x1D);
const IID DIID_DispIHTMLInputButtonElement = Id(0x1E);
const IID DIID_DispIHTMLOptionButtonElement = Id(0x1F);
const IID IID_IHTMLOptionElement = Id(0x20);
const IID IID_IHTMLTableElement = Id(0x21);
const IID IID_IHTMLTableRow = Id(0x22);
const IID IID_IHTMLTableCell = Id(0x23);
const IID IID_IHTMLDOMChildrenCollection = Id(0x24);
const IID IID_IDocumentSelector = Id(0x25);
const IID IID_IElementSelector = Id(0x26);
const IID IID_IHTMLInputFileElement = Id(0x27);
const IID IID_IDocumentLoad = Id(0x28);
const IID IID_IElementUserInput = Id(0x29);
const IID IID_IDocumentSelectorEngines = Id(0x2A);

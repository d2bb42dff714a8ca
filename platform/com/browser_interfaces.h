// The browser's automation interfaces and its HTML object model, as the plug-in calls them.
// Each browser engine of the platform implements them. Only the members that callers use are
// declared; every method follows the contract of com_base.h (out-values empty on failure, one
// reference per interface handed out, a BSTR handed out belongs to the caller).
//
// A window that was quit, or whose page the user closed, answers every call with a failure
// status (RPC_E_DISCONNECTED).
#pragma once

#include "com_base.h"

struct IHTMLElementCollection;
struct IHTMLFramesCollection2;
struct IHTMLDocument2;
struct IHTMLElement;

enum READYSTATE : int32_t {
  READYSTATE_UNINITIALIZED = 0,
  READYSTATE_LOADING = 1,
  READYSTATE_LOADED = 2,
  READYSTATE_INTERACTIVE = 3,
  READYSTATE_COMPLETE = 4,
};

// Published dispatch ids of the element members the plug-in calls late-bound.
constexpr DISPID DISPID_IHTMLELEMENT_CLICK = static_cast<DISPID>(0x80010409);
constexpr DISPID DISPID_IHTMLELEMENT2_FOCUS = static_cast<DISPID>(0x800107D0);
constexpr DISPID DISPID_IHTMLOPTIONBUTTON_CHECKED = 2009;

// ---- The browser window ---------------------------------------------------------------------

struct IWebBrowser2 : IDispatch {
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
  // Starts loading `url` (VT_BSTR). The optional arguments are OmittedArgument or VT_EMPTY.
  // An engine may load synchronously: the page is then complete when the call returns.
  virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                            VARIANT* headers) = 0;
  // VARIANT_TRUE while a navigation is in progress.
  virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
  virtual HRESULT get_ReadyState(READYSTATE* state) = 0;
  // The document object of the page shown (may answer IHTMLDocument2/3, or not, for a
  // resource that is no HTML page); S_OK and null when there is none.
  virtual HRESULT get_Document(IDispatch** document) = 0;
  virtual HRESULT get_LocationURL(BSTR* url) = 0;
  virtual HRESULT get_LocationName(BSTR* name) = 0;
  // Path of the program that shows the window.
  virtual HRESULT get_FullName(BSTR* path) = 0;
  virtual HRESULT get_HWND(SHANDLE_PTR* window) = 0;
  // Closes the window. Afterwards every call answers a failure status.
  virtual HRESULT Quit() = 0;
};

// The shell's list of its open windows, in opening order.
struct IShellWindows : IDispatch {
  virtual HRESULT get_Count(LONG* count) = 0;
  // The window at a VT_I4 position; S_FALSE and null past the end.
  virtual HRESULT Item(VARIANT index, IDispatch** window) = 0;
};

// ---- Documents and frames -------------------------------------------------------------------

struct IHTMLDocument2 : IDispatch {
  virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
  virtual HRESULT get_forms(IHTMLElementCollection** forms) = 0;
  virtual HRESULT get_frames(IHTMLFramesCollection2** frames) = 0;
  virtual HRESULT get_URL(BSTR* url) = 0;
  virtual HRESULT get_title(BSTR* title) = 0;
  virtual HRESULT get_body(IHTMLElement** body) = 0;
  virtual HRESULT get_charset(BSTR* charset) = 0;
};

struct IHTMLDocument3 : IDispatch {
  virtual HRESULT getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) = 0;
  virtual HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) = 0;
  virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;
  virtual HRESULT get_documentElement(IHTMLElement** root) = 0;
};

struct IHTMLFramesCollection2 : IDispatch {
  // The frame's window (VT_DISPATCH answering IHTMLWindow2) at a VT_I4 position; a failure
  // status (E_INVALIDARG) for a position that holds no frame.
  virtual HRESULT item(VARIANT* index, VARIANT* window) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
};

struct IHTMLWindow2 : IDispatch {
  virtual HRESULT get_document(IHTMLDocument2** document) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT get_frames(IHTMLFramesCollection2** frames) = 0;
};

// ---- Collections ----------------------------------------------------------------------------

struct IHTMLElementCollection : IDispatch {
  virtual HRESULT get_length(LONG* length) = 0;
  // `name` VT_I4 or VT_INT: the element at that 0-based position. VT_BSTR: the element whose
  // name or id is that text when one matches, a collection of them when several do. Both
  // omitted: the first element. S_OK and null when nothing is there.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** element) = 0;
};

// ---- Elements -------------------------------------------------------------------------------

struct IHTMLElement : IDispatch {
  // Runs the element's activation behaviour (a link navigates, a submit button submits...).
  virtual HRESULT click() = 0;
  virtual HRESULT get_outerHTML(BSTR* html) = 0;
  virtual HRESULT put_outerHTML(BSTR html) = 0;
  virtual HRESULT get_innerHTML(BSTR* html) = 0;
  virtual HRESULT put_innerHTML(BSTR html) = 0;
  virtual HRESULT get_innerText(BSTR* text) = 0;
  virtual HRESULT put_innerText(BSTR text) = 0;
  // Upper-case for HTML elements, as browsers report it.
  virtual HRESULT get_tagName(BSTR* tag_name) = 0;
  virtual HRESULT get_id(BSTR* id) = 0;
  // The attribute's value as VT_BSTR, or VT_NULL when it is absent.
  virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
  virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
};

struct IHTMLFormElement : IDispatch {
  // The form's listed control whose name or id is `name` (VT_BSTR), or at a position (VT_I4).
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** control) = 0;
  // Submits the form without a submitter (no submit event, no validation), as browsers do.
  virtual HRESULT submit() = 0;
  virtual HRESULT reset() = 0;
  virtual HRESULT get_length(LONG* length) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT get_action(BSTR* action) = 0;
  virtual HRESULT get_method(BSTR* method) = 0;
};

struct IHTMLInputElement : IDispatch {
  virtual HRESULT put_value(BSTR value) = 0;
  virtual HRESULT get_value(BSTR* value) = 0;
  virtual HRESULT get_type(BSTR* type) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT put_checked(VARIANT_BOOL checked) = 0;
  virtual HRESULT get_checked(VARIANT_BOOL* checked) = 0;
};

struct IHTMLTextAreaElement : IDispatch {
  virtual HRESULT put_value(BSTR value) = 0;
  virtual HRESULT get_value(BSTR* value) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
};

struct IHTMLSelectElement : IDispatch {
  // Selects the option at `index` and deselects the others; out of range deselects all.
  virtual HRESULT put_selectedIndex(LONG index) = 0;
  virtual HRESULT get_selectedIndex(LONG* index) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
  virtual HRESULT get_value(BSTR* value) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
};

struct IHTMLImgElement : IDispatch {
  // The image's address, resolved against the document's address.
  virtual HRESULT get_src(BSTR* src) = 0;
  // The file-name part of that address.
  virtual HRESULT get_nameProp(BSTR* name) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT get_alt(BSTR* alt) = 0;
};

// Dispatch interfaces: answered through IDispatch::Invoke by the DISPID_ constants above.
// Every element answers DispHTMLInputElement (click, focus); input buttons and button elements
// answer DispIHTMLInputButtonElement (click); check boxes and radio buttons answer
// DispIHTMLOptionButtonElement (click, checked get and put).
struct DispHTMLInputElement : IDispatch {};
struct DispIHTMLInputButtonElement : IDispatch {};
struct DispIHTMLOptionButtonElement : IDispatch {};

// ---- Interface identities -------------------------------------------------------------------

extern const IID IID_IWebBrowser2;
extern const IID IID_IShellWindows;
extern const IID IID_IHTMLDocument2;
extern const IID IID_IHTMLDocument3;
extern const IID IID_IHTMLFramesCollection2;
extern const IID IID_IHTMLWindow2;
extern const IID IID_IHTMLElementCollection;
extern const IID IID_IHTMLElement;
extern const IID IID_IHTMLFormElement;
extern const IID IID_IHTMLInputElement;
extern const IID IID_IHTMLTextAreaElement;
extern const IID IID_IHTMLSelectElement;
extern const IID IID_IHTMLImgElement;
extern const IID DIID_DispHTMLInputElement;
extern const IID DIID_DispIHTMLInputButtonElement;
extern const IID DIID_DispIHTMLOptionButtonElement;

LARKSPUR_INTERFACE_ID(IWebBrowser2, IID_IWebBrowser2);
LARKSPUR_INTERFACE_ID(IShellWindows, IID_IShellWindows);
LARKSPUR_INTERFACE_ID(IHTMLDocument2, IID_IHTMLDocument2);
LARKSPUR_INTERFACE_ID(IHTMLDocument3, IID_IHTMLDocument3);
LARKSPUR_INTERFACE_ID(IHTMLFramesCollection2, IID_IHTMLFramesCollection2);
LARKSPUR_INTERFACE_ID(IHTMLWindow2, IID_IHTMLWindow2);
LARKSPUR_INTERFACE_ID(IHTMLElementCollection, IID_IHTMLElementCollection);
LARKSPUR_INTERFACE_ID(IHTMLElement, IID_IHTMLElement);
LARKSPUR_INTERFACE_ID(IHTMLFormElement, IID_IHTMLFormElement);
LARKSPUR_INTERFACE_ID(IHTMLInputElement, IID_IHTMLInputElement);
LARKSPUR_INTERFACE_ID(IHTMLTextAreaElement, IID_IHTMLTextAreaElement);
LARKSPUR_INTERFACE_ID(IHTMLSelectElement, IID_IHTMLSelectElement);
LARKSPUR_INTERFACE_ID(IHTMLImgElement, IID_IHTMLImgElement);
LARKSPUR_INTERFACE_ID(DispHTMLInputElement, DIID_DispHTMLInputElement);
LARKSPUR_INTERFACE_ID(DispIHTMLInputButtonElement, DIID_DispIHTMLInputButtonElement);
LARKSPUR_INTERFACE_ID(DispIHTMLOptionButtonElement, DIID_DispIHTMLOptionButtonElement);

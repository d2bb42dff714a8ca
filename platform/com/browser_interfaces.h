// The browser's automation interfaces and its HTML object model, as the plug-in calls them.
// Each browser engine of the platform implements them, and the plug-in relies on nothing but
// what is written here. Only the members that callers use are declared.
//
// The contract of every method below, unless its own comment says otherwise:
// - Out-values. A null out-pointer answers E_POINTER. Otherwise the method empties the
//   out-value first (null, 0, VARIANT_FALSE, VT_EMPTY) and leaves it empty on every failure.
//   What it hands out on success belongs to the caller: a BSTR to free with SysFreeString, an
//   interface pointer carrying one reference to release, a VARIANT to VariantClear.
// - In-values (BSTR, VARIANT) are borrowed for the call; the object copies what it keeps. A null
//   BSTR is the empty text.
// - A window that was quit, or whose page the user closed, answers every call on itself, its
//   documents, frames, collections and elements with RPC_E_DISCONNECTED (IShellWindows excepted:
//   it just no longer lists the window).
// - Out of memory answers E_OUTOFMEMORY, any other internal failure E_FAIL (com_edge.h); the
//   object stays usable and the page keeps what was already done.
// - QueryInterface gives an element interface only for the kinds of element its comment names
//   (E_NOINTERFACE for the others). An engine may answer several of them with one object; a
//   member reached on an element of another kind answers DISP_E_MEMBERNOTFOUND (put_checked on
//   a paragraph, submit on an input) unless its comment says otherwise.
// - Texts are what the page holds, not cut. An engine that cannot do what a member asks answers a
//   failure status, never a silent empty success.
// - Calls come from one thread, the host's (com_base.h).
#pragma once

#include "platform/com/com_base.h"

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
  // Shows (any non-zero value) or hides the window. S_OK.
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
  // VARIANT_TRUE or VARIANT_FALSE, as last put (a new window is hidden).
  virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
  // Starts loading `url` (VT_BSTR; E_INVALIDARG for a null url or any other type). The optional
  // arguments are OmittedArgument or VT_EMPTY and are ignored. S_OK once the load has started; a
  // failed load is no failure of this call: the window shows an error page in place of the old
  // one (an address that does not parse as well). A javascript: address does nothing (S_OK).
  // An engine may load synchronously: the page is then complete when the call returns (the
  // embedded engine does, within its load limit).
  virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                            VARIANT* headers) = 0;
  // VARIANT_TRUE while a navigation is in progress.
  virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
  // READYSTATE_COMPLETE once the page shown and its frames have loaded (and for a new window,
  // which shows about:blank); out-value READYSTATE_UNINITIALIZED on failure.
  virtual HRESULT get_ReadyState(READYSTATE* state) = 0;
  // The document object of the page shown: it answers IHTMLDocument2 and IHTMLDocument3 for an
  // HTML page (a text page is shown as one), neither for a resource that is no HTML page (an
  // image). S_OK and null when the window shows no page.
  virtual HRESULT get_Document(IDispatch** document) = 0;
  // The address of the page shown; empty when there is none.
  virtual HRESULT get_LocationURL(BSTR* url) = 0;
  // The page's title, or its address when it has no title; empty when there is no page.
  virtual HRESULT get_LocationName(BSTR* name) = 0;
  // Path of the program that shows the window; empty when it cannot be found.
  virtual HRESULT get_FullName(BSTR* path) = 0;
  // A non-zero handle, distinct for each open window of the engine.
  virtual HRESULT get_HWND(SHANDLE_PTR* window) = 0;
  // Closes the window: it leaves IShellWindows, and afterwards every call on it (Quit included)
  // and on its objects answers RPC_E_DISCONNECTED. References held elsewhere stay valid to
  // release.
  virtual HRESULT Quit() = 0;
  // Moves one entry back or forward in the window's session history and shows that entry's
  // page; an engine may load synchronously, as Navigate2. A page that was the answer to a form
  // POST comes back as it was shown, without being posted again. S_FALSE, and nothing changes,
  // when there is no entry in that direction.
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  // Loads the current entry again (a POST answer is shown again as it was, never posted again).
  virtual HRESULT Refresh() = 0;
  // Writes a PNG picture of the page as the window shows it (its viewport), or of the whole page
  // when `whole_page` is VARIANT_TRUE, to the file `local_path`: through a temporary file beside
  // it that is then renamed over it, so that an existing file is either replaced whole or kept
  // as it was. S_OK; on failure the status of what failed (E_ACCESSDENIED and the like, as
  // URLDownloadToFileA reports them) and no file of its own left behind. E_NOTIMPL from an
  // engine that draws nothing.
  virtual HRESULT SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) = 0;
  // The last dialog a page of this window opened (alert, confirm, prompt, or the leave-page
  // question): its kind ("alert", "confirm", "prompt", "beforeunload"), its message, and how it
  // was answered ("accepted" or "dismissed"; an accepted prompt: "accepted: " and the text
  // given). Three empty texts when no page has opened one. Each out-value belongs to the caller.
  virtual HRESULT get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) = 0;
  // The cookies of the engine (shared by all its windows) that a request for `url` would carry,
  // as "name=value" lines (CR between them) with longer paths first, then the older; empty when
  // none would. `*cookies` belongs to the caller. E_INVALIDARG for an address that is not an
  // absolute http or https one.
  virtual HRESULT GetCookies(BSTR url, BSTR* cookies) = 0;
  // Sets a cookie as the Set-Cookie header `set_cookie` of an answer from `url` would (domain,
  // path, Secure, HttpOnly, SameSite, Expires and Max-Age; an expired one removes its namesake).
  // S_OK; S_FALSE when the rules refuse the cookie (nothing changes; a debug line says why);
  // E_INVALIDARG for an address that is not an absolute http or https one.
  virtual HRESULT SetCookie(BSTR url, BSTR set_cookie) = 0;
  // Forgets every cookie of the engine. S_OK.
  virtual HRESULT ClearCookies() = 0;
  // From now on the Basic and Digest challenges of the scheme, host and port of `address` (its
  // scheme's port when it names none), and of the proxy when it is the proxy's, are answered
  // with `user` and `password`, for every request of the engine's windows and for downloads;
  // an empty `user` forgets them. The password never reaches a log or trace. S_OK;
  // E_INVALIDARG for an address that is not an absolute http or https one.
  virtual HRESULT SetCredentials(BSTR address, BSTR user, BSTR password) = 0;
};

// The engine's list of its open windows, in opening order. It answers even when a listed window
// was closed meanwhile (the window is then no longer listed).
struct IShellWindows : IDispatch {
  // The number of open windows.
  virtual HRESULT get_Count(LONG* count) = 0;
  // The window (answering IWebBrowser2) at a 0-based position: any VARIANT that converts to VT_I4
  // (an integer, decimal text), E_INVALIDARG for one that does not. S_FALSE and null for a
  // position before the start or past the end.
  virtual HRESULT Item(VARIANT index, IDispatch** window) = 0;
};

// ---- Documents and frames -------------------------------------------------------------------

// Collections handed out by documents are live: they follow later changes to the tree (a
// setter, a click that checks a box) and list elements in tree order; a template's contents are
// in none of them.
struct IHTMLDocument2 : IDispatch {
  // Every element of the document.
  virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
  // Every form element of the document.
  virtual HRESULT get_forms(IHTMLElementCollection** forms) = 0;
  // The frame and iframe elements of the document, in tree order (an empty collection for a page
  // that has none).
  virtual HRESULT get_frames(IHTMLFramesCollection2** frames) = 0;
  // The document's address (after redirects, with its fragment).
  virtual HRESULT get_URL(BSTR* url) = 0;
  // The first title element's text with white space stripped and collapsed; empty without one.
  virtual HRESULT get_title(BSTR* title) = 0;
  // The body (or frameset) element; S_OK and null when the document has none.
  virtual HRESULT get_body(IHTMLElement** body) = 0;
  // The name of the encoding the page was decoded with ("UTF-8", "windows-1252", ...).
  virtual HRESULT get_charset(BSTR* charset) = 0;
  // The document's window (answering IHTMLWindow2), through which script runs in this document
  // (a frame's own, also of another site); S_OK and null from an engine that runs no script,
  // whose pages then change only by what their caller does.
  virtual HRESULT get_Script(IDispatch** script) = 0;
};

struct IHTMLDocument3 : IDispatch {
  // The elements whose tag name is `tag_name`: ASCII case-insensitive for HTML elements, exact
  // for others; "*" gives every element. An empty collection when none matches.
  virtual HRESULT getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) = 0;
  // The HTML elements whose name attribute is exactly `name`.
  virtual HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) = 0;
  // The first element in tree order whose id is exactly `id`; S_OK and null when none has it or
  // `id` is empty.
  virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;
  // The root element; S_OK and null for a document without one.
  virtual HRESULT get_documentElement(IHTMLElement** root) = 0;
};

struct IHTMLFramesCollection2 : IDispatch {
  // The frame's window (VT_DISPATCH answering IHTMLWindow2) chosen by `index`: VT_BSTR names the
  // first frame whose id or name attribute is that text; any other VARIANT is converted to a
  // 0-based position (E_INVALIDARG when it does not convert, or for a null index). E_INVALIDARG
  // for a position or name that holds no frame.
  virtual HRESULT item(VARIANT* index, VARIANT* window) = 0;
  // The number of frame and iframe elements of the document.
  virtual HRESULT get_length(LONG* length) = 0;
};

// The window of a frame. Once the page that held the frame element is no longer shown, every call
// answers RPC_E_DISCONNECTED.
struct IHTMLWindow2 : IDispatch {
  // The document the frame shows; S_OK and null when it shows none, or a resource that is no
  // HTML page.
  virtual HRESULT get_document(IHTMLDocument2** document) = 0;
  // The frame element's name attribute; empty without one.
  virtual HRESULT get_name(BSTR* name) = 0;
  // The frames of the document the frame shows; S_OK and null when it shows none.
  virtual HRESULT get_frames(IHTMLFramesCollection2** frames) = 0;
  // Runs `code` (`language` "JavaScript") in the window's document and gives its completion
  // value as text in *result (VT_BSTR): a string as it is, a number or boolean as the page would
  // print it, anything else as JSON; VT_EMPTY for null and undefined. A returned promise is
  // awaited, within LARKSPUR_WAIT_LIMIT (E_ABORT after it). A script that throws:
  // DISP_E_EXCEPTION, with the exception's message as VT_BSTR in *result (the one out-value a
  // failure sets). E_NOTIMPL from an engine that runs no script.
  virtual HRESULT execScript(BSTR code, BSTR language, VARIANT* result) = 0;
};

// ---- Collections ----------------------------------------------------------------------------

struct IHTMLElementCollection : IDispatch {
  // The number of elements now in the collection.
  virtual HRESULT get_length(LONG* length) = 0;
  // `name` of an integer type (VT_I2, VT_I4, VT_INT, VT_UINT, VT_I8): the element at that
  // 0-based position. VT_BSTR: the element whose id, or (HTML elements) name attribute, is that
  // text when one matches, a collection of them (answering IHTMLElementCollection) when several
  // do; with an integer `index` as well, the match at that position. Both omitted
  // (OmittedArgument or VT_EMPTY): the first element. S_OK and null when nothing is there (a
  // position out of range, no match). E_INVALIDARG for a `name` or `index` of another type.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** element) = 0;
};

// ---- Selectors ------------------------------------------------------------------------------

// A selector that does not parse: the DOM's SyntaxError (its legacy code 12) as a status.
constexpr HRESULT E_SELECTOR_SYNTAX = static_cast<HRESULT>(0x8070000C);

// A static list of elements (https://dom.spec.whatwg.org/#interface-nodelist): what a query
// found when it ran; later changes of the tree leave it as it is.
struct IHTMLDOMChildrenCollection : IDispatch {
  virtual HRESULT get_length(LONG* length) = 0;
  // The element at a 0-based position, answering IHTMLElement; S_OK and null outside the list.
  virtual HRESULT item(LONG index, IDispatch** element) = 0;
};

// Answered by the documents of HTML pages.
// https://dom.spec.whatwg.org/#dom-parentnode-queryselector
struct IDocumentSelector : IDispatch {
  // The first element in tree order that matches the selector list; S_OK and null when none
  // does. E_SELECTOR_SYNTAX (and null) for a selector that does not parse or that the engine
  // cannot evaluate, as querySelector throws a SyntaxError.
  virtual HRESULT querySelector(BSTR selectors, IHTMLElement** element) = 0;
  // Every element that matches, in tree order; E_SELECTOR_SYNTAX as above.
  virtual HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) = 0;
};

// Answered by the documents of HTML pages: the elements that the selector engines beyond CSS
// find in the whole document, as static lists in tree order.
struct IDocumentSelectorEngines : IDispatch {
  // The element nodes of the node-set an XPath 1.0 expression gives with the document as its
  // context node, as document.evaluate answers it. E_SELECTOR_SYNTAX (and null) for an
  // expression that does not parse, whose value is no node-set, or that uses a namespace prefix
  // or a function the core library lacks.
  virtual HRESULT selectByXPath(BSTR expression, IHTMLDOMChildrenCollection** elements) = 0;
  // The elements whose text matches: "Exact" (or 'Exact') an own text node of just that text
  // once white space is collapsed; anything else the smallest elements whose text holds it,
  // case and surrounding white space ignored. Scripts, styles and the head are left out.
  virtual HRESULT selectByText(BSTR text, IHTMLDOMChildrenCollection** elements) = 0;
};

// Answered by every element: the same queries among the element's descendants (:scope is the
// element).
struct IElementSelector : IDispatch {
  virtual HRESULT querySelector(BSTR selectors, IHTMLElement** element) = 0;
  virtual HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) = 0;
};

// ---- Loads and what a user does --------------------------------------------------------------

// Answered by the documents of HTML pages: how the load that made the document went.
struct IDocumentLoad : IDispatch {
  // *http_status: the status of the HTTP response the document was made from (200, 404...), 0
  // for a document that came from no HTTP response (file:, data:, about:) and for the page shown
  // in place of a load that failed. *failure: why that load failed, as the engine names it;
  // empty for a document that loaded. Each out-value belongs to the caller.
  virtual HRESULT get_loadStatus(LONG* http_status, BSTR* failure) = 0;
};

// Answered by every element: what a user would find of it, and acting on it as a user does.
struct IElementUserInput : IDispatch {
  // VARIANT_TRUE when a user would see the element: with layout, a box that is not empty and
  // visibility visible; without layout, neither it nor an ancestor display: none and its
  // visibility visible.
  virtual HRESULT get_isVisible(VARIANT_BOOL* visible) = 0;
  // VARIANT_FALSE for a form control that is disabled (itself, by a disabled fieldset or
  // optgroup), VARIANT_TRUE otherwise.
  virtual HRESULT get_isEnabled(VARIANT_BOOL* enabled) = 0;
  // Focuses the element and types `text` a character at a time, as its user would: the value of
  // a text control grows as typing makes it grow (maxlength kept), and an engine with script
  // sends each key's events. E_INVALIDARG for an element that takes no typing, as an engine
  // without script sees it.
  virtual HRESULT typeText(BSTR text) = 0;
  // Presses one key, or a chord of modifiers and a key ("Control+A", "Shift+Tab"), by the key
  // names of the UI Events KeyboardEvent key values ("Enter", "Tab", "ArrowDown", "a"...).
  // E_INVALIDARG for a name that is no key; E_NOTIMPL for a key the engine cannot press.
  virtual HRESULT pressKey(BSTR keys) = 0;
  // A pointer action at the element's centre: "click", "dblclick", "hover", "contextmenu",
  // "down", "up". E_INVALIDARG for another action; E_NOTIMPL for one the engine cannot do.
  virtual HRESULT mouseAction(BSTR action) = 0;
};

// ---- Elements -------------------------------------------------------------------------------

// One element object stands for one node for as long as anyone holds it (a second lookup of the
// same node gives the same object); it stays valid after the node leaves the tree.
struct IHTMLElement : IDispatch {
  // Runs the activation behaviour of the element or of its nearest ancestor that has one: a link
  // navigates (its target frame or window), a submit button submits its form, a reset button
  // resets it, a check box toggles, a radio button checks, a label passes the click to its
  // control. A disabled control, or an element with no such behaviour, does nothing (S_OK). A
  // navigation it starts is as Navigate2's: a failed load shows an error page and the call
  // answers S_OK.
  virtual HRESULT click() = 0;
  // The element and its contents as the HTML fragment serialization writes them.
  virtual HRESULT get_outerHTML(BSTR* html) = 0;
  // Replaces the element with the nodes `html` parses to in its parent's context; the element
  // object stays valid, detached. E_INVALIDARG on the root element (its parent is the document)
  // and on an element outside the tree, which are left unchanged.
  virtual HRESULT put_outerHTML(BSTR html) = 0;
  // The element's contents as the HTML fragment serialization writes them.
  virtual HRESULT get_innerHTML(BSTR* html) = 0;
  // Replaces the element's contents with the nodes `html` parses to in the element's context.
  virtual HRESULT put_innerHTML(BSTR html) = 0;
  // The rendered text of the element, as innerText gives it (line breaks for blocks, tabs
  // between table cells, hidden elements left out).
  virtual HRESULT get_innerText(BSTR* text) = 0;
  // Replaces the element's contents with `text`, each line break a br element.
  virtual HRESULT put_innerText(BSTR text) = 0;
  // Upper-case for HTML elements, as browsers report it; as written for others.
  virtual HRESULT get_tagName(BSTR* tag_name) = 0;
  // The id attribute; empty without one.
  virtual HRESULT get_id(BSTR* id) = 0;
  // The attribute's value as VT_BSTR, or VT_NULL when it is absent (both S_OK). The name is
  // matched ASCII case-insensitively on HTML elements. `flags` is ignored.
  virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
  // The parent element; S_OK and null for the root element and for an element outside the tree.
  virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
};

// Answered by form elements only; the element object answers DISP_E_MEMBERNOTFOUND for these
// members on any other element.
struct IHTMLFormElement : IDispatch {
  // The form's listed control (input, button, select, textarea, fieldset, object, output) chosen
  // as IHTMLElementCollection::item chooses, among the controls whose form owner is this form.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** control) = 0;
  // Submits the form without a submitter (no submit event, no validation), as browsers do; the
  // load that follows is as Navigate2's.
  virtual HRESULT submit() = 0;
  // Puts every control of the form back to its default value and checkedness.
  virtual HRESULT reset() = 0;
  // The number of the form's listed controls.
  virtual HRESULT get_length(LONG* length) = 0;
  // The name attribute; empty without one.
  virtual HRESULT get_name(BSTR* name) = 0;
  // The action attribute resolved against the document's address; the document's address when
  // there is none.
  virtual HRESULT get_action(BSTR* action) = 0;
  // "get", "post" or "dialog" (the method attribute in lower case; "get" for anything else).
  virtual HRESULT get_method(BSTR* method) = 0;
};

// Answered by input elements only. The value and name members are shared with text areas and
// selects; on an element that has no value, get_value gives the empty text and put_value answers
// E_INVALIDARG.
struct IHTMLInputElement : IDispatch {
  // Sets the control's current value (a text-like input's markup keeps its value attribute).
  // E_INVALIDARG when the control takes no such value: a file input takes only the empty text.
  virtual HRESULT put_value(BSTR value) = 0;
  // The control's current value, as the input's type gives it ("on" for a check box without a
  // value attribute).
  virtual HRESULT get_value(BSTR* value) = 0;
  // The input's type in lower case ("text" for a missing or unknown type).
  virtual HRESULT get_type(BSTR* type) = 0;
  // The name attribute; empty without one.
  virtual HRESULT get_name(BSTR* name) = 0;
  // Sets the checkedness (any non-zero value checks); checking a radio button unchecks the
  // others of its group.
  virtual HRESULT put_checked(VARIANT_BOOL checked) = 0;
  // VARIANT_TRUE or VARIANT_FALSE.
  virtual HRESULT get_checked(VARIANT_BOOL* checked) = 0;
};

// Answered by file inputs only (https://html.spec.whatwg.org/#file-upload-state-(type=file)).
struct IHTMLInputFileElement : IDispatch {
  // Chooses the file at `local_path` for the input, as its user would in the file chooser: the
  // next submission of its form sends the file's bytes (read then), its name (the path's last
  // part) and a type from its extension, as a browser does; the input's value becomes
  // "C:\fakepath\" and the name. An empty path clears the choice. On failure the choice stays:
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when no file is there, E_INVALIDARG for a folder,
  // E_ACCESSDENIED when it cannot be read.
  virtual HRESULT SelectFile(BSTR local_path) = 0;
};

// Answered by textarea elements only.
struct IHTMLTextAreaElement : IDispatch {
  // Sets the current value (line breaks normalised to LF); the markup keeps its text.
  virtual HRESULT put_value(BSTR value) = 0;
  // The current value: what was put, or the element's text.
  virtual HRESULT get_value(BSTR* value) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
};

// Answered by select elements only. The positions are those of the select's options.
struct IHTMLSelectElement : IDispatch {
  // Selects the option at `index` and deselects the others; out of range (-1 included) deselects
  // all. DISP_E_MEMBERNOTFOUND on an element that is no select.
  virtual HRESULT put_selectedIndex(LONG index) = 0;
  // The position of the selected option (the first, when several are); -1 when none is, and on
  // failure.
  virtual HRESULT get_selectedIndex(LONG* index) = 0;
  // The number of options (those inside optgroups included).
  virtual HRESULT get_length(LONG* length) = 0;
  // The value of the selected option (the first, when several are); empty when none is.
  virtual HRESULT get_value(BSTR* value) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  // The option (answering IHTMLOptionElement) at a VT_I4 position of the list of options; S_OK
  // and null outside it.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** option) = 0;
};

// https://html.spec.whatwg.org/#the-option-element
struct IHTMLOptionElement : IDispatch {
  // The option's text: its text with ASCII white space stripped and collapsed.
  virtual HRESULT get_text(BSTR* text) = 0;
  // The value attribute, or the text when there is none.
  virtual HRESULT get_value(BSTR* value) = 0;
  // The label attribute, or the text when there is none.
  virtual HRESULT get_label(BSTR* label) = 0;
  // Its current selectedness; selecting an option of a single-choice list deselects the others.
  virtual HRESULT get_selected(VARIANT_BOOL* selected) = 0;
  virtual HRESULT put_selected(VARIANT_BOOL selected) = 0;
  // Its 0-based position in its list's options (0 outside a list).
  virtual HRESULT get_index(LONG* index) = 0;
};

// ---- Tables ---------------------------------------------------------------------------------
// https://html.spec.whatwg.org/#tables

struct IHTMLTableElement : IDispatch {
  // The table's own rows (not those of nested tables), live: those of its thead first, then
  // those directly in it or in its tbody elements, then those of its tfoot, each in tree order.
  virtual HRESULT get_rows(IHTMLElementCollection** rows) = 0;
};

struct IHTMLTableRow : IDispatch {
  // The row's td and th children, live, in tree order.
  virtual HRESULT get_cells(IHTMLElementCollection** cells) = 0;
  // Its position among the rows of its row group (the thead, tbody or tfoot it is in; a row
  // directly in the table counts among the table's rows); -1 outside a table.
  virtual HRESULT get_sectionRowIndex(LONG* index) = 0;
};

struct IHTMLTableCell : IDispatch {
  // The columns the cell spans: its colspan attribute as the HTML standard reads it (1..1000,
  // 1 when absent or not a number).
  virtual HRESULT get_colSpan(LONG* span) = 0;
  // The rows it spans: rowspan read the same way (0..65534; 0: to the end of its row group).
  virtual HRESULT get_rowSpan(LONG* span) = 0;
};

// Answered by img elements only.
struct IHTMLImgElement : IDispatch {
  // The image's src resolved against the document's base address, as written when it does not
  // resolve; empty without a src.
  virtual HRESULT get_src(BSTR* src) = 0;
  // The last path segment of that address; empty when there is none.
  virtual HRESULT get_nameProp(BSTR* name) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  // The alt attribute; empty without one.
  virtual HRESULT get_alt(BSTR* alt) = 0;
};

// Dispatch interfaces: answered through IDispatch::Invoke by the DISPID_ constants above.
// Every element answers DispHTMLInputElement (click and focus as DISPATCH_METHOD; focus does
// nothing visible and answers S_OK); input buttons and button elements answer
// DispIHTMLInputButtonElement (click); check boxes and radio buttons answer
// DispIHTMLOptionButtonElement (click, and checked as DISPATCH_PROPERTYGET, giving VT_BOOL in
// `result`, or DISPATCH_PROPERTYPUT, taking one argument that converts to VT_BOOL:
// DISP_E_BADPARAMCOUNT for another count, DISP_E_TYPEMISMATCH when it does not convert). Any
// other id, or a member called with flags it does not take, answers DISP_E_MEMBERNOTFOUND.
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
extern const IID IID_IHTMLOptionElement;
extern const IID IID_IHTMLDOMChildrenCollection;
extern const IID IID_IDocumentSelector;
extern const IID IID_IElementSelector;
extern const IID IID_IHTMLInputFileElement;
extern const IID IID_IHTMLTableElement;
extern const IID IID_IHTMLTableRow;
extern const IID IID_IHTMLTableCell;
extern const IID IID_IDocumentLoad;
extern const IID IID_IElementUserInput;
extern const IID IID_IDocumentSelectorEngines;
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
LARKSPUR_INTERFACE_ID(IHTMLOptionElement, IID_IHTMLOptionElement);
LARKSPUR_INTERFACE_ID(IHTMLDOMChildrenCollection, IID_IHTMLDOMChildrenCollection);
LARKSPUR_INTERFACE_ID(IDocumentSelector, IID_IDocumentSelector);
LARKSPUR_INTERFACE_ID(IElementSelector, IID_IElementSelector);
LARKSPUR_INTERFACE_ID(IHTMLInputFileElement, IID_IHTMLInputFileElement);
LARKSPUR_INTERFACE_ID(IHTMLTableElement, IID_IHTMLTableElement);
LARKSPUR_INTERFACE_ID(IHTMLTableRow, IID_IHTMLTableRow);
LARKSPUR_INTERFACE_ID(IHTMLTableCell, IID_IHTMLTableCell);
LARKSPUR_INTERFACE_ID(IDocumentLoad, IID_IDocumentLoad);
LARKSPUR_INTERFACE_ID(IElementUserInput, IID_IElementUserInput);
LARKSPUR_INTERFACE_ID(IDocumentSelectorEngines, IID_IDocumentSelectorEngines);
LARKSPUR_INTERFACE_ID(DispHTMLInputElement, DIID_DispHTMLInputElement);
LARKSPUR_INTERFACE_ID(DispIHTMLInputButtonElement, DIID_DispIHTMLInputButtonElement);
LARKSPUR_INTERFACE_ID(DispIHTMLOptionButtonElement, DIID_DispIHTMLOptionButtonElement);

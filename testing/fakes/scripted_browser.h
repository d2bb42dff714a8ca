// A scripted browser for tests: windows, documents, frames, collections and elements behind the
// browser interfaces, set up by the test, with a log of the calls made and failures injected at
// a chosen call. It covers what no real page produces: busy and ready-state sequences, failing
// statuses, a window that stops answering, shell window lists with non-HTML windows, elements
// that refuse an interface.
//
// Install it with ScopedScriptedBrowser: it puts its two classes ("InternetExplorer.Application"
// and the shell window list) into the class registry and restores the registry afterwards.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace fake {

// ---- Call log and failure injection ---------------------------------------------------------

// Every fake method reports itself as "Interface::method" (for example "IWebBrowser2::get_Busy",
// "IHTMLElement::click", "Invoke:click", "Invoke:focus", "Invoke:checked").
class CallScript {
 public:
  // The nth call of `method` from now (1-based) answers `status` and does nothing else.
  void FailAt(const std::string& method, int nth, HRESULT status);
  // Every call of `method` from now answers `status`.
  void FailAlways(const std::string& method, HRESULT status);
  int Count(const std::string& method) const;
  const std::vector<std::string>& Log() const { return log_; }
  void Clear();

  // Logs the call and answers the injected status, S_OK when none.
  HRESULT Enter(const std::string& method);

 private:
  struct Failure {
    int remaining_calls;  // 0 = every call
    HRESULT status;
  };
  std::vector<std::string> log_;
  std::map<std::string, int> counts_;
  std::multimap<std::string, Failure> failures_;
};
CallScript& Calls();

class Document;
class Collection;

// ---- Elements -------------------------------------------------------------------------------

using Attributes = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

// One element. Which interfaces it answers follows its tag and type: every element answers
// IHTMLElement and DispHTMLInputElement; input answers IHTMLInputElement; submit, button, reset
// and image inputs and button elements answer DispIHTMLInputButtonElement; check boxes and radio
// buttons DispIHTMLOptionButtonElement; textarea, select, img and form their own interfaces.
class Element final : public ComObjectBase,
                      public IHTMLElement,
                      public IHTMLInputElement,
                      public IHTMLTextAreaElement,
                      public IHTMLSelectElement,
                      public IHTMLImgElement,
                      public IHTMLFormElement,
                      public DispHTMLInputElement,
                      public DispIHTMLInputButtonElement,
                      public DispIHTMLOptionButtonElement {
 public:
  Element(std::u16string tag, Attributes attributes);

  // ---- What the test sets and reads
  std::u16string tag;  // lower case
  std::map<std::u16string, std::u16string> attributes;
  std::u16string value;
  std::u16string inner_html;
  std::u16string inner_text;
  std::u16string outer_html_override;  // used instead of the built markup when not empty
  bool checked = false;
  LONG selected_index = -1;
  LONG option_count = 0;
  Element* form = nullptr;                              // the form that owns this control
  std::vector<Element*> controls;                       // a form's controls, in order
  std::vector<IID> refused;                             // answered with E_NOINTERFACE
  std::vector<std::pair<IID, HRESULT>> query_failures;  // answered with that status
  std::map<std::string, HRESULT> failures;  // "get_outerHTML" -> status, for this element only
  int clicks = 0;
  int focuses = 0;
  int submits = 0;
  std::function<void(Element&)> on_click;
  std::function<void(Element&)> on_submit;

  std::u16string Attribute(const std::u16string& name) const;
  std::u16string OuterHtml() const;

  // ---- IUnknown, IDispatch
  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  // ---- IHTMLElement
  HRESULT click() override;
  HRESULT get_outerHTML(BSTR* html) override;
  HRESULT put_outerHTML(BSTR html) override;
  HRESULT get_innerHTML(BSTR* html) override;
  HRESULT put_innerHTML(BSTR html) override;
  HRESULT get_innerText(BSTR* text) override;
  HRESULT put_innerText(BSTR text) override;
  HRESULT get_tagName(BSTR* tag_name) override;
  HRESULT get_id(BSTR* id) override;
  HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
  HRESULT get_parentElement(IHTMLElement** parent) override;

  // ---- IHTMLInputElement, IHTMLTextAreaElement, IHTMLSelectElement (shared names)
  HRESULT put_value(BSTR value) override;
  HRESULT get_value(BSTR* value) override;
  HRESULT get_type(BSTR* type) override;
  HRESULT get_name(BSTR* name) override;
  HRESULT put_checked(VARIANT_BOOL checked) override;
  HRESULT get_checked(VARIANT_BOOL* checked) override;
  HRESULT put_selectedIndex(LONG index) override;
  HRESULT get_selectedIndex(LONG* index) override;
  HRESULT get_length(LONG* length) override;

  // ---- IHTMLImgElement
  HRESULT get_src(BSTR* src) override;
  HRESULT get_nameProp(BSTR* name) override;
  HRESULT get_alt(BSTR* alt) override;

  // ---- IHTMLFormElement
  HRESULT item(VARIANT name, VARIANT index, IDispatch** control) override;
  HRESULT submit() override;
  HRESULT reset() override;
  HRESULT get_action(BSTR* action) override;
  HRESULT get_method(BSTR* method) override;

 private:
  HRESULT Enter(const char* interface_method, const char* own_name);
  bool Answers(REFIID iid) const;
};

// ---- Collections ----------------------------------------------------------------------------

// A list of elements with the browser's item rules: a position gives the element there, a name
// the one element whose name or id it is (a collection when several, nothing when none), both
// arguments left out the first element.
class Collection final : public ComObjectBase, public IHTMLElementCollection {
 public:
  explicit Collection(std::vector<ComPtr<Element>> elements) : elements(std::move(elements)) {}
  std::vector<ComPtr<Element>> elements;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT get_length(LONG* length) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override;
};

// ---- Windows of frames, documents -----------------------------------------------------------

class FrameWindow final : public ComObjectBase, public IHTMLWindow2 {
 public:
  explicit FrameWindow(ComPtr<Document> document) : document(std::move(document)) {}
  ComPtr<Document> document;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT get_document(IHTMLDocument2** document) override;
  HRESULT get_name(BSTR* name) override;
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  HRESULT execScript(BSTR code, BSTR language, VARIANT* result) override;
};

// A static list of elements, as a selector query hands it out.
class ElementList final : public ComObjectBase, public IHTMLDOMChildrenCollection {
 public:
  explicit ElementList(std::vector<ComPtr<Element>> elements) : elements(std::move(elements)) {}
  std::vector<ComPtr<Element>> elements;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT get_length(LONG* length) override;
  HRESULT item(LONG index, IDispatch** element) override;
};

class Document final : public ComObjectBase,
                       public IHTMLDocument2,
                       public IHTMLDocument3,
                       public IDocumentSelector {
 public:
  Document() = default;
  static ComPtr<Document> Make();

  std::vector<ComPtr<Element>> elements;  // in document order
  std::vector<ComPtr<FrameWindow>> frames;
  std::u16string url = u"about:blank";
  bool answers_document3 = true;
  // What a selector query finds (each call asks anew, so that a test can make the page change
  // between polls); without it the document answers no IDocumentSelector.
  std::function<std::vector<ComPtr<Element>>(const std::u16string& selector)> select;
  bool runs_script = false;  // get_Script answers a window showing this document
  // What execScript in that window answers: the status, and the text of the value (nullptr:
  // VT_EMPTY; for DISP_E_EXCEPTION, the exception's message). Every script run is kept.
  HRESULT script_status = S_OK;
  const char16_t* script_value = nullptr;
  std::vector<std::u16string> scripts_run;

  // Adds an element at the end of the document; with `form`, as one of its controls.
  Element* Add(const char16_t* tag, Attributes attributes = {}, Element* form = nullptr);
  // Adds a first-level frame showing `document`.
  void AddFrame(ComPtr<Document> document);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // IHTMLDocument2
  HRESULT get_all(IHTMLElementCollection** all) override;
  HRESULT get_forms(IHTMLElementCollection** forms) override;
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  HRESULT get_URL(BSTR* url) override;
  HRESULT get_title(BSTR* title) override;
  HRESULT get_body(IHTMLElement** body) override;
  HRESULT get_charset(BSTR* charset) override;
  HRESULT get_Script(IDispatch** script) override;
  // IHTMLDocument3
  HRESULT getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) override;
  HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) override;
  HRESULT getElementById(BSTR id, IHTMLElement** element) override;
  HRESULT get_documentElement(IHTMLElement** root) override;
  // IDocumentSelector
  HRESULT querySelector(BSTR selectors, IHTMLElement** element) override;
  HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) override;
};

// An object that answers nothing but IUnknown and IDispatch: the document of a window that shows
// no HTML page, or a shell window that is no browser.
class PlainObject final : public ComObjectBase, public IDispatch {
 public:
  static ComPtr<IDispatch> Make();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

// ---- Browser windows ------------------------------------------------------------------------

class Browser final : public ComObjectBase, public IWebBrowser2 {
 public:
  Browser() = default;
  static ComPtr<Browser> Make();

  // Successive answers of get_Busy and get_ReadyState; the last one stays.
  std::vector<VARIANT_BOOL> busy_answers{VARIANT_FALSE};
  std::vector<READYSTATE> ready_answers{READYSTATE_COMPLETE};
  ComPtr<IDispatch> document;  // may be empty or a PlainObject
  std::u16string location;
  std::u16string full_name = u"/usr/bin/scripted-browser";
  SHANDLE_PTR window_handle = 0x1234;
  bool visible = false;
  bool disconnected = false;  // every call answers RPC_E_DISCONNECTED
  std::vector<std::u16string> navigations;
  HRESULT history_answer = S_FALSE;  // what GoBack and GoForward answer (S_OK: moved)
  HRESULT screenshot_answer = E_NOTIMPL;
  std::vector<std::pair<std::u16string, bool>> screenshots;  // path, whole page
  std::u16string dialog_kind, dialog_message, dialog_answer;

  void SetDocument(const ComPtr<Document>& page);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT put_Visible(VARIANT_BOOL visible) override;
  HRESULT get_Visible(VARIANT_BOOL* visible) override;
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                    VARIANT* headers) override;
  HRESULT get_Busy(VARIANT_BOOL* busy) override;
  HRESULT get_ReadyState(READYSTATE* state) override;
  HRESULT get_Document(IDispatch** document) override;
  HRESULT get_LocationURL(BSTR* url) override;
  HRESULT get_LocationName(BSTR* name) override;
  HRESULT get_FullName(BSTR* path) override;
  HRESULT get_HWND(SHANDLE_PTR* window) override;
  HRESULT Quit() override;
  HRESULT GoBack() override;
  HRESULT GoForward() override;
  HRESULT Refresh() override;
  HRESULT SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) override;
  HRESULT get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) override;
  // E_NOTIMPL: the scripted browser keeps no cookies and answers no challenge.
  HRESULT GetCookies(BSTR url, BSTR* cookies) override;
  HRESULT SetCookie(BSTR url, BSTR set_cookie) override;
  HRESULT ClearCookies() override;
  HRESULT SetCredentials(BSTR address, BSTR user, BSTR password) override;

 private:
  HRESULT Enter(const char* method);
  std::size_t busy_index_ = 0;
  std::size_t ready_index_ = 0;
};

// ---- The scene behind the class registry ----------------------------------------------------

struct Scene {
  // The shell's window list, in opening order: browsers, plain objects, or empty entries.
  std::vector<ComPtr<IDispatch>> windows;
  // Creating a browser (or the window list) answers this status when it is a failure.
  HRESULT browser_create_status = S_OK;
  HRESULT shell_create_status = S_OK;
  // Pages that Navigate2 shows, by address; any other address keeps the document shown.
  std::map<std::u16string, ComPtr<Document>> pages;
  // Set up of every browser created through the registry.
  std::function<void(Browser&)> on_new_browser;
  std::vector<ComPtr<Browser>> created;  // every browser created through the registry
  // Called after every item call of an element collection, so that a test can make the page
  // change while a handler walks it.
  std::function<void(Collection&)> after_collection_item;

  // Adds a browser window to the window list, as if the user had opened it.
  Browser* OpenWindow(const ComPtr<Document>& page);
};
Scene& CurrentScene();

// Installs the scripted browser's classes for the life of the object, with a fresh scene and a
// fresh call log; restores the configured engine's registry afterwards.
class ScopedScriptedBrowser {
 public:
  ScopedScriptedBrowser();
  ~ScopedScriptedBrowser();
  ScopedScriptedBrowser(const ScopedScriptedBrowser&) = delete;
  ScopedScriptedBrowser& operator=(const ScopedScriptedBrowser&) = delete;
};

// UTF-16 helpers for tests.
std::u16string Widen(const std::string& ascii);
std::string Narrow(const std::u16string& text);  // ASCII only; others become '?'

}  // namespace fake

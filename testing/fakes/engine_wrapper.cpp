#include "testing/fakes/engine_wrapper.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace fake {
namespace {

class Wrapper;

}  // namespace

struct ScopedEngineWrapper::State {
  struct Refusal {
    std::string element_id;
    IID iid;
  };
  // A class put back when the wrapper goes.
  struct RealClass {
    const CLSID* clsid;
    std::u16string prog_id;
    ClassFactory factory;
  };
  std::vector<Refusal> refusals;
  std::vector<RealClass> real_classes;
  // The wrapper alive for each real object, by the real object's identity (its IUnknown).
  std::map<IUnknown*, Wrapper*> wrappers;
};

namespace {

using State = ScopedEngineWrapper::State;

IUnknown* IdentityOf(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
    return object;
  identity->Release();  // the real object stays alive: the caller holds it
  return identity;
}

// One wrapper stands for one real object of any kind, and answers the interfaces the real object
// answers. A member shared by several interfaces (get_length, item, get_name, get_value...) goes
// to the first of them that the real object answers.
class Wrapper final : public ComObjectBase,
                      public IWebBrowser2,
                      public IShellWindows,
                      public IHTMLDocument2,
                      public IHTMLDocument3,
                      public IHTMLFramesCollection2,
                      public IHTMLWindow2,
                      public IHTMLElementCollection,
                      public IHTMLDOMChildrenCollection,
                      public IDocumentSelector,
                      public IElementSelector,
                      public IHTMLElement,
                      public IHTMLFormElement,
                      public IHTMLInputElement,
                      public IHTMLTextAreaElement,
                      public IHTMLSelectElement,
                      public IHTMLOptionElement,
                      public IHTMLTableElement,
                      public IHTMLTableRow,
                      public IHTMLTableCell,
                      public IHTMLImgElement,
                      public IHTMLInputFileElement,
                      public DispHTMLInputElement,
                      public DispIHTMLInputButtonElement,
                      public DispIHTMLOptionButtonElement {
 public:
  // The wrapper of `real` (one reference for the caller), made if there is none yet.
  static Wrapper* For(const std::shared_ptr<State>& state, IUnknown* real) {
    IUnknown* identity = IdentityOf(real);
    auto found = state->wrappers.find(identity);
    if (found != state->wrappers.end()) {
      found->second->AddRef();
      return found->second;
    }
    return new Wrapper(state, identity);
  }

  // `*out`, a real interface pointer, replaced by the wrapper's own `I` (its reference moved).
  template <class I>
  static void WrapOut(const std::shared_ptr<State>& state, I** out) {
    if (!out || !*out) return;
    ComPtr<I> real = ComPtr<I>::adopt(*out);
    Wrapper* wrapper = For(state, real.get());
    *out = static_cast<I*>(wrapper);
  }
  static void WrapOut(const std::shared_ptr<State>& state, VARIANT* value) {
    if (!value) return;
    if (value->vt == VT_DISPATCH) WrapDispatch(state, &value->pdispVal);
    if (value->vt == VT_UNKNOWN && value->punkVal) {
      ComPtr<IUnknown> real = ComPtr<IUnknown>::adopt(value->punkVal);
      value->punkVal = For(state, real.get())->Canonical();
    }
  }
  static void WrapDispatch(const std::shared_ptr<State>& state, IDispatch** out) {
    if (!out || !*out) return;
    ComPtr<IDispatch> real = ComPtr<IDispatch>::adopt(*out);
    *out = For(state, real.get())->CanonicalDispatch();
  }

  IUnknown* Canonical() { return static_cast<IWebBrowser2*>(this); }
  IDispatch* CanonicalDispatch() { return static_cast<IWebBrowser2*>(this); }

  LARKSPUR_COM_REFCOUNT

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (Refuses(iid)) return E_NOINTERFACE;
    ComPtr<IUnknown> real;
    HRESULT hr = real_->QueryInterface(iid, real.put_void());
    if (FAILED(hr)) return hr;
    void* own = Own(iid);
    if (!own) return E_NOINTERFACE;  // an interface this wrapper does not know
    AddRef();
    *object = own;
    return S_OK;
  }

  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override {
    ComPtr<IDispatch> real;
    HRESULT hr = real_->QueryInterface(IID_IDispatch, real.put_void());
    if (FAILED(hr)) return hr;
    hr = real->Invoke(member, reserved, locale, flags, params, result, exception, argument_error);
    if (SUCCEEDED(hr)) WrapOut(state_, result);
    return hr;
  }

  // ---- IWebBrowser2
  HRESULT put_Visible(VARIANT_BOOL visible) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->put_Visible(visible); });
  }
  HRESULT get_Visible(VARIANT_BOOL* visible) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_Visible(visible); });
  }
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                    VARIANT* headers) override {
    return Call<IWebBrowser2>(
        [&](auto* r) { return r->Navigate2(url, flags, target_frame, post_data, headers); });
  }
  HRESULT get_Busy(VARIANT_BOOL* busy) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_Busy(busy); });
  }
  HRESULT get_ReadyState(READYSTATE* state) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_ReadyState(state); });
  }
  HRESULT get_Document(IDispatch** document) override {
    return Call<IWebBrowser2>(
        [&](auto* r) { return Dispatch(r->get_Document(document), document); });
  }
  HRESULT get_LocationURL(BSTR* url) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_LocationURL(url); });
  }
  HRESULT get_LocationName(BSTR* name) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_LocationName(name); });
  }
  HRESULT get_FullName(BSTR* path) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_FullName(path); });
  }
  HRESULT get_HWND(SHANDLE_PTR* window) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_HWND(window); });
  }
  HRESULT Quit() override {
    return Call<IWebBrowser2>([&](auto* r) { return r->Quit(); });
  }
  HRESULT GoBack() override {
    return Call<IWebBrowser2>([&](auto* r) { return r->GoBack(); });
  }
  HRESULT GoForward() override {
    return Call<IWebBrowser2>([&](auto* r) { return r->GoForward(); });
  }
  HRESULT Refresh() override {
    return Call<IWebBrowser2>([&](auto* r) { return r->Refresh(); });
  }
  HRESULT SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->SaveScreenshot(local_path, whole_page); });
  }
  HRESULT get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->get_LastDialog(kind, message, answer); });
  }
  HRESULT GetCookies(BSTR url, BSTR* cookies) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->GetCookies(url, cookies); });
  }
  HRESULT SetCookie(BSTR url, BSTR set_cookie) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->SetCookie(url, set_cookie); });
  }
  HRESULT ClearCookies() override {
    return Call<IWebBrowser2>([&](auto* r) { return r->ClearCookies(); });
  }
  HRESULT SetCredentials(BSTR address, BSTR user, BSTR password) override {
    return Call<IWebBrowser2>([&](auto* r) { return r->SetCredentials(address, user, password); });
  }

  // ---- IShellWindows
  HRESULT get_Count(LONG* count) override {
    return Call<IShellWindows>([&](auto* r) { return r->get_Count(count); });
  }
  HRESULT Item(VARIANT index, IDispatch** window) override {
    return Call<IShellWindows>([&](auto* r) { return Dispatch(r->Item(index, window), window); });
  }

  // ---- Documents
  HRESULT get_all(IHTMLElementCollection** all) override {
    return Call<IHTMLDocument2>([&](auto* r) { return Out(r->get_all(all), all); });
  }
  HRESULT get_forms(IHTMLElementCollection** forms) override {
    return Call<IHTMLDocument2>([&](auto* r) { return Out(r->get_forms(forms), forms); });
  }
  HRESULT get_frames(IHTMLFramesCollection2** frames) override {
    return Call<IHTMLDocument2, IHTMLWindow2>(
        [&](auto* r) { return Out(r->get_frames(frames), frames); });
  }
  HRESULT get_URL(BSTR* url) override {
    return Call<IHTMLDocument2>([&](auto* r) { return r->get_URL(url); });
  }
  HRESULT get_title(BSTR* title) override {
    return Call<IHTMLDocument2>([&](auto* r) { return r->get_title(title); });
  }
  HRESULT get_body(IHTMLElement** body) override {
    return Call<IHTMLDocument2>([&](auto* r) { return Out(r->get_body(body), body); });
  }
  HRESULT get_charset(BSTR* charset) override {
    return Call<IHTMLDocument2>([&](auto* r) { return r->get_charset(charset); });
  }
  HRESULT get_Script(IDispatch** script) override {
    return Call<IHTMLDocument2>([&](auto* r) { return Dispatch(r->get_Script(script), script); });
  }
  HRESULT getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) override {
    return Call<IHTMLDocument3>(
        [&](auto* r) { return Out(r->getElementsByTagName(tag_name, elements), elements); });
  }
  HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) override {
    return Call<IHTMLDocument3>(
        [&](auto* r) { return Out(r->getElementsByName(name, elements), elements); });
  }
  HRESULT getElementById(BSTR id, IHTMLElement** element) override {
    return Call<IHTMLDocument3>(
        [&](auto* r) { return Out(r->getElementById(id, element), element); });
  }
  HRESULT get_documentElement(IHTMLElement** root) override {
    return Call<IHTMLDocument3>([&](auto* r) { return Out(r->get_documentElement(root), root); });
  }
  HRESULT querySelector(BSTR selectors, IHTMLElement** element) override {
    return Call<IDocumentSelector, IElementSelector>(
        [&](auto* r) { return Out(r->querySelector(selectors, element), element); });
  }
  HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) override {
    return Call<IDocumentSelector, IElementSelector>(
        [&](auto* r) { return Out(r->querySelectorAll(selectors, elements), elements); });
  }

  // ---- Frames and collections
  HRESULT item(VARIANT* index, VARIANT* window) override {
    return Call<IHTMLFramesCollection2>([&](auto* r) {
      HRESULT hr = r->item(index, window);
      if (SUCCEEDED(hr)) WrapOut(state_, window);
      return hr;
    });
  }
  HRESULT get_length(LONG* length) override {
    return Call<IHTMLElementCollection, IHTMLFramesCollection2, IHTMLDOMChildrenCollection,
                IHTMLFormElement, IHTMLSelectElement>(
        [&](auto* r) { return r->get_length(length); });
  }
  HRESULT execScript(BSTR code, BSTR language, VARIANT* result) override {
    return Call<IHTMLWindow2>([&](auto* r) {
      HRESULT hr = r->execScript(code, language, result);
      if (SUCCEEDED(hr)) WrapOut(state_, result);
      return hr;
    });
  }
  HRESULT get_document(IHTMLDocument2** document) override {
    return Call<IHTMLWindow2>([&](auto* r) { return Out(r->get_document(document), document); });
  }
  HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override {
    return Call<IHTMLElementCollection, IHTMLFormElement, IHTMLSelectElement>(
        [&](auto* r) { return Dispatch(r->item(name, index, element), element); });
  }
  HRESULT item(LONG index, IDispatch** element) override {
    return Call<IHTMLDOMChildrenCollection>(
        [&](auto* r) { return Dispatch(r->item(index, element), element); });
  }

  // ---- Elements
  HRESULT click() override {
    return Call<IHTMLElement>([&](auto* r) { return r->click(); });
  }
  HRESULT get_outerHTML(BSTR* html) override {
    return Call<IHTMLElement>([&](auto* r) { return r->get_outerHTML(html); });
  }
  HRESULT put_outerHTML(BSTR html) override {
    return Call<IHTMLElement>([&](auto* r) { return r->put_outerHTML(html); });
  }
  HRESULT get_innerHTML(BSTR* html) override {
    return Call<IHTMLElement>([&](auto* r) { return r->get_innerHTML(html); });
  }
  HRESULT put_innerHTML(BSTR html) override {
    return Call<IHTMLElement>([&](auto* r) { return r->put_innerHTML(html); });
  }
  HRESULT get_innerText(BSTR* text) override {
    return Call<IHTMLElement>([&](auto* r) { return r->get_innerText(text); });
  }
  HRESULT put_innerText(BSTR text) override {
    return Call<IHTMLElement>([&](auto* r) { return r->put_innerText(text); });
  }
  HRESULT get_tagName(BSTR* tag_name) override {
    return Call<IHTMLElement>([&](auto* r) { return r->get_tagName(tag_name); });
  }
  HRESULT get_id(BSTR* id) override {
    return Call<IHTMLElement>([&](auto* r) { return r->get_id(id); });
  }
  HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override {
    return Call<IHTMLElement>([&](auto* r) { return r->getAttribute(name, flags, value); });
  }
  HRESULT get_parentElement(IHTMLElement** parent) override {
    return Call<IHTMLElement>([&](auto* r) { return Out(r->get_parentElement(parent), parent); });
  }
  HRESULT submit() override {
    return Call<IHTMLFormElement>([&](auto* r) { return r->submit(); });
  }
  HRESULT reset() override {
    return Call<IHTMLFormElement>([&](auto* r) { return r->reset(); });
  }
  HRESULT get_name(BSTR* name) override {
    return Call<IHTMLWindow2, IHTMLFormElement, IHTMLInputElement, IHTMLTextAreaElement,
                IHTMLSelectElement, IHTMLImgElement>([&](auto* r) { return r->get_name(name); });
  }
  HRESULT get_action(BSTR* action) override {
    return Call<IHTMLFormElement>([&](auto* r) { return r->get_action(action); });
  }
  HRESULT get_method(BSTR* method) override {
    return Call<IHTMLFormElement>([&](auto* r) { return r->get_method(method); });
  }
  HRESULT put_value(BSTR value) override {
    return Call<IHTMLInputElement, IHTMLTextAreaElement>(
        [&](auto* r) { return r->put_value(value); });
  }
  HRESULT get_value(BSTR* value) override {
    return Call<IHTMLInputElement, IHTMLTextAreaElement, IHTMLSelectElement, IHTMLOptionElement>(
        [&](auto* r) { return r->get_value(value); });
  }
  HRESULT get_type(BSTR* type) override {
    return Call<IHTMLInputElement>([&](auto* r) { return r->get_type(type); });
  }
  HRESULT put_checked(VARIANT_BOOL checked) override {
    return Call<IHTMLInputElement>([&](auto* r) { return r->put_checked(checked); });
  }
  HRESULT get_checked(VARIANT_BOOL* checked) override {
    return Call<IHTMLInputElement>([&](auto* r) { return r->get_checked(checked); });
  }
  HRESULT put_selectedIndex(LONG index) override {
    return Call<IHTMLSelectElement>([&](auto* r) { return r->put_selectedIndex(index); });
  }
  HRESULT get_selectedIndex(LONG* index) override {
    return Call<IHTMLSelectElement>([&](auto* r) { return r->get_selectedIndex(index); });
  }
  HRESULT get_text(BSTR* text) override {
    return Call<IHTMLOptionElement>([&](auto* r) { return r->get_text(text); });
  }
  HRESULT get_label(BSTR* label) override {
    return Call<IHTMLOptionElement>([&](auto* r) { return r->get_label(label); });
  }
  HRESULT get_selected(VARIANT_BOOL* selected) override {
    return Call<IHTMLOptionElement>([&](auto* r) { return r->get_selected(selected); });
  }
  HRESULT put_selected(VARIANT_BOOL selected) override {
    return Call<IHTMLOptionElement>([&](auto* r) { return r->put_selected(selected); });
  }
  HRESULT get_index(LONG* index) override {
    return Call<IHTMLOptionElement>([&](auto* r) { return r->get_index(index); });
  }
  HRESULT get_rows(IHTMLElementCollection** rows) override {
    return Call<IHTMLTableElement>([&](auto* r) { return Out(r->get_rows(rows), rows); });
  }
  HRESULT get_cells(IHTMLElementCollection** cells) override {
    return Call<IHTMLTableRow>([&](auto* r) { return Out(r->get_cells(cells), cells); });
  }
  HRESULT get_sectionRowIndex(LONG* index) override {
    return Call<IHTMLTableRow>([&](auto* r) { return r->get_sectionRowIndex(index); });
  }
  HRESULT get_colSpan(LONG* span) override {
    return Call<IHTMLTableCell>([&](auto* r) { return r->get_colSpan(span); });
  }
  HRESULT get_rowSpan(LONG* span) override {
    return Call<IHTMLTableCell>([&](auto* r) { return r->get_rowSpan(span); });
  }
  HRESULT get_src(BSTR* src) override {
    return Call<IHTMLImgElement>([&](auto* r) { return r->get_src(src); });
  }
  HRESULT get_nameProp(BSTR* name) override {
    return Call<IHTMLImgElement>([&](auto* r) { return r->get_nameProp(name); });
  }
  HRESULT get_alt(BSTR* alt) override {
    return Call<IHTMLImgElement>([&](auto* r) { return r->get_alt(alt); });
  }
  HRESULT SelectFile(BSTR local_path) override {
    return Call<IHTMLInputFileElement>([&](auto* r) { return r->SelectFile(local_path); });
  }

 private:
  Wrapper(std::shared_ptr<State> state, IUnknown* identity)
      : state_(std::move(state)), real_(identity) {
    state_->wrappers[identity] = this;
  }
  ~Wrapper() override { state_->wrappers.erase(real_.get()); }

  // The wrapper's own pointer for `iid`, or null for an interface it does not know.
  void* Own(REFIID iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return CanonicalDispatch();
    void* own = nullptr;
    (void)(Match<IWebBrowser2>(iid, &own) || Match<IShellWindows>(iid, &own) ||
           Match<IHTMLDocument2>(iid, &own) || Match<IHTMLDocument3>(iid, &own) ||
           Match<IHTMLFramesCollection2>(iid, &own) || Match<IHTMLWindow2>(iid, &own) ||
           Match<IHTMLElementCollection>(iid, &own) ||
           Match<IHTMLDOMChildrenCollection>(iid, &own) || Match<IDocumentSelector>(iid, &own) ||
           Match<IElementSelector>(iid, &own) || Match<IHTMLElement>(iid, &own) ||
           Match<IHTMLFormElement>(iid, &own) || Match<IHTMLInputElement>(iid, &own) ||
           Match<IHTMLTextAreaElement>(iid, &own) || Match<IHTMLSelectElement>(iid, &own) ||
           Match<IHTMLOptionElement>(iid, &own) || Match<IHTMLTableElement>(iid, &own) ||
           Match<IHTMLTableRow>(iid, &own) || Match<IHTMLTableCell>(iid, &own) ||
           Match<IHTMLImgElement>(iid, &own) || Match<IHTMLInputFileElement>(iid, &own) ||
           Match<DispHTMLInputElement>(iid, &own) ||
           Match<DispIHTMLInputButtonElement>(iid, &own) ||
           Match<DispIHTMLOptionButtonElement>(iid, &own));
    return own;
  }
  template <class I>
  bool Match(REFIID iid, void** own) {
    if (iid != InterfaceId<I>::get()) return false;
    *own = static_cast<I*>(this);
    return true;
  }

  // An element refuses what the test listed for its id attribute.
  bool Refuses(REFIID iid) const {
    if (state_->refusals.empty()) return false;
    ComPtr<IHTMLElement> element;
    if (FAILED(real_->QueryInterface(IID_IHTMLElement, element.put_void())) || !element)
      return false;
    BStr id;
    if (FAILED(element->get_id(id.put()))) return false;
    const std::u16string own_id(id.get() ? id.get() : u"", id.length());
    for (const State::Refusal& refusal : state_->refusals) {
      if (refusal.iid == iid &&
          std::u16string(refusal.element_id.begin(), refusal.element_id.end()) == own_id)
        return true;
    }
    return false;
  }

  // Runs `call` on the first of the interfaces the real object answers.
  template <class First, class... Rest, class Body>
  HRESULT Call(Body&& call) {
    ComPtr<First> real;
    if (SUCCEEDED(real_->QueryInterface(InterfaceId<First>::get(), real.put_void())) && real)
      return call(real.get());
    if constexpr (sizeof...(Rest) > 0) {
      return Call<Rest...>(std::forward<Body>(call));
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
  }

  template <class I>
  HRESULT Out(HRESULT hr, I** out) {
    if (SUCCEEDED(hr)) WrapOut(state_, out);
    return hr;
  }
  HRESULT Dispatch(HRESULT hr, IDispatch** out) {
    if (SUCCEEDED(hr)) WrapDispatch(state_, out);
    return hr;
  }

  std::shared_ptr<State> state_;
  ComPtr<IUnknown> real_;
};

// The factory of a class, wrapped: the real object comes out in its wrapper.
ClassFactory Wrapped(const std::shared_ptr<State>& state, ClassFactory real_factory) {
  return [state, real_factory](IUnknown** object) -> HRESULT {
    *object = nullptr;
    IUnknown* real = nullptr;
    HRESULT hr = real_factory(&real);
    if (FAILED(hr) || !real) return hr;
    ComPtr<IUnknown> keep = ComPtr<IUnknown>::adopt(real);
    *object = Wrapper::For(state, real)->Canonical();
    return S_OK;
  };
}

}  // namespace

ScopedEngineWrapper::ScopedEngineWrapper() : state_(std::make_shared<State>()) {
  for (const CLSID* clsid : {&CLSID_BrowserApplication, &CLSID_ShellWindows}) {
    State::RealClass real{clsid, {}, {}};
    if (!com_registry::Lookup(*clsid, &real.prog_id, &real.factory) || !real.factory) continue;
    com_registry::Register(*clsid, real.prog_id.c_str(), Wrapped(state_, real.factory));
    state_->real_classes.push_back(std::move(real));
  }
}

ScopedEngineWrapper::~ScopedEngineWrapper() {
  for (State::RealClass& real : state_->real_classes)
    com_registry::Register(*real.clsid, real.prog_id.c_str(), std::move(real.factory));
  state_->real_classes.clear();
}

void ScopedEngineWrapper::RefuseInterface(std::string element_id, const IID& iid) {
  state_->refusals.push_back({std::move(element_id), iid});
}

}  // namespace fake

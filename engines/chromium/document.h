// The document object of a page or frame in Chromium: IHTMLDocument2 and IHTMLDocument3 over one
// DocumentState. A window or frame that shows no HTML page gives a document that answers neither
// (OtherDocument).
#pragma once

#include <memory>

#include "engines/chromium/document_state.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

class Document final : public ComObjectBase,
                       public IHTMLDocument2,
                       public IHTMLDocument3,
                       public IDocumentSelector,
                       public IDocumentLoad,
                       public IDocumentSelectorEngines {
 public:
  static ComPtr<Document> Make(std::shared_ptr<DocumentState> state);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  // IHTMLDocument2
  HRESULT get_all(IHTMLElementCollection** all) override;
  HRESULT get_forms(IHTMLElementCollection** forms) override;
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  HRESULT get_URL(BSTR* url) override;
  HRESULT get_title(BSTR* title) override;
  HRESULT get_body(IHTMLElement** body) override;
  HRESULT get_charset(BSTR* charset) override;
  // The window of the document's frame (IHTMLWindow2), whose execScript runs in it.
  HRESULT get_Script(IDispatch** script) override;

  // IHTMLDocument3
  HRESULT getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) override;
  HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) override;
  HRESULT getElementById(BSTR id, IHTMLElement** element) override;
  HRESULT get_documentElement(IHTMLElement** root) override;

  // IDocumentSelector
  HRESULT querySelector(BSTR selectors, IHTMLElement** element) override;
  HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) override;

  // IDocumentLoad: the status of the document's navigation entry; a failure as the frame shows it
  HRESULT get_loadStatus(LONG* http_status, BSTR* failure) override;
  // IDocumentSelectorEngines: document.evaluate, and the page helpers' text matching
  HRESULT selectByXPath(BSTR expression, IHTMLDOMChildrenCollection** elements) override;
  HRESULT selectByText(BSTR text, IHTMLDOMChildrenCollection** elements) override;

  const std::shared_ptr<DocumentState>& state() const { return state_; }

 private:
  explicit Document(std::shared_ptr<DocumentState> state) : state_(std::move(state)) {}
  HRESULT Collection(CollectionKey key, IHTMLElementCollection** out);
  HRESULT DocumentText(const char* field, BSTR* out);
  HRESULT FoundElement(const char* op, Json arguments, IHTMLElement** out);

  std::shared_ptr<DocumentState> state_;
};

// The document of a resource that is no HTML page: an object with no document interface.
class OtherDocument final : public ComObjectBase, public IDispatch {
 public:
  static ComPtr<IDispatch> Make();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;
};

}  // namespace engines::chromium

// The document object of a page (IHTMLDocument2 and IHTMLDocument3). A page whose resource is no
// HTML document (an image, a PDF) still has a document object, but it answers neither interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engines/embedded/browsing_context.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::embedded {

class ComDocument final : public ComObjectBase,
                          public IHTMLDocument2,
                          public IHTMLDocument3,
                          public IDocumentSelector,
                          public IDocumentLoad,
                          public IDocumentSelectorEngines {
 public:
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
  // Null: the engine runs no script.
  HRESULT get_Script(IDispatch** script) override;
  // IHTMLDocument3
  HRESULT getElementsByTagName(BSTR tag_name, IHTMLElementCollection** elements) override;
  HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) override;
  HRESULT getElementById(BSTR id, IHTMLElement** element) override;
  HRESULT get_documentElement(IHTMLElement** root) override;
  // IDocumentSelector
  HRESULT querySelector(BSTR selectors, IHTMLElement** element) override;
  HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) override;
  // IDocumentLoad
  HRESULT get_loadStatus(LONG* http_status, BSTR* failure) override;
  // IDocumentSelectorEngines: the engine's own XPath evaluator (xpath/) and text matching
  HRESULT selectByXPath(BSTR expression, IHTMLDOMChildrenCollection** elements) override;
  HRESULT selectByText(BSTR text, IHTMLDOMChildrenCollection** elements) override;

 private:
  friend ComPtr<IDispatch> DocumentObject(const std::shared_ptr<Page>& page);
  explicit ComDocument(std::shared_ptr<Page> page);
  ~ComDocument() override;
  // The page's shared collection under `kind` and `text`, rooted at the document.
  HRESULT Collection(CollectionKind kind, std::string text,
                     const std::function<std::function<bool(const web::dom::Element&)>()>& filter,
                     IHTMLElementCollection** out);

  std::shared_ptr<Page> page_;
};

// The page's document object (one per page).
ComPtr<IDispatch> DocumentObject(const std::shared_ptr<Page>& page);

// The document's title: the first title element's text, white space stripped and collapsed.
std::string DocumentTitle(const web::dom::Document& document);

}  // namespace engines::embedded

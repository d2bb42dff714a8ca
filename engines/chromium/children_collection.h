// IHTMLDOMChildrenCollection of the Chromium engine: the elements a selector query found, as a
// list that stays as it was found. And the two queries themselves, shared by documents (root 0)
// and elements. What querySelectorAll found is kept while the page does not change, so a script
// that reads match after match asks the page once, and reads the matches' markup in runs.
#pragma once

#include <memory>

#include "engines/chromium/document_state.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

class ChildrenCollection final : public ComObjectBase, public IHTMLDOMChildrenCollection {
 public:
  static ComPtr<ChildrenCollection> Make(std::shared_ptr<DocumentState> document,
                                         std::shared_ptr<Snapshot> found);
  ~ChildrenCollection() override;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT get_length(LONG* length) override;
  HRESULT item(LONG index, IDispatch** element) override;

 private:
  ChildrenCollection(std::shared_ptr<DocumentState> document, std::shared_ptr<Snapshot> found);

  std::shared_ptr<DocumentState> document_;
  std::shared_ptr<Snapshot> found_;  // holds the handles of what it found
};

// querySelector and querySelectorAll in the page, under `root` (0: the document).
HRESULT QueryFirst(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                   IHTMLElement** element);
// `engine`: "query" (CSS), "xpath" or "text".
HRESULT QueryAll(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                 IHTMLDOMChildrenCollection** elements, const char* engine);
HRESULT QueryAll(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                 IHTMLDOMChildrenCollection** elements);

}  // namespace engines::chromium

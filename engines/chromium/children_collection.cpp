/*
 * Runs selector queries in the page and hands the matches to COM callers, either as one element or
 * as a list fixed at query time. QueryFirst wraps its match straight from the page's answer, while
 * QueryAll goes through DocumentState::Collect and gives the resulting Snapshot to a collection.
 * Length and items are then read from that snapshot instead of a new query, after the document's
 * Check has passed.
 */
#include "engines/chromium/children_collection.h"

#include "engines/chromium/com_text.h"
#include "engines/chromium/element.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/com/com_edge.h"

namespace engines::chromium {

ComPtr<ChildrenCollection> ChildrenCollection::Make(std::shared_ptr<DocumentState> document,
                                                    std::shared_ptr<Snapshot> found) {
  return ComPtr<ChildrenCollection>::adopt(
      new ChildrenCollection(std::move(document), std::move(found)));
}

ChildrenCollection::ChildrenCollection(std::shared_ptr<DocumentState> document,
                                       std::shared_ptr<Snapshot> found)
    : document_(std::move(document)), found_(std::move(found)) {}

ChildrenCollection::~ChildrenCollection() = default;

HRESULT ChildrenCollection::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // One cast serves all three ids, since the collection interface derives from IDispatch and so
    // from IUnknown.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLDOMChildrenCollection)
      return E_NOINTERFACE;
    *object = static_cast<IHTMLDOMChildrenCollection*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  });
}

HRESULT ChildrenCollection::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    // No member can be called by DISPID; the code only tells a live document from one that is
    // gone.
    return document_->alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  });
}

HRESULT ChildrenCollection::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    HRESULT status = document_->Check();
    if (FAILED(status)) return status;
    *length = static_cast<LONG>(found_->handles.size());
    return S_OK;
  });
}

HRESULT ChildrenCollection::item(LONG index, IDispatch** element) {
  return ComEdge([&]() -> HRESULT {
    if (!element) return E_POINTER;
    *element = nullptr;
    HRESULT status = document_->Check();
    if (FAILED(status)) return status;
    // An index outside the list is no error: with 3 handles, both -1 and 3 give S_OK and a null
    // element.
    if (index < 0 || static_cast<size_t>(index) >= found_->handles.size()) return S_OK;
    const size_t at = static_cast<size_t>(index);
    // Handles and kinds run in parallel, so position 2 gives the third match's handle and its kind
    // letter.
    Element* found = document_->ElementFor(found_->handles[at], KindFromLetter(found_->kinds[at]));
    // Its markup is read with the matches after it.
    found->SetOrigin(Origin{found_, at});
    *element = static_cast<IHTMLElement*>(found);
    return S_OK;
  });
}

HRESULT QueryFirst(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                   IHTMLElement** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  Json answer;
  HRESULT status =
      document->Call("query", Json::array({root, Wtf8FromBstr(selectors), false}), &answer);
  if (FAILED(status)) return status;
  std::vector<int64_t> handles;
  std::string kinds;
  // An unreadable answer is reported as malformed, so it cannot pass for a query without matches.
  if (!ReadMembers(answer, &handles, &kinds))
    return Malformed("Runtime.callFunctionOn (query)", "h and k");
  // No match is a success: the caller gets S_OK and must test the element for null.
  if (handles.empty()) return S_OK;
  *element = static_cast<IHTMLElement*>(document->ElementFor(handles[0], KindFromLetter(kinds[0])));
  return S_OK;
}

HRESULT QueryAll(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                 IHTMLDOMChildrenCollection** elements) {
  return QueryAll(document, root, selectors, elements, "query");
}

HRESULT QueryAll(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                 IHTMLDOMChildrenCollection** elements, const char* engine) {
  if (!elements) return E_POINTER;
  *elements = nullptr;
  std::shared_ptr<Snapshot> found;
  HRESULT status = document->Collect({engine, Wtf8FromBstr(selectors), root}, &found);
  if (FAILED(status)) return status;
  *elements = ChildrenCollection::Make(document, std::move(found)).detach();
  return S_OK;
}

}  // namespace engines::chromium

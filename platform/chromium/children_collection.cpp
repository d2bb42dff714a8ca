/*
 * Runs selector queries against a document and hands the matches out as COM objects. QueryFirst
 * and QueryAll send the same "query" call, differing in its last flag, and read back two parallel
 * lists: node handles under "h" and one kind letter per handle under "k". QueryFirst turns the
 * first pair into an element at once, while QueryAll stores both lists in a collection that makes
 * elements only when item is called. The collection is a fixed snapshot: later changes to the page
 * alter neither its length nor its order.
 */
#include "children_collection.h"

#include "../com/com_edge.h"
#include "com_text.h"
#include "element.h"

namespace chromium {

ComPtr<ChildrenCollection> ChildrenCollection::Make(std::shared_ptr<DocumentState> document,
                                                    std::vector<int64_t> handles,
                                                    std::string kinds) {
  return ComPtr<ChildrenCollection>::adopt(
      new ChildrenCollection(std::move(document), std::move(handles), std::move(kinds)));
}

ChildrenCollection::ChildrenCollection(std::shared_ptr<DocumentState> document,
                                       std::vector<int64_t> handles, std::string kinds)
    : document_(std::move(document)), handles_(std::move(handles)), kinds_(std::move(kinds)) {
  // Reads the member, since the parameter was moved from above. Each occurrence is retained once
  // and released once in the destructor, so a handle listed twice stays balanced.
  for (int64_t handle : handles_) document_->Retain(handle);
}

ChildrenCollection::~ChildrenCollection() {
  for (int64_t handle : handles_) document_->Release(handle);
}

HRESULT ChildrenCollection::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The three ids yield the same pointer, which keeps the COM rule that an object has a single
    // IUnknown identity.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLDOMChildrenCollection)
      return E_NOINTERFACE;
    *object = static_cast<IHTMLDOMChildrenCollection*>(this);
    AddRef();
    return S_OK;
  });
}

HRESULT ChildrenCollection::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    // No member is reachable by dispatch id; the status only tells a live document from one that
    // is gone.
    return document_->alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  });
}

HRESULT ChildrenCollection::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    HRESULT status = document_->Check();
    if (FAILED(status)) return status;
    *length = static_cast<LONG>(handles_.size());
    return S_OK;
  });
}

HRESULT ChildrenCollection::item(LONG index, IDispatch** element) {
  return ComEdge([&]() -> HRESULT {
    if (!element) return E_POINTER;
    *element = nullptr;
    HRESULT status = document_->Check();
    if (FAILED(status)) return status;
    // An index outside the list is no error: with three handles, -1 and 3 both give S_OK and a
    // null element.
    if (index < 0 || static_cast<size_t>(index) >= handles_.size()) return S_OK;
    // The same position indexes both lists, so kinds_ must hold a letter for every handle.
    const size_t at = static_cast<size_t>(index);
    *element =
        static_cast<IHTMLElement*>(document_->ElementFor(handles_[at], KindFromLetter(kinds_[at])));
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
  const std::vector<int64_t> handles = answer["h"].get<std::vector<int64_t>>();
  const std::string kinds = answer["k"].get<std::string>();
  // No match is a success with a null element, so callers must test the pointer as well as the
  // status.
  if (handles.empty()) return S_OK;
  *element = static_cast<IHTMLElement*>(document->ElementFor(handles[0], KindFromLetter(kinds[0])));
  return S_OK;
}

HRESULT QueryAll(const std::shared_ptr<DocumentState>& document, int64_t root, BSTR selectors,
                 IHTMLDOMChildrenCollection** elements) {
  if (!elements) return E_POINTER;
  *elements = nullptr;
  Json answer;
  HRESULT status =
      document->Call("query", Json::array({root, Wtf8FromBstr(selectors), true}), &answer);
  if (FAILED(status)) return status;
  *elements = ChildrenCollection::Make(document, answer["h"].get<std::vector<int64_t>>(),
                                       answer["k"].get<std::string>())
                  .detach();
  return S_OK;
}

}  // namespace chromium

#include "engines/embedded/selector_queries.h"

#include <algorithm>

#include "engines/embedded/browsing_context.h"
#include "engines/embedded/html_element.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"

namespace embedded {
namespace {

// Moves the entry to the front (the most recently asked) and returns it.
template <class Entry>
Entry& Promote(std::vector<Entry>& entries, typename std::vector<Entry>::iterator found) {
  std::rotate(entries.begin(), found, found + 1);
  return entries.front();
}

uint64_t tree_walks = 0;

}  // namespace

uint64_t SelectorTreeWalks() { return tree_walks; }

const SelectorQueryCache::Parsed& SelectorQueryCache::Parse(std::string_view text) {
  auto found = std::find_if(parsed_.begin(), parsed_.end(),
                            [&](const Parsed& parsed) { return parsed.text == text; });
  if (found != parsed_.end()) return Promote(parsed_, found);
  Parsed parsed;
  parsed.text = std::string(text);
  parsed.list = css::ParseSelectorList(text, &parsed.error);
  if (parsed_.size() == kParsedCapacity) parsed_.pop_back();
  parsed_.insert(parsed_.begin(), std::move(parsed));
  return parsed_.front();
}

ElementSnapshot SelectorQueryCache::Query(const dom::Node& root, std::string_view text,
                                          std::string* error) {
  const Parsed& parsed = Parse(text);
  if (!parsed.list) {
    if (error) *error = parsed.error;
    return nullptr;
  }
  const dom::Document& document = root.document();
  if (version_ != document.version() || state_version_ != document.state_version()) {
    results_.clear();
    version_ = document.version();
    state_version_ = document.state_version();
  }
  auto found = std::find_if(results_.begin(), results_.end(), [&](const Result& result) {
    return result.root == &root && result.text == text;
  });
  if (found != results_.end()) return Promote(results_, found).matches;
  ++tree_walks;
  auto matches =
      std::make_shared<const std::vector<dom::Element*>>(css::QuerySelectorAll(root, *parsed.list));
  if (results_.size() == kResultCapacity) results_.pop_back();
  results_.insert(results_.begin(), Result{&root, std::string(text), matches});
  return matches;
}

ComPtr<StaticElementList> StaticElementList::Create(std::shared_ptr<Page> page,
                                                    ElementSnapshot elements) {
  return ComPtr<StaticElementList>::adopt(
      new StaticElementList(std::move(page), std::move(elements)));
}

HRESULT StaticElementList::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDOMChildrenCollection) {
      *object = static_cast<IHTMLDOMChildrenCollection*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

HRESULT StaticElementList::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                  EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return page_->Disconnected() ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT StaticElementList::get_length(LONG* length) {
  return ComEdge([&] {
    if (!length) return E_POINTER;
    *length = 0;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    *length = static_cast<LONG>(elements_->size());
    return S_OK;
  });
}

HRESULT StaticElementList::item(LONG index, IDispatch** element) {
  return ComEdge([&] {
    if (!element) return E_POINTER;
    *element = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (index < 0 || static_cast<size_t>(index) >= elements_->size()) return S_OK;
    *element = ElementObject(page_, *(*elements_)[static_cast<size_t>(index)]).detach();
    return S_OK;
  });
}

HRESULT QuerySelectorAllOf(const std::shared_ptr<Page>& page, const dom::Node& root, BSTR selectors,
                           IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] {
    if (!elements) return E_POINTER;
    *elements = nullptr;
    if (page->Disconnected()) return RPC_E_DISCONNECTED;
    ElementSnapshot matches = page->selector_queries.Query(root, Utf8FromBstr(selectors), nullptr);
    if (!matches) return E_SELECTOR_SYNTAX;
    *elements = StaticElementList::Create(page, std::move(matches)).detach();
    return S_OK;
  });
}

HRESULT QuerySelectorOf(const std::shared_ptr<Page>& page, const dom::Node& root, BSTR selectors,
                        IHTMLElement** element) {
  return ComEdge([&] {
    if (!element) return E_POINTER;
    *element = nullptr;
    if (page->Disconnected()) return RPC_E_DISCONNECTED;
    ElementSnapshot matches = page->selector_queries.Query(root, Utf8FromBstr(selectors), nullptr);
    if (!matches) return E_SELECTOR_SYNTAX;
    if (!matches->empty())
      *element = static_cast<IHTMLElement*>(HtmlElement::For(page, *matches->front()).detach());
    return S_OK;
  });
}

}  // namespace embedded

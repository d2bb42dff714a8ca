/*
 * Answers look-ups by position, id or name over lists of elements that follow the document. A
 * LiveElementList walks the tree below its root, or asks its builder, and keeps the result with
 * the document version it was made at. ElementCollection joins such a list to its page and leaves
 * the choice of an item to CollectionItem, which wraps the element found as a COM object. Lists
 * from SharedList are kept by the page and can serve several callers; the Create that takes a root
 * makes a list of its own.
 */
#include "engines/embedded/element_collection.h"

#include <optional>

#include "engines/embedded/html_element.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"

namespace engines::embedded {
namespace {

// A position from an integer VARIANT; nullopt for any other type.
std::optional<int64_t> PositionOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2:
      return value.iVal;
    case VT_I4:
      return value.lVal;
    case VT_INT:
      return value.intVal;
    case VT_UINT:
      return value.uintVal;
    case VT_I8:
      return value.llVal;
    default:
      return std::nullopt;
  }
}

// A position outside the list is no error: with 3 elements, both -1 and 3 give S_OK and leave
// `out` untouched. The caller must therefore have set it to null.
HRESULT ElementAt(const std::shared_ptr<Page>& page,
                  const std::vector<web::dom::Element*>& elements, int64_t position,
                  IDispatch** out) {
  if (position < 0 || position >= static_cast<int64_t>(elements.size())) return S_OK;
  *out = ElementObject(page, *elements[static_cast<size_t>(position)]).detach();
  return S_OK;
}

LiveListWork& Work() {
  static LiveListWork work;
  return work;
}

}  // namespace

const LiveListWork& LiveListWorkDone() { return Work(); }

// `filter` and `builder` are factories that run only when Find calls the lambda. A list already
// kept is returned whatever root and filter are passed, so the key must tell apart all lists that
// differ in them.
std::shared_ptr<LiveElementList> SharedList(Page& page, const CollectionKey& key,
                                            const web::dom::Node* root,
                                            const std::function<ElementFilter()>& filter,
                                            const std::function<ElementListBuilder()>& builder) {
  return page.collections.Find(*page.document, key, [&] {
    return std::make_shared<LiveElementList>(root, filter(),
                                             builder ? builder() : ElementListBuilder{});
  });
}

// Returns a reference to the cache itself. A later call refills it once the document's version has
// moved, so it must not be held across changes to the tree.
const std::vector<web::dom::Element*>& LiveElementList::elements() const {
  const web::dom::Document& document = root_->document();
  // The flag is needed beside the version: before the first build the stored version is 0, which a
  // document could have too, and an empty list is a valid result.
  if (cached_ && cache_version_ == document.version()) return cache_;
  cache_.clear();
  ++Work().builds;
  if (builder_) {
    cache_ = builder_();
    cache_version_ = document.version();
    cached_ = true;
    return cache_;
  }
  uint64_t filter_calls = 0;
  // Starting at the first child keeps the root itself out of the list.
  for (const web::dom::Node* node = root_->first_child(); node;) {
    auto* element = const_cast<web::dom::Element*>(node->as_element());
    if (element) {
      ++filter_calls;
      if (filter_(*element)) cache_.push_back(element);
    }
    // A template's contents are an inert document of their own in browsers: no collection of
    // the page holds them.
    node = element && element->IsHtml("template") ? node->NextSkippingChildren(root_)
                                                  : node->NextInTreeOrder(root_);
  }
  Work().filter_calls += filter_calls;
  cache_version_ = document.version();
  cached_ = true;
  return cache_;
}

bool HasIdOrName(const web::dom::Element& element, const std::string& name) {
  const std::string* id = element.GetAttribute("id");
  if (id && *id == name) return true;
  if (element.name_space() != web::dom::Namespace::kHtml) return false;
  const std::string* name_attribute = element.GetAttribute("name");
  return name_attribute && *name_attribute == name;
}

HRESULT CollectionItem(const std::shared_ptr<Page>& page, const LiveElementList& list,
                       const VARIANT& name, const VARIANT& index, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (page->Disconnected()) return RPC_E_DISCONNECTED;
  const std::vector<web::dom::Element*>& elements = list.elements();
  // Without a name the index serves as the position: 2 gives the third element.
  if (IsOmitted(name)) {
    if (IsOmitted(index)) return ElementAt(page, elements, 0, out);
    if (auto position = PositionOf(index)) return ElementAt(page, elements, *position, out);
    return E_INVALIDARG;
  }
  // An integer name decides alone; the index is not looked at.
  if (auto position = PositionOf(name)) return ElementAt(page, elements, *position, out);
  if (name.vt != VT_BSTR) return E_INVALIDARG;

  // https://html.spec.whatwg.org/#dom-htmlallcollection-nameditem: one match gives the element,
  // several a collection of them.
  std::string wanted = Utf8FromBstr(name.bstrVal);
  std::vector<web::dom::Element*> matches;
  for (web::dom::Element* element : elements)
    if (HasIdOrName(*element, wanted)) matches.push_back(element);
  // The index counts among the matches, not in the whole list: with matches at positions 1 and 4,
  // index 1 gives the element at 4.
  if (auto position = PositionOf(index)) return ElementAt(page, matches, *position, out);
  if (!IsOmitted(index)) return E_INVALIDARG;
  if (matches.empty()) return S_OK;
  if (matches.size() == 1) return ElementAt(page, matches, 0, out);
  // The result is live too: it gets a filter, not the matches found here. The filter and the text
  // are captured by copy because they are used after this call has returned.
  ElementFilter outer = list.filter();
  auto several = ElementCollection::Create(page, list.root(),
                                           [outer, wanted](const web::dom::Element& element) {
                                             return outer(element) && HasIdOrName(element, wanted);
                                           });
  *out = static_cast<IHTMLElementCollection*>(several.detach());
  return S_OK;
}

ComPtr<ElementCollection> ElementCollection::Create(std::shared_ptr<Page> page,
                                                    std::shared_ptr<const LiveElementList> list) {
  return ComPtr<ElementCollection>::adopt(new ElementCollection(std::move(page), std::move(list)));
}

ComPtr<ElementCollection> ElementCollection::Create(std::shared_ptr<Page> page,
                                                    const web::dom::Node* root,
                                                    ElementFilter filter,
                                                    ElementListBuilder builder) {
  return Create(std::move(page),
                std::make_shared<LiveElementList>(root, std::move(filter), std::move(builder)));
}

// All three interfaces give the same pointer, as COM identity demands of IUnknown. The reference
// added belongs to the caller.
HRESULT ElementCollection::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElementCollection) {
      *object = static_cast<IHTMLElementCollection*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

// No member is reachable by DISPID; length and item work only through the interface's own methods.
// The result is still initialised, so the caller can clear it after the failure.
HRESULT ElementCollection::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                  EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    return page_->Disconnected() ? RPC_E_DISCONNECTED : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT ElementCollection::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    // Checked after the output is zeroed, so a caller that ignores the error reads an empty
    // collection.
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    *length = static_cast<LONG>(list_->elements().size());
    return S_OK;
  });
}

HRESULT ElementCollection::item(VARIANT name, VARIANT index, IDispatch** element) {
  return ComEdge([&]() -> HRESULT { return CollectionItem(page_, *list_, name, index, element); });
}

}  // namespace engines::embedded

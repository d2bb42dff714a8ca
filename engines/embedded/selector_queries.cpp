/*
 * Answers CSS, XPath and text queries over a page, with a static list or a first element. The
 * entry points check and clear the out pointer, refuse a disconnected page, then ask the page's
 * SelectorQueryCache, which runs the search it is handed only when no kept result fits. CSS goes
 * through Query, which parses first; the other two call Cached directly under keys of their own.
 * The snapshot that comes back is shared by the cache and the list, so emptying the cache leaves
 * lists already handed out as they were.
 */
#include "engines/embedded/selector_queries.h"

#include <algorithm>

#include "engines/embedded/browsing_context.h"
#include "engines/embedded/html_element.h"
#include "engines/embedded/text_selector.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "web/xpath/xpath.h"

namespace engines::embedded {
namespace {

// Moves the entry to the front (the most recently asked) and returns it.
template <class Entry>
Entry& Promote(std::vector<Entry>& entries, typename std::vector<Entry>::iterator found) {
  // Rotating keeps the others in their order: with A, B, C and C found, the result is C, A, B. The
  // last entry is therefore the one asked for longest ago, which is what the callers drop when
  // full.
  std::rotate(entries.begin(), found, found + 1);
  return entries.front();
}

// Counts searches actually run, XPath and text ones included, over all caches of the process.
uint64_t tree_walks = 0;

// What root's query finds, then, host by host in tree order, what each open shadow root under
// it finds (and the shadow roots in those, in turn), as Playwright's CSS engine pierces them.
// Each tree is matched on its own: a combinator does not cross into a shadow tree.
void QueryPiercing(const web::dom::Node& root, const web::css::SelectorList& list,
                   std::vector<web::dom::Element*>& found) {
  // Matches of this tree go in before those of any shadow tree under it, so the whole is not in
  // one tree order: a p after a shadow host comes before a p inside that host's shadow tree.
  std::vector<web::dom::Element*> matches = web::css::QuerySelectorAll(root, list);
  found.insert(found.end(), matches.begin(), matches.end());
  auto pierce = [&](const web::dom::Node& node) {
    const web::dom::Element* element = node.as_element();
    if (element && element->shadow_root() &&
        element->shadow_root_mode() == web::dom::Element::ShadowRootMode::kOpen)
      QueryPiercing(*element->shadow_root(), list, found);
  };
  // The loop below starts at the first child, so a root that is itself a shadow host has to be
  // handled here.
  pierce(root);
  for (const web::dom::Node* node = root.first_child(); node;) {
    const web::dom::Element* element = node->as_element();
    if (element && element->IsHtml("template")) {  // its contents are not in the tree
      node = node->NextSkippingChildren(&root);
      continue;
    }
    pierce(*node);
    // Passing root bounds the walk to its subtree; without it the walk would run on into what
    // follows root.
    node = node->NextInTreeOrder(&root);
  }
}

}  // namespace

uint64_t SelectorTreeWalks() { return tree_walks; }

// The reference points into parsed_ and holds only until the next call, which may reorder or shift
// the entries.
const SelectorQueryCache::Parsed& SelectorQueryCache::Parse(std::string_view text) {
  auto found = std::find_if(parsed_.begin(), parsed_.end(),
                            [&](const Parsed& parsed) { return parsed.text == text; });
  if (found != parsed_.end()) return Promote(parsed_, found);
  Parsed parsed;
  parsed.text = std::string(text);
  // A selector that fails to parse is kept too, with its message and no list, so asking again
  // repeats the failure without parsing again.
  parsed.list = web::css::ParseSelectorList(text, &parsed.error);
  if (parsed_.size() == kParsedCapacity) parsed_.pop_back();
  parsed_.insert(parsed_.begin(), std::move(parsed));
  return parsed_.front();
}

ElementSnapshot SelectorQueryCache::Query(const web::dom::Node& root, std::string_view text,
                                          std::string* error) {
  const Parsed& parsed = Parse(text);
  if (!parsed.list) {
    if (error) *error = parsed.error;
    return nullptr;
  }
  // The lambda may use `parsed` by reference because Cached runs it at once and never touches
  // parsed_.
  return Cached(root, text, [&] {
    std::vector<web::dom::Element*> found;
    QueryPiercing(root, *parsed.list, found);
    return found;
  });
}

ElementSnapshot SelectorQueryCache::Cached(
    const web::dom::Node& root, std::string_view key,
    const std::function<std::vector<web::dom::Element*>()>& find) {
  const web::dom::Document& document = root.document();
  // One pair of versions covers all kept results, so a change to either drops them all. This has
  // to come before the lookup, or a result from before the change could be returned.
  if (version_ != document.version() || state_version_ != document.state_version()) {
    results_.clear();
    version_ = document.version();
    state_version_ = document.state_version();
  }
  auto found = std::find_if(results_.begin(), results_.end(), [&](const Result& result) {
    // The root is compared by identity: the same selector under two elements has two entries.
    return result.root == &root && result.text == key;
  });
  if (found != results_.end()) return Promote(results_, found).matches;
  ++tree_walks;
  // The search runs before results_ is touched, so if it throws, nothing is kept under this key
  // and no other entry is lost.
  auto matches = std::make_shared<const std::vector<web::dom::Element*>>(find());
  if (results_.size() == kResultCapacity) results_.pop_back();
  results_.insert(results_.begin(), Result{&root, std::string(key), matches});
  return matches;
}

void SelectorQueryCache::Forget(const web::dom::Node& root, std::string_view key) {
  results_.erase(std::remove_if(results_.begin(), results_.end(),
                                [&](const Result& result) {
                                  return result.root == &root && result.text == key;
                                }),
                 results_.end());
}

ComPtr<StaticElementList> StaticElementList::Create(std::shared_ptr<Page> page,
                                                    ElementSnapshot elements) {
  return ComPtr<StaticElementList>::adopt(
      new StaticElementList(std::move(page), std::move(elements)));
}

HRESULT StaticElementList::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    // All three ids give the same pointer, which also keeps the answer for IUnknown the same each
    // time, as COM identity requires.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDOMChildrenCollection) {
      *object = static_cast<IHTMLDOMChildrenCollection*>(this);
      // The caller receives a reference of its own and has to release it.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  });
}

// No member can be called by DISPID: the answer is a failure in either case, with the result set
// to empty first.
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
    // An index out of range is not an error: the call succeeds and leaves the element null.
    if (index < 0 || static_cast<size_t>(index) >= elements_->size()) return S_OK;
    *element = ElementObject(page_, *(*elements_)[static_cast<size_t>(index)]).detach();
    return S_OK;
  });
}

HRESULT QuerySelectorAllOf(const std::shared_ptr<Page>& page, const web::dom::Node& root,
                           BSTR selectors, IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] {
    if (!elements) return E_POINTER;
    *elements = nullptr;
    if (page->Disconnected()) return RPC_E_DISCONNECTED;
    ElementSnapshot matches = page->selector_queries.Query(root, Utf8FromBstr(selectors), nullptr);
    // Null means the selector did not parse; a selector that matches nothing gives an empty list
    // and S_OK.
    if (!matches) return E_SELECTOR_SYNTAX;
    *elements = StaticElementList::Create(page, std::move(matches)).detach();
    return S_OK;
  });
}

HRESULT QuerySelectorOf(const std::shared_ptr<Page>& page, const web::dom::Node& root,
                        BSTR selectors, IHTMLElement** element) {
  return ComEdge([&] {
    if (!element) return E_POINTER;
    *element = nullptr;
    if (page->Disconnected()) return RPC_E_DISCONNECTED;
    // Asks for the full result and takes its front, so it shares a cache entry with
    // querySelectorAll for the same root and text.
    ElementSnapshot matches = page->selector_queries.Query(root, Utf8FromBstr(selectors), nullptr);
    if (!matches) return E_SELECTOR_SYNTAX;
    // No match leaves the element null with S_OK.
    if (!matches->empty())
      *element = static_cast<IHTMLElement*>(HtmlElement::For(page, *matches->front()).detach());
    return S_OK;
  });
}

namespace {

// The cache keys of the other engines begin with a NUL, which no CSS selector holds.
std::string EngineKey(const char* engine, const std::string& text) {
  // The leading NUL is built by count, since a literal "\0" would read as an empty string. The
  // second one divides engine from text: "//p" for xpath becomes NUL, xpath, NUL, //p, apart from
  // the same text asked of the text engine.
  return std::string(1, '\0') + engine + '\0' + text;
}

}  // namespace

HRESULT SelectByXPathOf(const std::shared_ptr<Page>& page, BSTR expression,
                        IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] {
    if (!elements) return E_POINTER;
    *elements = nullptr;
    if (page->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string text = Utf8FromBstr(expression);
    // Parsed on each call, even when the result is kept, so a syntax error returns before the
    // cache is involved.
    std::shared_ptr<const web::xpath::Expression> parsed = web::xpath::Parse(text, nullptr);
    if (!parsed) return E_SELECTOR_SYNTAX;
    const web::dom::Document& document = *page->document;
    // Set only when the lambda runs. On a cache hit it stays false, so a failed search left in the
    // cache would come back as an empty list with S_OK; hence the Forget below.
    bool failed = false;
    ElementSnapshot matches =
        page->selector_queries.Cached(document, EngineKey("xpath", text), [&] {
          std::optional<std::vector<web::dom::Element*>> found =
              web::xpath::SelectElements(*parsed, document, nullptr);
          failed = !found;
          return found ? std::move(*found) : std::vector<web::dom::Element*>();
        });
    // An expression that gives no node-set gives none the next time either: not kept.
    if (failed) {
      page->selector_queries.Forget(document, EngineKey("xpath", text));
      return E_SELECTOR_SYNTAX;
    }
    *elements = StaticElementList::Create(page, std::move(matches)).detach();
    return S_OK;
  });
}

HRESULT SelectByTextOf(const std::shared_ptr<Page>& page, BSTR text,
                       IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] {
    if (!elements) return E_POINTER;
    *elements = nullptr;
    if (page->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string wanted = Utf8FromBstr(text);
    const web::dom::Document& document = *page->document;
    // There is no syntax to get wrong here: text found nowhere gives an empty list.
    ElementSnapshot matches = page->selector_queries.Cached(
        document, EngineKey("text", wanted), [&] { return ElementsWithText(document, wanted); });
    *elements = StaticElementList::Create(page, std::move(matches)).detach();
    return S_OK;
  });
}

}  // namespace engines::embedded

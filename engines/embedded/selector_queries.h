// querySelector and querySelectorAll of documents and elements: the selector engine of css/
// behind the selector interfaces, and the static lists they hand out.
//
// A script's loop asks for the same selector's n-th match call after call; each answer comes
// from the page's cache of query results (by root and selector text), kept while neither the
// document nor a control's state has changed (:checked and the like read that state), so the
// loop walks the tree once, not once per call. Parsed selectors are kept apart from the results:
// what a selector means does not depend on the page.
// https://dom.spec.whatwg.org/#scope-match-a-selectors-string
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "web/css/selector.h"
#include "web/dom/node.h"

namespace engines::embedded {

struct Page;

using ElementSnapshot = std::shared_ptr<const std::vector<web::dom::Element*>>;

class SelectorQueryCache {
 public:
  // The elements among root's descendants that match `text`, in tree order; null (and a message
  // in *error) when the selector does not parse.
  ElementSnapshot Query(const web::dom::Node& root, std::string_view text, std::string* error);
  // What another selector engine finds, kept the same way under `key` (which names the engine
  // and the selector's text).
  ElementSnapshot Cached(const web::dom::Node& root, std::string_view key,
                         const std::function<std::vector<web::dom::Element*>()>& find);
  // Drops what is kept under `key`.
  void Forget(const web::dom::Node& root, std::string_view key);

  static constexpr size_t kResultCapacity = 16;
  static constexpr size_t kParsedCapacity = 16;

 private:
  struct Parsed {
    std::string text;
    std::optional<web::css::SelectorList> list;
    std::string error;
  };
  struct Result {
    const web::dom::Node* root;
    std::string text;
    ElementSnapshot matches;
  };
  const Parsed& Parse(std::string_view text);

  std::vector<Parsed> parsed_;   // the most recently asked first
  std::vector<Result> results_;  // the most recently asked first
  uint64_t version_ = 0;
  uint64_t state_version_ = 0;
};

// A static list of elements (IHTMLDOMChildrenCollection) of one page.
class StaticElementList final : public ComObjectBase, public IHTMLDOMChildrenCollection {
 public:
  static ComPtr<StaticElementList> Create(std::shared_ptr<Page> page, ElementSnapshot elements);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;
  HRESULT get_length(LONG* length) override;
  HRESULT item(LONG index, IDispatch** element) override;

 private:
  StaticElementList(std::shared_ptr<Page> page, ElementSnapshot elements)
      : page_(std::move(page)), elements_(std::move(elements)) {}
  std::shared_ptr<Page> page_;
  ElementSnapshot elements_;
};

// How many times a query has walked a tree in this process (answers from the cache aside), for
// tests that keep a loop over the matches from walking the page again.
uint64_t SelectorTreeWalks();

// The two queries under `root` of the page, as the selector interfaces answer them.
HRESULT QuerySelectorAllOf(const std::shared_ptr<Page>& page, const web::dom::Node& root,
                           BSTR selectors, IHTMLDOMChildrenCollection** elements);
HRESULT QuerySelectorOf(const std::shared_ptr<Page>& page, const web::dom::Node& root,
                        BSTR selectors, IHTMLElement** element);
// The XPath and text engines over the page's document.
HRESULT SelectByXPathOf(const std::shared_ptr<Page>& page, BSTR expression,
                        IHTMLDOMChildrenCollection** elements);
HRESULT SelectByTextOf(const std::shared_ptr<Page>& page, BSTR text,
                       IHTMLDOMChildrenCollection** elements);

}  // namespace engines::embedded

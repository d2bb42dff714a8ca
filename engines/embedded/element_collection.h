// Live element collections (IHTMLElementCollection): a root, a filter and a cache of the matching
// elements in tree order, rebuilt only when the document's version has moved, so that walking a
// collection of n elements with item(i) costs O(n) in all.
// https://dom.spec.whatwg.org/#concept-collection
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/embedded/browsing_context.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::embedded {

using ElementFilter = std::function<bool(const web::dom::Element&)>;

// The elements under `root` (root excluded) that pass the filter, in tree order, cached against
// the document's version.
// When a builder is given, it makes the list in one pass (for filters that would cost a walk
// per element); the filter must then agree with it.
using ElementListBuilder = std::function<std::vector<web::dom::Element*>()>;

class LiveElementList {
 public:
  LiveElementList(const web::dom::Node* root, ElementFilter filter, ElementListBuilder builder = {})
      : root_(root), filter_(std::move(filter)), builder_(std::move(builder)) {}
  const std::vector<web::dom::Element*>& elements() const;
  const web::dom::Node* root() const { return root_; }
  const ElementFilter& filter() const { return filter_; }

 private:
  const web::dom::Node* root_;
  ElementFilter filter_;
  ElementListBuilder builder_;
  mutable std::vector<web::dom::Element*> cache_;
  mutable uint64_t cache_version_ = 0;
  mutable bool cached_ = false;
};

// The work the live lists have done in this process: how often one was built or rebuilt, and how
// many elements their filters examined. Tests read it to keep repeated look-ups from walking the
// tree again.
struct LiveListWork {
  uint64_t builds = 0;
  uint64_t filter_calls = 0;
};
const LiveListWork& LiveListWorkDone();

// The page's list under `key`, made from `root` and `filter` (and `builder`) when the page keeps
// none (CollectionCache).
std::shared_ptr<LiveElementList> SharedList(
    Page& page, const CollectionKey& key, const web::dom::Node* root,
    const std::function<ElementFilter()>& filter,
    const std::function<ElementListBuilder()>& builder = {});

class ElementCollection final : public ComObjectBase, public IHTMLElementCollection {
 public:
  static ComPtr<ElementCollection> Create(std::shared_ptr<Page> page,
                                          std::shared_ptr<const LiveElementList> list);
  // A collection of its own, kept by no page.
  static ComPtr<ElementCollection> Create(std::shared_ptr<Page> page, const web::dom::Node* root,
                                          ElementFilter filter, ElementListBuilder builder = {});

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT get_length(LONG* length) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override;

 private:
  ElementCollection(std::shared_ptr<Page> page, std::shared_ptr<const LiveElementList> list)
      : page_(std::move(page)), list_(std::move(list)) {}

  std::shared_ptr<Page> page_;
  std::shared_ptr<const LiveElementList> list_;
};

// The item rule of collections and of a form's controls: `name` a position (VT_I4, VT_INT and
// the other integer types) gives the element there; a VT_BSTR gives the one element whose id or
// name is that text, a collection when several are, nothing when none is (with an integer `index`:
// the match at that position); both omitted give the first element. S_OK and null when nothing is
// there; E_INVALIDARG for an argument of another type.
HRESULT CollectionItem(const std::shared_ptr<Page>& page, const LiveElementList& list,
                       const VARIANT& name, const VARIANT& index, IDispatch** out);

// True when the element's id, or (for an HTML element) its name attribute, is `name`.
bool HasIdOrName(const web::dom::Element& element, const std::string& name);

}  // namespace engines::embedded

// IHTMLElementCollection of a document in Chromium: a key (which elements) over the document's
// snapshots, so that it is live (each access sees the page as it is now) and cheap (the members
// are read again only when the page changed). A named item that several elements match is a
// collection of its own, with the name as a filter.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engines/chromium/document_state.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

class ElementCollection final : public ComObjectBase, public IHTMLElementCollection {
 public:
  static ComPtr<ElementCollection> Make(std::shared_ptr<DocumentState> document, CollectionKey key,
                                        std::optional<std::string> name = std::nullopt);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT get_length(LONG* length) override;
  HRESULT item(VARIANT name, VARIANT index, IDispatch** element) override;

 private:
  ElementCollection(std::shared_ptr<DocumentState> document, CollectionKey key,
                    std::optional<std::string> name);

  std::shared_ptr<DocumentState> document_;
  CollectionKey key_;
  std::optional<std::string> name_;
};

// The members of the keyed collection (those matching `name` when one is given), as positions
// into its snapshot.
struct Members {
  std::shared_ptr<Snapshot> snapshot;
  std::vector<size_t> positions;  // empty and unused when `all` is set
  bool all = true;
  size_t size() const { return all ? snapshot->handles.size() : positions.size(); }
  size_t at(size_t i) const { return all ? i : positions[i]; }
};
HRESULT CollectMembers(const std::shared_ptr<DocumentState>& document, const CollectionKey& key,
                       const std::optional<std::string>& name, Members* members);

// IHTMLElementCollection::item's rule, shared with IHTMLFormElement::item.
HRESULT ItemOf(const std::shared_ptr<DocumentState>& document, const CollectionKey& key,
               const std::optional<std::string>& filter, const VARIANT& name, const VARIANT& index,
               IDispatch** element);

// The element at a position of the members, as IDispatch (a new reference).
IDispatch* MemberElement(const std::shared_ptr<DocumentState>& document, const Members& members,
                         size_t i);

}  // namespace engines::chromium

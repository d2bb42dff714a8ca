/*
 * Answers each length or item call by collecting the key's members again, so a collection object
 * holds no list, only the document, the key and an optional name. CollectMembers gives positions
 * into a snapshot, ItemOf picks among them by number or by name, and MemberElement turns the pick
 * into an element. When a name fits several members, ItemOf hands out another ElementCollection
 * filtered by that name, whose calls take the same path.
 */
#include "engines/chromium/element_collection.h"

#include "engines/chromium/element.h"
#include "platform/com/com_edge.h"

namespace engines::chromium {
namespace {

// Each accepted type is read from its own union field and widened to 64 bits. Any other type, such
// as a string of digits or a VT_BYREF integer, gives false and leaves *number as it was.
bool IsInteger(const VARIANT& value, int64_t* number) {
  switch (value.vt) {
    case VT_I2:
      *number = value.iVal;
      return true;
    case VT_I4:
      *number = value.lVal;
      return true;
    case VT_INT:
      *number = value.intVal;
      return true;
    case VT_UINT:
      *number = value.uintVal;
      return true;
    case VT_I8:
      *number = value.llVal;
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT CollectMembers(const std::shared_ptr<DocumentState>& document, const CollectionKey& key,
                       const std::optional<std::string>& name, Members* members) {
  HRESULT status = document->Collect(key, &members->snapshot);
  if (FAILED(status)) return status;
  members->all = !name.has_value();
  members->positions.clear();
  // Without a name, size() and at() read the snapshot directly, so neither positions nor names are
  // needed.
  if (members->all) return S_OK;
  status = document->EnsureNames(members->snapshot);
  if (FAILED(status)) return status;
  const Snapshot& snapshot = *members->snapshot;
  // An element whose id and name both match is added once, and positions stay in snapshot order.
  for (size_t i = 0; i < snapshot.handles.size(); ++i)
    if (snapshot.ids[i] == name || snapshot.names[i] == name) members->positions.push_back(i);
  return S_OK;
}

IDispatch* MemberElement(const std::shared_ptr<DocumentState>& document, const Members& members,
                         size_t i) {
  const size_t position = members.at(i);
  const Snapshot& snapshot = *members.snapshot;
  Element* element =
      document->ElementFor(snapshot.handles[position], KindFromLetter(snapshot.kinds[position]));
  // The origin records the place in the snapshot, not i: with positions {2, 5}, i = 1 gives 5.
  element->SetOrigin(Origin{members.snapshot, position});
  return static_cast<IHTMLElement*>(element);
}

HRESULT ItemOf(const std::shared_ptr<DocumentState>& document, const CollectionKey& key,
               const std::optional<std::string>& filter, const VARIANT& name, const VARIANT& index,
               IDispatch** element) {
  int64_t position = 0;
  const bool by_position = IsInteger(name, &position);
  const bool name_omitted = IsOmitted(name);
  int64_t match_position = 0;
  const bool index_given = IsInteger(index, &match_position);
  // An omitted name is valid and means position 0; otherwise only an integer or a string will do.
  if (!by_position && !name_omitted && name.vt != VT_BSTR) return E_INVALIDARG;
  if (!index_given && !IsOmitted(index)) return E_INVALIDARG;

  Members members;
  if (by_position || name_omitted) {
    HRESULT status = CollectMembers(document, key, filter, &members);
    if (FAILED(status)) return status;
    if (name_omitted) position = 0;
    // Out of range is S_OK with *element untouched, so the caller must have set it to null, as
    // item() does. A valid index argument has no effect on this path.
    if (position < 0 || static_cast<size_t>(position) >= members.size()) return S_OK;
    *element = MemberElement(document, members, static_cast<size_t>(position));
    return S_OK;
  }

  // By name: the id or the name attribute, among the members of a filtered collection too.
  const std::string wanted =
      Wtf8FromUtf16(std::u16string_view(name.bstrVal, SysStringLen(name.bstrVal)));
  HRESULT status = CollectMembers(document, key, filter, &members);
  if (FAILED(status)) return status;
  // CollectMembers asks for names only when there is a filter, so an unfiltered collection still
  // needs them here.
  status = document->EnsureNames(members.snapshot);
  if (FAILED(status)) return status;
  std::vector<size_t> matches;
  const Snapshot& snapshot = *members.snapshot;
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t at = members.at(i);
    // Stores the index among the members, because MemberElement maps it through at() itself: with
    // positions {2, 5, 7} and hits at 5 and 7, matches is {1, 2}.
    if (snapshot.ids[at] == wanted || snapshot.names[at] == wanted) matches.push_back(i);
  }
  // The index counts from 0 among the matches alone, so 1 means the second element of that name.
  if (index_given) {
    if (match_position < 0 || static_cast<size_t>(match_position) >= matches.size()) return S_OK;
    *element = MemberElement(document, members, matches[static_cast<size_t>(match_position)]);
    return S_OK;
  }
  if (matches.empty()) return S_OK;
  if (matches.size() == 1) {
    *element = MemberElement(document, members, matches[0]);
    return S_OK;
  }
  *element = ElementCollection::Make(document, key, wanted).detach();
  return S_OK;
}

ComPtr<ElementCollection> ElementCollection::Make(std::shared_ptr<DocumentState> document,
                                                  CollectionKey key,
                                                  std::optional<std::string> name) {
  return ComPtr<ElementCollection>::adopt(
      new ElementCollection(std::move(document), std::move(key), std::move(name)));
}

ElementCollection::ElementCollection(std::shared_ptr<DocumentState> document, CollectionKey key,
                                     std::optional<std::string> name)
    : document_(std::move(document)), key_(std::move(key)), name_(std::move(name)) {}

HRESULT ElementCollection::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // All three ids yield the same pointer, which keeps the single IUnknown identity COM requires.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElementCollection) {
      *object = static_cast<IHTMLElementCollection*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  });
}

HRESULT ElementCollection::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                  EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    // No member can be called by DISPID; the status only tells a living document from one that is
    // gone.
    if (result) VariantInit(result);
    return document_->alive() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
  });
}

HRESULT ElementCollection::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    Members members;
    HRESULT status = CollectMembers(document_, key_, name_, &members);
    if (FAILED(status)) return status;
    *length = static_cast<LONG>(members.size());
    return S_OK;
  });
}

HRESULT ElementCollection::item(VARIANT name, VARIANT index, IDispatch** element) {
  return ComEdge([&]() -> HRESULT {
    if (!element) return E_POINTER;
    *element = nullptr;
    return ItemOf(document_, key_, name_, name, index, element);
  });
}

}  // namespace engines::chromium

// The live lists a page has handed out, kept by what defines them, so that the next call asking
// for the same collection gets the same list, its cache of elements still valid while the
// document has not changed. Each call of a script's loop asks the document for its collection
// anew; without this every call would walk the whole tree again.
//
// Browsers keep the collections of getElementsByTagName, getElementsByName, all and forms in the
// same way; the DOM standard lets a call with the same argument return the collection an earlier
// call returned (https://dom.spec.whatwg.org/#dom-document-getelementsbytagname).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web/dom/node.h"

namespace engines::embedded {

class LiveElementList;

// What defines a list: its root, the kind of look-up and the text it was asked with (a tag name as
// given, a name; empty for the kinds that take none). A new kind of keyed look-up (a selector)
// adds its own kind here.
enum class CollectionKind { kAll, kForms, kTagName, kName, kFormControls, kOptions };

struct CollectionKey {
  const web::dom::Node* root;
  CollectionKind kind;
  std::string text;
  bool operator==(const CollectionKey&) const = default;
};

class CollectionCache {
 public:
  // The list kept under `key`, or the one `make` gives, kept from now on. The cache holds the most
  // recently asked lists only, and drops them all once the document's version moves: their
  // elements would be walked again anyway, and a root they name may be gone from the tree.
  std::shared_ptr<LiveElementList> Find(
      const web::dom::Document& document, const CollectionKey& key,
      const std::function<std::shared_ptr<LiveElementList>()>& make);

  static constexpr size_t kCapacity = 16;

 private:
  struct Entry {
    CollectionKey key;
    std::shared_ptr<LiveElementList> list;
  };
  std::vector<Entry> entries_;  // the most recently asked first
  uint64_t version_ = 0;
};

}  // namespace engines::embedded

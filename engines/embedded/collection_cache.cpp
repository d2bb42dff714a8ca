/*
 * Hands out live element lists by key, most recently used first: a changed document version
 * empties the cache, and a full one drops its last entry before a new one goes in.
 */
#include "engines/embedded/collection_cache.h"

#include <algorithm>

namespace engines::embedded {

std::shared_ptr<LiveElementList> CollectionCache::Find(
    const web::dom::Document& document, const CollectionKey& key,
    const std::function<std::shared_ptr<LiveElementList>()>& make) {
  if (version_ != document.version()) {
    entries_.clear();
    version_ = document.version();
  }
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return entry.key == key; });
  if (found != entries_.end()) {
    // Moves the hit to the front and keeps the order of the entries it passes.
    std::rotate(entries_.begin(), found, found + 1);
    return entries_.front().list;
  }
  std::shared_ptr<LiveElementList> list = make();
  if (entries_.size() == kCapacity) entries_.pop_back();
  entries_.insert(entries_.begin(), Entry{key, list});
  return list;
}

}  // namespace engines::embedded

// The live-object table, the call counter and fault injection.
//
// The host calls its plug-ins on its one thread, one call at a time, and a plug-in calls the
// library from inside those calls: so the table takes no lock and the counter no locked
// increment. Each FM_* call checks several pointers, and a script's loop makes tens of calls per
// plug-in function: locked operations were a sixth of the time of a cheap function.
#include <cstdint>
#include <vector>

#include "host/library/host_call.h"

namespace fmx_host::internal {
namespace {

// The live objects and their types: open addressing with linear probing, so that tracking an
// object allocates nothing (a script's loop makes and drops several texts per plug-in call). A
// removal moves the entries after it back, so the table holds no tombstones and a look-up ends at
// the first empty slot.
class ObjectSet {
 public:
  void Insert(const void* object, ObjectType type) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(object);
    while (slots_[i].object != nullptr && slots_[i].object != object) i = Next(i);
    if (slots_[i].object == nullptr) ++size_;
    slots_[i] = {object, type};
  }

  // False when the object was not there.
  bool Erase(const void* object) {
    if (slots_.empty()) return false;
    size_t hole = Slot(object);
    if (slots_[hole].object == nullptr) return false;
    for (size_t j = Next(hole); slots_[j].object != nullptr; j = Next(j)) {
      // An entry may fill the hole unless its home lies after the hole, up to where it sits.
      const size_t home = Home(slots_[j].object);
      if (((j - home) & Mask()) < ((j - hole) & Mask())) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole] = {};
    --size_;
    return true;
  }

  const ObjectType* Find(const void* object) const {
    if (slots_.empty()) return nullptr;
    const Entry& entry = slots_[Slot(object)];
    return entry.object != nullptr ? &entry.type : nullptr;
  }

 private:
  struct Entry {
    const void* object = nullptr;
    ObjectType type = ObjectType::kText;
  };

  size_t Mask() const { return slots_.size() - 1; }
  size_t Next(size_t i) const { return (i + 1) & Mask(); }
  size_t Home(const void* object) const {
    // Fibonacci hashing: objects sit at multiples of their alignment, the product's high bits
    // spread them.
    const uint64_t product = reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(product >> (64 - bits_));
  }
  // The object's slot, or the empty slot where its search ends.
  size_t Slot(const void* object) const {
    size_t i = Home(object);
    while (slots_[i].object != nullptr && slots_[i].object != object) i = Next(i);
    return i;
  }
  void Grow() {
    std::vector<Entry> old = std::move(slots_);
    bits_ = old.empty() ? 8 : bits_ + 1;
    slots_.assign(size_t{1} << bits_, Entry{});
    size_ = 0;
    for (const Entry& entry : old)
      if (entry.object != nullptr) Insert(entry.object, entry.type);
  }

  std::vector<Entry> slots_;  // a power of two of them, at most half full
  int bits_ = 0;
  size_t size_ = 0;
};

struct ObjectTable {
  ObjectSet objects;
  int64_t counted = 0;
};

// Never destroyed: objects of static duration may still leave it during exit.
ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable;
  return *table;
}

// Locales and expression environments belong to the host's context, not to a handler's
// bookkeeping, so they stay out of LiveHostObjects.
bool IsCounted(ObjectType type) {
  return type != ObjectType::kLocale && type != ObjectType::kExprEnv;
}

#ifdef LARKSPUR_HOST_FAULT_INJECTION
uint64_t call_count = 0;
uint64_t fault_at = 0;  // the call number that fails; 0 = none
int32_t fault_code = FMX_ERROR_GENERAL;
#endif

}  // namespace

void Track(const void* object, ObjectType type) {
  ObjectTable& table = Table();
  table.objects.Insert(object, type);
  if (IsCounted(type)) ++table.counted;
}

void Untrack(const void* object, ObjectType type) {
  ObjectTable& table = Table();
  if (table.objects.Erase(object) && IsCounted(type)) --table.counted;
}

bool IsLive(const void* object, ObjectType type) {
  ObjectTable& table = Table();
  const ObjectType* found = table.objects.Find(object);
  return found != nullptr && *found == type;
}

int64_t CountedObjects() {
  ObjectTable& table = Table();
  return table.counted;
}

#ifdef LARKSPUR_HOST_FAULT_INJECTION
bool CountCallAndCheckFault(int32_t& code) {
  const uint64_t number = ++call_count;
  if (fault_at == 0 || number != fault_at) return false;
  fault_at = 0;
  code = fault_code;
  return true;
}
#endif

const FMX_Locale* DefaultLocale() {
  static const FMX_Locale* locale = new FMX_Locale;
  return locale;
}

bool IsPlainDecimal(std::u16string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == u'-') ++i;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

}  // namespace fmx_host::internal

namespace fmx_host {

FMX_API int64_t LiveHostObjects() { return internal::CountedObjects(); }

#ifdef LARKSPUR_HOST_FAULT_INJECTION
FMX_API void InjectFault(uint64_t nth_call, int32_t code) {
  internal::fault_code =
      code == FMX_ERROR_OUT_OF_MEMORY ? FMX_ERROR_OUT_OF_MEMORY : FMX_ERROR_GENERAL;
  internal::fault_at = nth_call == 0 ? 0 : internal::call_count + nth_call;
}

FMX_API uint64_t HostCallCount() { return internal::call_count; }
#endif

}  // namespace fmx_host

// The live-object table, the call counter and fault injection.
//
// The host calls its plug-ins on its one thread, one call at a time, and a plug-in calls the
// library from inside those calls: so the table takes no lock and the counter no locked
// increment. Each FM_* call checks several pointers, and a script's loop makes tens of calls per
// plug-in function: locked operations were a sixth of the time of a cheap function.
#include <atomic>
#include <unordered_map>

#include "host_call.h"

namespace fmx_host::internal {
namespace {

struct ObjectTable {
  std::unordered_map<const void*, ObjectType> objects;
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

// Atomic only so that a stray reader on another thread reads a whole value.
std::atomic<uint64_t> call_count{0};
std::atomic<uint64_t> fault_at{0};  // the call number that fails; 0 = none
std::atomic<int32_t> fault_code{FMX_ERROR_GENERAL};

}  // namespace

void Track(const void* object, ObjectType type) {
  ObjectTable& table = Table();
  table.objects[object] = type;
  if (IsCounted(type)) ++table.counted;
}

void Untrack(const void* object, ObjectType type) {
  ObjectTable& table = Table();
  if (table.objects.erase(object) > 0 && IsCounted(type)) --table.counted;
}

bool IsLive(const void* object, ObjectType type) {
  ObjectTable& table = Table();
  auto it = table.objects.find(object);
  return it != table.objects.end() && it->second == type;
}

int64_t CountedObjects() {
  ObjectTable& table = Table();
  return table.counted;
}

bool CountCallAndCheckFault(int32_t& code) {
  const uint64_t number = call_count.load(std::memory_order_relaxed) + 1;
  call_count.store(number, std::memory_order_relaxed);
  const uint64_t target = fault_at.load(std::memory_order_relaxed);
  if (target == 0 || number != target) return false;
  fault_at.store(0);
  code = fault_code.load();
  return true;
}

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

FMX_API void InjectFault(uint64_t nth_call, int32_t code) {
  internal::fault_code.store(code == FMX_ERROR_OUT_OF_MEMORY ? FMX_ERROR_OUT_OF_MEMORY
                                                             : FMX_ERROR_GENERAL);
  internal::fault_at.store(nth_call == 0 ? 0 : internal::call_count.load() + nth_call);
}

FMX_API uint64_t HostCallCount() { return internal::call_count.load(); }

}  // namespace fmx_host

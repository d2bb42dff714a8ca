/*
 * Keeps the functions that plug-ins register in one process-wide list, in order of first
 * registration. An entry is identified by plug-in id and function id together, and no two live
 * entries share a name, ignoring ASCII case. Unregistering erases an entry or, with the keep
 * switch on, marks it so that its name can still be found. The list takes no lock, and the
 * look-ups hand out copies, so later changes to the registry do not reach what a caller holds.
 */
#include "host/library/function_registry.h"

#include <algorithm>
#include <list>

namespace fmx_host {
namespace {

struct Registry {
  std::list<RegisteredFunction> functions;
  bool keep_unregistered = false;
};

// Allocated once and not destroyed, so a function can still be unregistered while static objects
// are being torn down at exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Folds A to Z alone; other letters, accented ones included, must match exactly.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

bool SameId(const RegisteredFunction& f, const std::string& plugin_id, int16_t function_id) {
  return f.plugin_id == plugin_id && f.function_id == function_id;
}

// The entry of an id, a live one before one kept unregistered.
std::list<RegisteredFunction>::iterator EntryOf(Registry& registry, const std::string& plugin_id,
                                                int16_t function_id) {
  auto& functions = registry.functions;
  auto live = std::find_if(functions.begin(), functions.end(), [&](const RegisteredFunction& f) {
    return !f.unregistered && SameId(f, plugin_id, function_id);
  });
  if (live != functions.end()) return live;
  return std::find_if(functions.begin(), functions.end(), [&](const RegisteredFunction& f) {
    return SameId(f, plugin_id, function_id);
  });
}

}  // namespace

namespace internal {

// The checks come before any change, so a refusal leaves the registry as it was. A maximum of -1
// stands for no upper limit; otherwise 2 to 1 is refused and 2 to 2 accepted.
int16_t RegisterFunction(RegisteredFunction function) {
  bool counts_ok =
      function.min_arguments >= 0 &&
      (function.max_arguments == -1 || function.max_arguments >= function.min_arguments);
  if (function.name.empty() || function.handler == nullptr || !counts_ok)
    return FMX_REGISTRATION_REFUSED;
  Registry& registry = TheRegistry();
  auto same = EntryOf(registry, function.plugin_id, function.function_id);
  // Entries of the same id are skipped so that a function can be registered again under its own
  // name. Entries kept after unregistering do not hold their name against a new function.
  bool name_taken = std::any_of(
      registry.functions.begin(), registry.functions.end(), [&](const RegisteredFunction& f) {
        return !f.unregistered && !SameId(f, function.plugin_id, function.function_id) &&
               SameName(f.name, function.name);
      });
  if (name_taken) return FMX_REGISTRATION_REFUSED;
  // Replacing a kept entry with this one makes the id live again.
  function.unregistered = false;
  if (same != registry.functions.end()) {
    *same = std::move(function);  // a new registration of the id replaces the old in place
  } else {
    registry.functions.push_back(std::move(function));
  }
  return FMX_REGISTRATION_OK;
}

int16_t UnregisterFunction(const std::string& plugin_id, int16_t function_id) {
  Registry& registry = TheRegistry();
  auto entry = EntryOf(registry, plugin_id, function_id);
  if (entry == registry.functions.end()) return FMX_REGISTRATION_NOT_FOUND;
  if (!registry.keep_unregistered) {
    // The entry may have been kept while the switch was on. It is erased now all the same, but the
    // caller hears "not found", since the function was already unregistered.
    bool was_live = !entry->unregistered;
    registry.functions.erase(entry);
    return was_live ? FMX_REGISTRATION_OK : FMX_REGISTRATION_NOT_FOUND;
  }
  if (entry->unregistered) return FMX_REGISTRATION_NOT_FOUND;
  entry->unregistered = true;
  return FMX_REGISTRATION_OK;
}

}  // namespace internal

FMX_API std::vector<RegisteredFunction> RegisteredFunctions() {
  Registry& registry = TheRegistry();
  return {registry.functions.begin(), registry.functions.end()};
}

// With KeepUnregistered on, a function kept unregistered still answers its name when no
// registered one does: that is what keeping it is for.
FMX_API std::optional<RegisteredFunction> FindFunction(std::u16string_view name) {
  Registry& registry = TheRegistry();
  const RegisteredFunction* kept = nullptr;
  for (const RegisteredFunction& f : registry.functions) {
    if (!SameName(f.name, name)) continue;
    if (!f.unregistered) return f;
    // The search goes on after a kept match, because a live function of the same name may follow
    // and wins. Among kept ones the first in the list answers.
    if (kept == nullptr && registry.keep_unregistered) kept = &f;
  }
  if (kept == nullptr) return std::nullopt;
  return *kept;
}

// Drops the entry whether live or kept, and regardless of the keep switch.
FMX_API void ForgetFunction(std::string_view plugin_id, int16_t function_id) {
  Registry& registry = TheRegistry();
  registry.functions.remove_if([&](const RegisteredFunction& f) {
    return f.plugin_id == plugin_id && f.function_id == function_id;
  });
}

// Turning this off does not erase entries already kept: they stay in RegisteredFunctions, but
// FindFunction no longer answers with them.
FMX_API void KeepUnregistered(bool keep) {
  Registry& registry = TheRegistry();
  registry.keep_unregistered = keep;
}

// Empties the list but leaves the keep switch as it is.
FMX_API void ForgetRegisteredFunctions() {
  Registry& registry = TheRegistry();
  registry.functions.clear();
}

}  // namespace fmx_host

// The class registry behind CLSIDFromProgID and CoCreateInstance. It is filled with the default
// classes at first use.
#include <map>
#include <string>
#include <vector>

#include "platform/com/com_edge.h"
#include "platform/com/com_runtime.h"

namespace {

// Entries sit by value in a vector, so a pointer to one is good only until a class is added or
// removed.
struct ClassEntry {
  CLSID clsid;
  std::u16string prog_id;
  ClassFactory factory;
};

struct Registry {
  std::vector<ClassEntry> classes;
  void (*register_default_classes)() = nullptr;
  bool engine_registered = false;
  bool registering_engine = false;  // the engine's classes never replace a test's own
};

// The function-local static is built on first call, so registration works even from another file's
// static initialiser.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Registers the default classes the first time anything asks for a class.
Registry& ReadyRegistry() {
  Registry& registry = TheRegistry();
  // While the callback runs, a lookup it makes gets the registry as filled so far instead of
  // starting the callback again. Without a callback nothing is marked done, so one set later still
  // takes effect.
  if (!registry.engine_registered && !registry.registering_engine &&
      registry.register_default_classes) {
    // A registration that runs out of memory is tried again at the next use.
    struct EndOfRegistration {
      Registry& registry;
      // Runs on a normal return and on an exception alike. After an exception engine_registered is
      // still false, and the retry skips the classes already added.
      ~EndOfRegistration() { registry.registering_engine = false; }
    } end{registry};
    registry.registering_engine = true;
    registry.register_default_classes();
    registry.engine_registered = true;
  }
  return registry;
}

ClassEntry* Find(Registry& registry, REFCLSID clsid) {
  for (ClassEntry& entry : registry.classes)
    if (entry.clsid == clsid) return &entry;
  return nullptr;
}

}  // namespace

namespace com_registry {

void SetDefaultClasses(void (*register_default_classes)()) {
  TheRegistry().register_default_classes = register_default_classes;
}

// Does not load the defaults. A test that registers a CLSID before first use keeps its factory,
// because the later default registration finds the entry and returns; outside that phase a second
// registration replaces the first.
void Register(REFCLSID clsid, const char16_t* prog_id, ClassFactory factory) {
  Registry& registry = TheRegistry();
  std::u16string name = prog_id ? prog_id : u"";
  if (ClassEntry* entry = Find(registry, clsid)) {
    if (registry.registering_engine) return;
    entry->prog_id = name;
    entry->factory = std::move(factory);
    return;
  }
  registry.classes.push_back({clsid, name, std::move(factory)});
}

// Either out-pointer may be null; neither is written when the class is unknown.
bool Lookup(REFCLSID clsid, std::u16string* prog_id, ClassFactory* factory) {
  ClassEntry* entry = Find(ReadyRegistry(), clsid);
  if (!entry) return false;
  if (prog_id) *prog_id = entry->prog_id;
  if (factory) *factory = entry->factory;
  return true;
}

// A default class removed after loading stays away until Reset; removed before loading, it is
// still added at first use.
void Unregister(REFCLSID clsid) {
  auto& classes = TheRegistry().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (it->clsid == clsid) {
      classes.erase(it);
      return;
    }
  }
}

// The callback is kept, so the next lookup loads the defaults again.
void Reset() {
  Registry& registry = TheRegistry();
  registry.classes.clear();
  registry.engine_registered = false;
}

}  // namespace com_registry

HRESULT CLSIDFromProgID(const OLECHAR* prog_id, CLSID* clsid) {
  return ComEdge([&]() -> HRESULT {
    if (!prog_id || !clsid) return E_INVALIDARG;
    Registry& registry = ReadyRegistry();
    std::u16string wanted(prog_id);
    for (const ClassEntry& entry : registry.classes) {
      // Classes without a name are skipped, so an empty ProgID matches nothing. If two share a
      // name, the earlier entry wins.
      if (!entry.prog_id.empty() && entry.prog_id == wanted) {
        *clsid = entry.clsid;
        return S_OK;
      }
    }
    *clsid = IID_NULL;
    return CO_E_CLASSSTRING;
  });
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Registry& registry = ReadyRegistry();
    ClassEntry* entry = Find(registry, clsid);
    if (!entry || !entry->factory) return REGDB_E_CLASSNOTREG;
    // Copy the factory: a factory may register classes itself.
    ClassFactory factory = entry->factory;
    IUnknown* created = nullptr;
    HRESULT hr = factory(&created);
    if (FAILED(hr)) return hr;
    if (!created) return E_UNEXPECTED;
    hr = created->QueryInterface(iid, object);
    // Drops the factory's reference. The caller holds the one from QueryInterface; if that failed,
    // this releases the new object.
    created->Release();
    return hr;
  });
}

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

// The lookup of registered module resources, LoadStringW and CurrentModuleHandle.
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "platform/system/resources.h"

namespace {

// The resources are not owned or copied: they must stay alive for as long as lookups can happen.
struct Registration {
  HINSTANCE instance;
  const ModuleResources* resources;
};

// Built on first use, so registering from another file's static initializer works whatever order
// those initializers run in.
std::vector<Registration>& Registrations() {
  static std::vector<Registration> registrations;
  return registrations;
}

// The base address of the loaded program or library containing `address` serves as its handle.
// Null when the address lies in none of them.
HINSTANCE ModuleOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

}  // namespace

bool RegisterModuleResources(const ModuleResources* resources) {
  if (resources == nullptr) return false;
  // The owner is found from where the resources themselves lie, so they must be static data of the
  // module, not heap or stack objects.
  const HINSTANCE instance = ModuleOf(resources);
  auto& all = Registrations();
  auto it = std::find_if(all.begin(), all.end(),
                         [&](const Registration& r) { return r.instance == instance; });
  // A module has one entry; registering again replaces the earlier resources.
  if (it != all.end()) {
    it->resources = resources;
  } else {
    all.push_back({instance, resources});
  }
  return true;
}

const ModuleResources* FindModuleResources(HINSTANCE instance) {
  // A registration whose module was not found is stored under null, and this keeps a null handle
  // from matching it.
  if (instance == nullptr) return nullptr;
  for (const auto& r : Registrations()) {
    if (r.instance == instance) return r.resources;
  }
  return nullptr;
}

const StringResource* FindStringResource(const ModuleResources* resources, UINT id) {
  if (resources == nullptr) return nullptr;
  for (size_t i = 0; i < resources->string_count; ++i) {
    if (resources->strings[i].id == id) return &resources->strings[i];
  }
  return nullptr;
}

const DialogTemplate* FindDialogTemplate(const ModuleResources* resources, UINT id) {
  if (resources == nullptr) return nullptr;
  for (size_t i = 0; i < resources->dialog_count; ++i) {
    if (resources->dialogs[i].id == id) return &resources->dialogs[i];
  }
  return nullptr;
}

HINSTANCE CurrentModuleHandle() {
  // The platform layer is linked into the module it serves, so its own code tells the module.
  return ModuleOf(reinterpret_cast<const void*>(&CurrentModuleHandle));
}

int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int buffer_size) {
  if (buffer == nullptr || buffer_size <= 0) return 0;
  // Emptied before the lookup, so a failed one still leaves a terminated string.
  buffer[0] = 0;
  const StringResource* entry = FindStringResource(FindModuleResources(instance), id);
  if (entry == nullptr || entry->text == nullptr) return 0;
  int copied = 0;
  // One unit is kept for the terminator: with room for 3, "seven" becomes "se" and 2 is returned.
  while (copied < buffer_size - 1 && entry->text[copied] != 0) {
    buffer[copied] = entry->text[copied];
    ++copied;
  }
  buffer[copied] = 0;
  return copied;
}

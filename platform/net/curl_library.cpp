#include "platform/net/curl_library.h"

#include <dlfcn.h>

namespace net {
namespace {

struct Loaded {
  CurlApi api{};
  bool ok = false;
  std::string error;
};

// Finds `name` in `library` into `*slot`; false (with the reason) when it is missing.
template <class Function>
bool Find(void* library, const char* name, Function* slot, std::string& error) {
  *slot = reinterpret_cast<Function>(dlsym(library, name));
  if (*slot == nullptr) error = std::string("libcurl has no ") + name;
  return *slot != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // The library this tree is built against, then the other builds of the same interface.
  void* library = nullptr;
  for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}) {
    library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
  }
  if (library == nullptr) {
    const char* reason = dlerror();
    loaded.error = std::string("libcurl could not be loaded: ") + (reason ? reason : "not found");
    return loaded;
  }
  CurlApi& api = loaded.api;
  CURLcode (*global_init)(long) = nullptr;
  loaded.ok = Find(library, "curl_global_init", &global_init, loaded.error) &&
              Find(library, "curl_easy_init", &api.easy_init, loaded.error) &&
              Find(library, "curl_easy_cleanup", &api.easy_cleanup, loaded.error) &&
              Find(library, "curl_easy_setopt", &api.easy_setopt, loaded.error) &&
              Find(library, "curl_easy_perform", &api.easy_perform, loaded.error) &&
              Find(library, "curl_easy_getinfo", &api.easy_getinfo, loaded.error) &&
              Find(library, "curl_easy_strerror", &api.easy_strerror, loaded.error) &&
              Find(library, "curl_easy_header", &api.easy_header, loaded.error) &&
              Find(library, "curl_slist_append", &api.slist_append, loaded.error) &&
              Find(library, "curl_slist_free_all", &api.slist_free_all, loaded.error);
  if (loaded.ok && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    loaded.ok = false;
    loaded.error = "libcurl could not start";
  }
  // The library stays loaded for the life of the process: libcurl does not support being
  // unloaded and loaded again.
  return loaded;
}

}  // namespace

const CurlApi* Curl(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    if (error != nullptr) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace net

#include "platform/system/secret_values.h"

#include <dlfcn.h>

#include <cstddef>

namespace secret_values {
namespace {

// The host library's receiver, looked up in the process rather than linked, so that the
// platform layer needs no host library (its own tests run without one).
using Receiver = void (*)(const char16_t* units, size_t length);

Receiver FindReceiver() {
  return reinterpret_cast<Receiver>(dlsym(RTLD_DEFAULT, "LarkspurHost_NoteSecret"));
}

}  // namespace

void Note(std::u16string_view value) {
  if (value.empty()) return;
  static const Receiver receiver = FindReceiver();
  if (receiver != nullptr) receiver(value.data(), value.size());
}

}  // namespace secret_values

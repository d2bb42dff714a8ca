// The texts a trace must not show, reported by the plug-in's browser engine.
#include <algorithm>

#include "host/library/host_side.h"

namespace fmx_host {
namespace {

std::vector<std::u16string>& Texts() {
  static std::vector<std::u16string> texts;
  return texts;
}

}  // namespace

std::vector<std::u16string> SecretTexts() { return Texts(); }

void ForgetSecretTexts() { Texts().clear(); }

}  // namespace fmx_host

extern "C" void LarkspurHost_NoteSecret(const char16_t* units, size_t length) {
  if (units == nullptr || length == 0) return;
  std::u16string text(units, length);
  auto& texts = fmx_host::Texts();
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
}

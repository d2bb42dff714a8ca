#include "web/encoding/encoding_guess.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

#include "web/encoding/encoding.h"

namespace web::encoding {
namespace {

// uchardet's C interface (uchardet.h of libuchardet-dev, which only the runtime needs here).
struct UchardetHandle;
struct Uchardet {
  UchardetHandle* (*create)() = nullptr;
  void (*destroy)(UchardetHandle*) = nullptr;
  int (*handle_data)(UchardetHandle*, const char*, size_t) = nullptr;
  void (*data_end)(UchardetHandle*) = nullptr;
  const char* (*charset)(UchardetHandle*) = nullptr;
};

const Uchardet* LoadUchardet() {
  static Uchardet api;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void* library = dlopen("libuchardet.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    api.create = reinterpret_cast<UchardetHandle* (*)()>(dlsym(library, "uchardet_new"));
    api.destroy = reinterpret_cast<void (*)(UchardetHandle*)>(dlsym(library, "uchardet_delete"));
    api.handle_data = reinterpret_cast<int (*)(UchardetHandle*, const char*, size_t)>(
        dlsym(library, "uchardet_handle_data"));
    api.data_end = reinterpret_cast<void (*)(UchardetHandle*)>(dlsym(library, "uchardet_data_end"));
    api.charset =
        reinterpret_cast<const char* (*)(UchardetHandle*)>(dlsym(library, "uchardet_get_charset"));
    loaded = api.create && api.destroy && api.handle_data && api.data_end && api.charset;
  });
  return loaded ? &api : nullptr;
}

// Enough of a page for the detector's statistics; the rest changes nothing but the time.
constexpr size_t kBytesLooked = 64 * 1024;
constexpr size_t kFewestBytesBeyondAscii = 8;

}  // namespace

std::optional<std::string> GuessLegacyEncoding(std::string_view bytes) {
  bytes = bytes.substr(0, kBytesLooked);
  // A few letters beyond ASCII are too little to tell one script from another (a café in a
  // Western page): the default keeps them, as browsers' detectors do when unsure.
  size_t beyond_ascii = 0;
  for (unsigned char byte : bytes) beyond_ascii += byte >= 0x80;
  if (beyond_ascii < kFewestBytesBeyondAscii) return std::nullopt;
  const Uchardet* uchardet = LoadUchardet();
  if (uchardet == nullptr) return std::nullopt;
  UchardetHandle* detector = uchardet->create();
  if (detector == nullptr) return std::nullopt;
  std::string name;
  if (uchardet->handle_data(detector, bytes.data(), bytes.size()) == 0) {
    uchardet->data_end(detector);
    const char* charset = uchardet->charset(detector);
    if (charset != nullptr) name = charset;
  }
  uchardet->destroy(detector);
  // uchardet's names that are no label of the Encoding Standard.
  if (name == "UHC" || name == "CP949") name = "EUC-KR";
  if (name == "MAC-CYRILLIC") name = "x-mac-cyrillic";
  std::optional<std::string> canonical = CanonicalEncoding(name);
  // uchardet names Chinese text GB18030; browsers guess GBK (the same bytes for it).
  if (canonical == "gb18030") canonical = "GBK";
  if (canonical == "replacement") return std::nullopt;  // ISO-2022-KR/CN, HZ: never decoded
  // An ISO-8859 guess for bytes in 0x80..0x9F (C1 controls there, which no text holds) is the
  // Windows code page of the same script, which has letters there.
  static constexpr std::pair<std::string_view, std::string_view> kWindowsOf[] = {
      {"ISO-8859-2", "windows-1250"}, {"ISO-8859-5", "windows-1251"},
      {"ISO-8859-6", "windows-1256"}, {"ISO-8859-7", "windows-1253"},
      {"ISO-8859-8", "windows-1255"}, {"ISO-8859-13", "windows-1257"},
      {"ISO-8859-4", "windows-1257"}};
  for (const auto& [iso, windows] : kWindowsOf) {
    if (*canonical != iso) continue;
    for (unsigned char byte : bytes)
      if (byte >= 0x80 && byte <= 0x9F) return std::string(windows);
  }
  // Unsure (""), or what the default reads anyway: windows-1252 stays.
  if (!canonical || *canonical == "windows-1252" || *canonical == "ISO-8859-15" ||
      *canonical == "UTF-8" || canonical->starts_with("UTF-16"))
    return std::nullopt;
  return canonical;
}

}  // namespace web::encoding

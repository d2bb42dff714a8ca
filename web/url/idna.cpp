/*
 * Converts a domain to ASCII through the ICU library, which is opened on the first conversion.
 * LoadIcu resolves the functions and creates the converter under a once flag, so threads that
 * arrive together wait for a single load, and a load that failed is not tried again. Uts46ToAscii
 * calls through the record this leaves and sorts the result into the outcomes, writing the
 * caller's string on success only.
 */
#include "web/url/idna.h"

#include <dlfcn.h>
#include <unicode/uidna.h>
#include <unicode/uvernum.h>

#include <mutex>

namespace web::url {
namespace {

// ICU's exported names carry its major version ("uidna_openUTS46_72"); the headers' macros
// give them.
#define LARKSPUR_NAME_OF(x) LARKSPUR_NAME_OF_EXPANDED(x)
// The # operator takes its argument unexpanded, so the outer macro is needed to replace
// uidna_openUTS46 by its versioned name first.
#define LARKSPUR_NAME_OF_EXPANDED(x) #x

struct IcuIdna {
  decltype(&uidna_nameToASCII_UTF8) to_ascii = nullptr;
  UIDNA* converter = nullptr;  // kept for the life of the process (it is immutable)
};

const IcuIdna* LoadIcu() {
  static IcuIdna icu;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* library_name = "libicuuc.so." LARKSPUR_NAME_OF(U_ICU_VERSION_MAJOR_NUM);
    void* library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;  // ParseHost falls back to its approximation
    auto open = reinterpret_cast<decltype(&uidna_openUTS46)>(
        dlsym(library, LARKSPUR_NAME_OF(uidna_openUTS46)));
    auto to_ascii = reinterpret_cast<decltype(&uidna_nameToASCII_UTF8)>(
        dlsym(library, LARKSPUR_NAME_OF(uidna_nameToASCII_UTF8)));
    // The record is filled after the last check, so a null converter stands for every kind of
    // failure.
    if (open == nullptr || to_ascii == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* converter = open(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
    if (U_FAILURE(status) || converter == nullptr) return;
    icu.to_ascii = to_ascii;
    icu.converter = converter;
  });
  return icu.converter != nullptr ? &icu : nullptr;
}

// The errors the URL standard's options leave out: CheckHyphens and VerifyDnsLength are false.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

IdnaOutcome Uts46ToAscii(std::string_view domain, std::string* ascii) {
  const IcuIdna* icu = LoadIcu();
  if (icu == nullptr) return IdnaOutcome::kUnavailable;
  // The bound keeps the sizes within int32_t: at the limit of 1,048,576 bytes the buffer takes
  // 4,194,368.
  if (domain.size() > 1u << 20) return IdnaOutcome::kInvalid;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length =
        icu->to_ascii(icu->converter, domain.data(), static_cast<int32_t>(domain.size()),
                      out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // ICU reports the length it needs, so the second attempt has room for that and a terminator.
      out.assign(static_cast<size_t>(length) + 1, '\0');
      continue;
    }
    // ICU can report success in status for a domain that breaks the rules, so info.errors is
    // checked as well.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return IdnaOutcome::kInvalid;
    out.resize(static_cast<size_t>(length));
    *ascii = std::move(out);
    return IdnaOutcome::kOk;
  }
  return IdnaOutcome::kInvalid;
}

}  // namespace web::url

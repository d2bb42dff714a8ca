// UTS #46 ToASCII (https://www.unicode.org/reports/tr46/) with the options of the URL standard's
// domain to ASCII (https://url.spec.whatwg.org/#concept-domain-to-ascii): nontransitional,
// CheckBidi and CheckJoiners on, CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off. The
// work is ICU's (the implementation browsers use), loaded the first time a host needs it, so that
// a process that only meets ASCII host names never loads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web::url {

enum class IdnaOutcome {
  kOk,
  kInvalid,      // UTS #46 refuses the domain: the host is a failure
  kUnavailable,  // ICU could not be loaded
};

// The domain (UTF-8) as ASCII in `*ascii`.
IdnaOutcome Uts46ToAscii(std::string_view domain, std::string* ascii);

}  // namespace web::url

// Percent-encoding sets of https://url.spec.whatwg.org/#percent-encoded-bytes, applied to bytes.
#pragma once

#include <string>

namespace web::url {

enum class EncodeSet {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kFormUrlencoded,
};

bool InEncodeSet(unsigned char byte, EncodeSet set);

// Appends the byte, as "%XX" (upper-case hex) when it is in the set.
void PercentEncodeByte(unsigned char byte, EncodeSet set, std::string& out);

}  // namespace web::url

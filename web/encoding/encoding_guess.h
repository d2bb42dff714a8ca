// The encoding of a page that declares none and is not UTF-8, guessed from its bytes as browsers
// guess it: uchardet (the detector Firefox's came from), loaded with dlopen the first time such
// a page is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web::encoding {

// The canonical name of the encoding the bytes show, or nullopt when the detector is unsure,
// names a Latin-script Western encoding (the default, windows-1252, reads those) or is not
// there.
std::optional<std::string> GuessLegacyEncoding(std::string_view bytes);

}  // namespace web::encoding

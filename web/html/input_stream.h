// Preprocessing the input stream
// (https://html.spec.whatwg.org/multipage/parsing.html#preprocessing-the-input-stream): what the
// tokenizer reads is valid UTF-8 with every CR LF pair and lone CR turned into LF.
#pragma once

#include <string>
#include <string_view>

#include "web/html/tokenizer.h"

namespace web::html {

enum class Surrogates : bool {
  kReplace,  // bytes that are not UTF-8 (encoded surrogates among them) become U+FFFD
  kKeep,     // surrogates encoded as three bytes (as UTF-16 test data holds them) pass through
};

// Returns `input` itself when nothing needs changing, else a copy made in `storage`. With
// `errors`, adds the input stream's parse errors (surrogates, noncharacters, controls).
std::string_view PreprocessInput(std::string_view input, std::string& storage, ParseErrors* errors,
                                 Surrogates surrogates = Surrogates::kReplace);

}  // namespace web::html

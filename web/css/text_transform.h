// text-transform (https://www.w3.org/TR/css-text-4/#text-transform-property) as browsers apply
// it: Unicode's full case mappings for uppercase and lowercase (ß → SS, final sigma), the simple
// titlecase for capitalize, the Turkish and Azeri dotted i by the content language, and
// math-auto's italic for a single letter. Covers Latin, Greek, Cyrillic and Armenian letters
// and the Latin ligatures; other scripts pass unchanged. full-width and full-size-kana are
// parsed but, as in Chromium, change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace web::css {

// The text transformed. `previous` is the code point before it (capitalize starts words after
// a character that is no letter, digit, '_' or apostrophe); it is updated to the text's last.
// `language` is the content language (lang attribute), for the dotted i.
std::string TransformText(std::string_view text, uint8_t transform, std::string_view language,
                          char32_t& previous);

// math-auto: a text of one letter, in mathematical italic; anything else unchanged.
std::string MathAutoText(std::string_view text);

}  // namespace web::css

#include "host/calc/secret_mask.h"

#include <algorithm>
#include <vector>

#include "host/calc/engine.h"
#include "host/library/host_side.h"

namespace larkspur_calc {
namespace {

constexpr std::u16string_view kHidden = u"<secret>";

bool IsSchemeUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.';
}

// Where an authority ends: the URL standard's delimiters, and what ends an address written in
// running text or a calculation (blanks, quotes, brackets).
bool EndsAuthority(char16_t unit) {
  return std::u16string_view(u"/?#\\ \t\r\n\"'<>()[];").find(unit) != std::u16string_view::npos;
}

// The password of each scheme://user:password@host in `text` replaced by <secret> (the last @
// of the authority ends the user information, as the URL parser reads it).
void MaskAddressPasswords(std::u16string& text) {
  for (size_t at = text.find(u"://"); at != std::u16string::npos; at = text.find(u"://", at + 3)) {
    if (at == 0 || !IsSchemeUnit(text[at - 1])) continue;
    size_t start = at + 3;
    size_t end = start;
    while (end < text.size() && !EndsAuthority(text[end])) ++end;
    size_t sign = text.rfind(u'@', end == 0 ? 0 : end - 1);
    if (sign == std::u16string::npos || sign < start) continue;
    size_t colon = text.find(u':', start);
    if (colon == std::u16string::npos || colon > sign) continue;
    if (colon + 1 == sign) continue;  // user: with an empty password
    text.replace(colon + 1, sign - colon - 1, kHidden);
  }
}

// The inside of the comment that marks a secret: the word, in any case, blanks around it.
bool IsSecretMark(std::u16string_view inside) {
  size_t first = inside.find_first_not_of(u" \t\r\n");
  size_t last = inside.find_last_not_of(u" \t\r\n");
  if (first == std::u16string_view::npos || last - first + 1 != 6) return false;
  std::u16string word(inside.substr(first, 6));
  for (char16_t& unit : word)
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  return word == u"secret";
}

std::vector<std::u16string> KnownSecrets(const Engine& engine) {
  std::vector<std::u16string> secrets = fmx_host::SecretTexts();
  secrets.insert(secrets.end(), engine.secrets().begin(), engine.secrets().end());
  // The longest first, so that a secret holding another is hidden whole.
  std::sort(secrets.begin(), secrets.end(),
            [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
  return secrets;
}

}  // namespace

std::u16string MaskSecrets(std::u16string text, const Engine& engine) {
  for (const std::u16string& secret : KnownSecrets(engine)) {
    if (secret.empty()) continue;
    for (size_t at = text.find(secret); at != std::u16string::npos;
         at = text.find(secret, at + kHidden.size())) {
      text.replace(at, secret.size(), kHidden);
    }
  }
  MaskAddressPasswords(text);
  return text;
}

bool HoldsSecret(std::u16string_view text, const Engine& engine) {
  for (size_t open = text.find(u"/*"); open != std::u16string_view::npos;
       open = text.find(u"/*", open + 2)) {
    size_t close = text.find(u"*/", open + 2);
    if (close == std::u16string_view::npos) break;
    if (IsSecretMark(text.substr(open + 2, close - open - 2))) return true;
  }
  return MaskSecrets(std::u16string(text), engine) != text;
}

}  // namespace larkspur_calc

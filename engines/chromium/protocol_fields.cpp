/*
 * Looks up members of a parsed message and checks their type before converting, so that unexpected
 * input becomes an empty value rather than an exception. The single-field readers all go through
 * Member; ReadMembers and ReadNames build on it for lists and refuse an answer whose counts
 * disagree. Malformed logs a refusal and hands back the status for the caller to return.
 */
#include "engines/chromium/protocol_fields.h"

#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

std::optional<std::string> OptionalText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

}  // namespace

const Json& Member(const Json& object, std::string_view key) {
  // One shared null lets a miss return a reference too; on a hit the reference points into
  // `object`, which must outlive it.
  static const Json absent;
  if (!object.is_object()) return absent;
  auto found = object.find(key);
  return found != object.end() ? *found : absent;
}

std::string Text(const Json& object, std::string_view key) {
  const Json& value = Member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

std::optional<int64_t> Integer(const Json& object, std::string_view key) {
  const Json& value = Member(object, key);
  // A number written as 3.0 is a float and reads as absent here, while Number takes both 3 and
  // 3.0.
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

std::optional<double> Number(const Json& object, std::string_view key) {
  const Json& value = Member(object, key);
  if (value.is_number()) return value.get<double>();
  return std::nullopt;
}

bool Flag(const Json& object, std::string_view key) {
  const Json& value = Member(object, key);
  return value.is_boolean() && value.get<bool>();
}

HRESULT Malformed(std::string_view method, std::string_view field, HRESULT status) {
  std::string line = "Larkspur: chromium: the browser's answer to ";
  line += method;
  line += " has no valid ";
  line += field;
  line += '\n';
  OutputDebugStringA(line.c_str());
  return status;
}

bool ReadMembers(const Json& answer, std::vector<int64_t>* handles, std::string* kinds) {
  handles->clear();
  kinds->clear();
  const Json& found = Member(answer, "h");
  const Json& letters = Member(answer, "k");
  if (!found.is_array() || !letters.is_string()) return false;
  for (const Json& handle : found) {
    if (!handle.is_number_integer()) return false;
    handles->push_back(handle.get<int64_t>());
  }
  *kinds = letters.get<std::string>();
  // Handles [4, 9] go with "ab" but not with "a". On false the outputs may be partly filled, so
  // they count only on true.
  return kinds->size() == handles->size();
}

bool ReadNames(const Json& answer, size_t members, std::vector<std::optional<std::string>>* ids,
               std::vector<std::optional<std::string>>* names) {
  ids->clear();
  names->clear();
  const Json& pairs = Member(answer, "n");
  if (!pairs.is_array() || pairs.size() != members) return false;
  for (const Json& pair : pairs) {
    if (!pair.is_array() || pair.size() != 2) return false;
    // Null or another type becomes nullopt, which stays distinct from an attribute that is present
    // but empty.
    ids->push_back(OptionalText(pair[0]));
    names->push_back(OptionalText(pair[1]));
  }
  return true;
}

}  // namespace engines::chromium

// The fields of what a browser sends, read with their presence and type checked. Whatever
// answers at a DevTools address may send anything: a member that is missing or of another type
// reads as absent here, never as memory past the message, and a reply that lacks what a call
// needs makes that call fail with a debug line naming the method and the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/chromium/json_text.h"
#include "platform/com/com_base.h"

namespace engines::chromium {

// The member `key` of `object`; a null value when `object` is no object or has no such member.
const Json& Member(const Json& object, std::string_view key);
// The member as text ("" when absent or no string), integer, number or flag (nullopt / false
// when absent or of another type).
std::string Text(const Json& object, std::string_view key);
std::optional<int64_t> Integer(const Json& object, std::string_view key);
std::optional<double> Number(const Json& object, std::string_view key);
bool Flag(const Json& object, std::string_view key);

// Writes "the browser's answer to `method` has no valid `field`" to the debug sink and returns
// `status`, the call's failure.
HRESULT Malformed(std::string_view method, std::string_view field, HRESULT status = E_FAIL);

// The members a page helper found: their handles ("h", integers) and one kind letter each
// ("k"). False when the answer has them not, or not one letter per handle.
bool ReadMembers(const Json& answer, std::vector<int64_t>* handles, std::string* kinds);
// The id and name attributes of members ("n": [id, name] pairs, each a string or null), one
// pair per member. False when the answer has them not in that form.
bool ReadNames(const Json& answer, size_t members, std::vector<std::optional<std::string>>* ids,
               std::vector<std::optional<std::string>>* names);

}  // namespace engines::chromium

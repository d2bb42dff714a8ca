// JSON functions. A path names an element: keys joined by ".", array indexes in brackets
// ("a.b[2]", "[0].name"); "[:]" is an array's last element and "[+]" the place after it (to
// append with JSONSetElement). Objects keep their keys sorted, as the output shows them. Bad
// JSON gives "? " and the parser's place and reason.
#include <nlohmann/json.hpp>
#include <variant>

#include "host/calc/builtin_support.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

using Json = nlohmann::json;

enum JsonType {
  kJsonRaw = 0,
  kJsonString,
  kJsonNumber,
  kJsonObject,
  kJsonArray,
  kJsonBoolean,
  kJsonNull
};

struct PathStep {
  enum class Kind { kKey, kIndex, kLast, kAppend } kind;
  std::string key;
  size_t index = 0;
};

// Null for a path that cannot be read ("a[", "[x]").
std::optional<std::vector<PathStep>> ParsePath(const std::string& path) {
  std::vector<PathStep> steps;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '[') {
      size_t close = path.find(']', i);
      if (close == std::string::npos) return std::nullopt;
      std::string inside = path.substr(i + 1, close - i - 1);
      if (inside == ":") {
        steps.push_back({PathStep::Kind::kLast, "", 0});
      } else if (inside == "+") {
        steps.push_back({PathStep::Kind::kAppend, "", 0});
      } else {
        if (inside.empty() || inside.size() > 9 ||
            inside.find_first_not_of("0123456789") != std::string::npos) {
          return std::nullopt;
        }
        steps.push_back({PathStep::Kind::kIndex, "", std::stoul(inside)});
      }
      i = close + 1;
      if (i < path.size() && path[i] == '.') ++i;
      continue;
    }
    size_t end = path.find_first_of(".[", i);
    if (end == std::string::npos) end = path.size();
    steps.push_back({PathStep::Kind::kKey, path.substr(i, end - i), 0});
    i = end;
    if (i < path.size() && path[i] == '.') ++i;
  }
  return steps;
}

// A path argument: a number is an index ("[n]").
std::optional<std::vector<PathStep>> PathOf(const Value& value) {
  if (value.is_number()) return ParsePath("[" + value.number().Truncated(0).ToString() + "]");
  return ParsePath(Utf16ToUtf8(value.AsText()));
}

// "? * Line 1, Column 3" and the reason, for JSON the parser refused.
std::u16string ParseErrorText(const std::string& text, const Json::parse_error& error) {
  size_t at = error.byte == 0 ? 0 : error.byte - 1;
  at = std::min(at, text.size());
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  // nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
  // while parsing value - invalid literal; …": the reason is what follows the dash.
  std::string reason = error.what();
  size_t dash = reason.find(" - ");
  if (dash != std::string::npos) reason = reason.substr(dash + 3);
  return Utf8ToUtf16("? * Line " + std::to_string(line) + ", Column " +
                     std::to_string(at - line_start + 1) + "\n  " + reason);
}

// The JSON of a text; an empty text is an empty object (where a path begins with a key) or
// array.
struct Parsed {
  Json json;
  std::u16string error;  // set when the text is no JSON
};

Parsed ParseJson(const std::u16string& text, bool empty_is_array = false) {
  Parsed parsed;
  std::string utf8 = Utf16ToUtf8(text);
  if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) {
    parsed.json = empty_is_array ? Json::array() : Json::object();
    return parsed;
  }
  try {
    parsed.json = Json::parse(utf8);
  } catch (const Json::parse_error& error) {
    parsed.error = ParseErrorText(utf8, error);
  }
  return parsed;
}

Value ErrorValue(std::u16string text) { return TextValue(std::move(text)); }

// The element at `path`, or null.
const Json* Find(const Json& root, const std::vector<PathStep>& path) {
  const Json* at = &root;
  for (const PathStep& step : path) {
    switch (step.kind) {
      case PathStep::Kind::kKey: {
        if (!at->is_object()) return nullptr;
        auto found = at->find(step.key);
        if (found == at->end()) return nullptr;
        at = &*found;
        break;
      }
      case PathStep::Kind::kIndex:
        if (!at->is_array() || step.index >= at->size()) return nullptr;
        at = &(*at)[step.index];
        break;
      case PathStep::Kind::kLast:
        if (!at->is_array() || at->empty()) return nullptr;
        at = &at->back();
        break;
      case PathStep::Kind::kAppend:
        return nullptr;
    }
  }
  return at;
}

// The element at `path`, made with what leads to it where it is missing; null when the path
// runs through a value that is neither object nor array, or names a key of an array.
Json* Make(Json& root, const std::vector<PathStep>& path) {
  Json* at = &root;
  for (const PathStep& step : path) {
    if (at->is_null()) {
      *at = step.kind == PathStep::Kind::kKey ? Json::object() : Json::array();
    }
    if (step.kind == PathStep::Kind::kKey) {
      if (!at->is_object()) return nullptr;
      at = &(*at)[step.key];
      continue;
    }
    if (!at->is_array()) return nullptr;
    size_t index = step.index;
    if (step.kind == PathStep::Kind::kAppend) index = at->size();
    if (step.kind == PathStep::Kind::kLast) index = at->empty() ? 0 : at->size() - 1;
    while (at->size() <= index) at->push_back(nullptr);
    at = &(*at)[index];
  }
  return at;
}

// Numbers as the language shows them: integers whole, others to 15 significant digits.
Value NumberOf(const Json& json) {
  if (json.is_number_integer()) {
    return NumberValue(*Decimal::Parse(json.dump()));
  }
  auto number = Decimal::FromDouble(json.get<double>());
  return number ? NumberValue(*number) : TextValue(Utf8ToUtf16(json.dump()));
}

// An element as a value: a string's text, a number, 1 or 0 for a boolean, nothing for null,
// the JSON text of an object or array.
Value ValueOf(const Json& json) {
  switch (json.type()) {
    case Json::value_t::string:
      return TextValue(Utf8ToUtf16(json.get<std::string>()));
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return NumberOf(json);
    case Json::value_t::boolean:
      return Value::Boolean(json.get<bool>());
    case Json::value_t::null:
      return Value();
    default:
      return TextValue(Utf8ToUtf16(json.dump()));
  }
}

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Value GetElement(const Arguments& a, size_t) {
  Parsed parsed = ParseJson(a[0].AsText());
  if (!parsed.error.empty()) return ErrorValue(parsed.error);
  auto path = PathOf(a[1]);
  if (!path) return Value();
  const Json* found = Find(parsed.json, *path);
  return found == nullptr ? Value() : ValueOf(*found);
}

Value GetElementType(const Arguments& a, size_t) {
  Parsed parsed = ParseJson(a[0].AsText());
  if (!parsed.error.empty()) return ErrorValue(parsed.error);
  auto path = PathOf(a[1]);
  const Json* found = path ? Find(parsed.json, *path) : nullptr;
  if (found == nullptr) return Value();
  switch (found->type()) {
    case Json::value_t::string:
      return IntegerValue(kJsonString);
    case Json::value_t::object:
      return IntegerValue(kJsonObject);
    case Json::value_t::array:
      return IntegerValue(kJsonArray);
    case Json::value_t::boolean:
      return IntegerValue(kJsonBoolean);
    case Json::value_t::null:
      return IntegerValue(kJsonNull);
    default:
      return IntegerValue(kJsonNumber);
  }
}

// The element a value of `type` makes; an error text for an object or array that is none.
std::variant<Json, std::u16string> ElementOf(const Value& value, int64_t type) {
  std::u16string text = value.AsText();
  switch (type) {
    case kJsonString:
      return Json(Utf16ToUtf8(text));
    case kJsonNumber: {
      Decimal number = value.is_numeric() ? value.number() : TextToNumber(text).value_or(Decimal());
      return Json::parse(number.ToString());
    }
    case kJsonObject:
    case kJsonArray: {
      Parsed parsed = ParseJson(text, type == kJsonArray);
      if (!parsed.error.empty()) return parsed.error;
      bool fits = type == kJsonObject ? parsed.json.is_object() : parsed.json.is_array();
      if (!fits)
        return std::u16string(type == kJsonObject ? u"? not an object" : u"? not an array");
      return parsed.json;
    }
    case kJsonBoolean: {
      std::u16string lower = ToLower(text);
      if (lower == u"true" || lower == u"false") return Json(lower == u"true");
      return Json(value.AsBoolean());
    }
    case kJsonNull:
      return Json(nullptr);
    default: {  // raw: JSON text as it is, else the text as a string
      std::string utf8 = Utf16ToUtf8(text);
      try {
        return Json::parse(utf8);
      } catch (const Json::parse_error&) {
        return Json(utf8);
      }
    }
  }
}

// JSONSetElement ( json ; path ; value ; type ), or with [ path ; value ; type ] groups.
Value SetElement(const Arguments& a, size_t) {
  std::u16string first_path = a.size() > 1 ? a[1].AsText() : u"";
  Parsed parsed = ParseJson(a[0].AsText(), !first_path.empty() && first_path[0] == u'[');
  if (!parsed.error.empty()) return ErrorValue(parsed.error);
  for (size_t i = 1; i + 2 < a.size(); i += 3) {
    auto path = PathOf(a[i]);
    if (!path) return ErrorValue(u"? the path " + a[i].AsText() + u" cannot be read");
    auto element = ElementOf(a[i + 1], CountOf(a[i + 2]));
    if (auto* error = std::get_if<std::u16string>(&element)) return ErrorValue(*error);
    Json* slot = Make(parsed.json, *path);
    if (slot == nullptr) return ErrorValue(u"? the path " + a[i].AsText() + u" leads nowhere");
    *slot = std::move(std::get<Json>(element));
  }
  return TextValue(Utf8ToUtf16(Dump(parsed.json)));
}

Value DeleteElement(const Arguments& a, size_t) {
  Parsed parsed = ParseJson(a[0].AsText());
  if (!parsed.error.empty()) return ErrorValue(parsed.error);
  auto path = PathOf(a[1]);
  if (path && !path->empty()) {
    PathStep last = path->back();
    path->pop_back();
    Json* parent = const_cast<Json*>(Find(parsed.json, *path));
    if (parent != nullptr && last.kind == PathStep::Kind::kKey && parent->is_object()) {
      parent->erase(last.key);
    } else if (parent != nullptr && parent->is_array() && !parent->empty()) {
      size_t index = last.kind == PathStep::Kind::kLast ? parent->size() - 1 : last.index;
      if (last.kind != PathStep::Kind::kKey && last.kind != PathStep::Kind::kAppend &&
          index < parent->size()) {
        parent->erase(index);
      }
    }
  }
  return TextValue(Utf8ToUtf16(Dump(parsed.json)));
}

// Keys of an object, indexes of an array, or the values of either: one a line.
Value ListElements(const Arguments& a, bool keys) {
  Parsed parsed = ParseJson(a[0].AsText());
  if (!parsed.error.empty()) return ErrorValue(parsed.error);
  auto path = PathOf(a[1]);
  const Json* found = path ? Find(parsed.json, *path) : nullptr;
  if (found == nullptr || !found->is_structured()) return Value();
  std::u16string out;
  size_t index = 0;
  for (auto it = found->begin(); it != found->end(); ++it, ++index) {
    if (!out.empty() || index > 0) out.push_back(u'\n');
    if (keys) {
      out += found->is_object() ? Utf8ToUtf16(it.key()) : Ascii(std::to_string(index));
    } else {
      out += ValueOf(it.value()).AsText();
    }
  }
  return TextValue(std::move(out));
}

Value ListKeys(const Arguments& a, size_t) { return ListElements(a, true); }
Value ListValues(const Arguments& a, size_t) { return ListElements(a, false); }

Value FormatElements(const Arguments& a, size_t) {
  Parsed parsed = ParseJson(a[0].AsText());
  if (!parsed.error.empty()) return ErrorValue(parsed.error);
  return TextValue(Utf8ToUtf16(parsed.json.dump(2, ' ', false, Json::error_handler_t::replace)));
}

constexpr FunctionForm kEager = FunctionForm::kEager;

const BuiltinFunction kJsonFunctions[] = {
    {"JSONDeleteElement", 2, 2, kEager, DeleteElement,
     "JSONDeleteElement ( json ; keyOrIndexOrPath )"},
    {"JSONFormatElements", 1, 1, kEager, FormatElements, "JSONFormatElements ( json )"},
    {"JSONGetElement", 2, 2, kEager, GetElement, "JSONGetElement ( json ; keyOrIndexOrPath )"},
    {"JSONGetElementType", 2, 2, kEager, GetElementType,
     "JSONGetElementType ( json ; keyOrIndexOrPath )"},
    {"JSONListKeys", 2, 2, kEager, ListKeys, "JSONListKeys ( json ; keyOrIndexOrPath )"},
    {"JSONListValues", 2, 2, kEager, ListValues, "JSONListValues ( json ; keyOrIndexOrPath )"},
    {"JSONSetElement", 4, -1, kEager, SetElement,
     "JSONSetElement ( json ; keyOrIndexOrPath ; value ; type ) or "
     "JSONSetElement ( json ; [ keyOrIndexOrPath1 ; value1 ; type1 ] { ; [ … ] } )"},
};

constexpr std::pair<std::u16string_view, int> kJsonConstants[] = {
    {u"jsonraw", kJsonRaw},       {u"jsonstring", kJsonString}, {u"jsonnumber", kJsonNumber},
    {u"jsonobject", kJsonObject}, {u"jsonarray", kJsonArray},   {u"jsonboolean", kJsonBoolean},
    {u"jsonnull", kJsonNull},
};

}  // namespace

std::span<const BuiltinFunction> JsonFunctions() { return kJsonFunctions; }

std::optional<int> NamedConstant(std::u16string_view key) {
  for (const auto& [name, number] : kJsonConstants) {
    if (name == key) return number;
  }
  return std::nullopt;
}

}  // namespace larkspur_calc

// A field's value as the data file holds it: a text or a number, in UTF-8.
#pragma once

#include <string>

namespace larkspur_data {

struct Cell {
  enum class Kind { kText, kNumber };
  Kind kind = Kind::kText;
  // The text, or the number in the language's plain form ("-12.5"); empty for an empty field.
  std::string text;

  static Cell Text(std::string text) { return {Kind::kText, std::move(text)}; }
  static Cell Number(std::string text) { return {Kind::kNumber, std::move(text)}; }
  bool is_number() const { return kind == Kind::kNumber; }
};

// Whether a text is a number written as the language shows numbers ("12", "-0.5", never "012",
// "1.50" or "+1"), so that it can be kept as a number and read back as the same text.
bool IsPlainNumber(std::string_view text);

}  // namespace larkspur_data

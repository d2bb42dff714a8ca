/*
 * Turns an error's byte offset into a line and column, then builds a message that shows the source
 * line with a caret under the place.
 */
#include "host/calc/calc_error.h"

namespace larkspur_calc {

std::string DescribeError(std::string_view where, std::string_view source, const CalcError& error) {
  // An offset past the end is moved to the end, so the lookups below stay inside the text.
  size_t offset = error.offset() < source.size() ? error.offset() : source.size();
  // An offset on a line break belongs to the line that break ends, hence the search from one
  // before it. At offset 0 that subtraction would wrap around.
  size_t newline = offset == 0 ? std::string_view::npos : source.rfind('\n', offset - 1);
  size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  size_t line = 1;
  for (size_t i = 0; i < line_start; ++i) line += source[i] == '\n' ? 1 : 0;
  size_t line_end = source.find('\n', line_start);
  if (line_end == std::string_view::npos) line_end = source.size();
  std::string_view text = source.substr(line_start, line_end - line_start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);

  // The caret keeps the tabs of the line so that it lines up in a terminal.
  std::string caret;
  size_t column = 1;
  // For an offset on the CR or LF the loop ends with the text, which leaves the caret just past
  // it.
  for (size_t i = line_start; i < offset && i < line_start + text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(source[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte of a UTF-8 character
    caret.push_back(c == '\t' ? '\t' : ' ');
    ++column;
  }
  caret.push_back('^');

  std::string message(where);
  message += ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + error.what() +
             " (error " + std::to_string(error.code()) + ")\n";
  message += "  ";
  message += text;
  message += "\n  " + caret + "\n";
  return message;
}

}  // namespace larkspur_calc

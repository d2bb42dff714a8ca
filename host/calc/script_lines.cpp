/*
 * Turns an offset into a line number by counting the line starts at or before it.
 */
#include "host/calc/script_lines.h"

#include <algorithm>

namespace larkspur_calc {

size_t ScriptLines::LineOf(const ScriptFile& file, size_t offset) {
  std::vector<size_t>& starts = line_starts_[&file];
  if (starts.empty()) {
    starts.push_back(0);
    for (size_t i = 0; i < file.source.size(); ++i) {
      if (file.source[i] == '\n') starts.push_back(i + 1);
    }
  }
  // For "ab\ncd" the starts are 0 and 3: offset 2 gives 1, offset 3 gives 2.
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                             starts.begin());
}

}  // namespace larkspur_calc

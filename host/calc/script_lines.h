// The line an offset of a script file stands on, for the trace and the report: each file's line
// starts are found once and looked up by binary search after that.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "host/calc/script.h"

namespace larkspur_calc {

class ScriptLines {
 public:
  // 1 for the first line. `file` must outlive this object.
  size_t LineOf(const ScriptFile& file, size_t offset);

 private:
  std::map<const ScriptFile*, std::vector<size_t>> line_starts_;
};

}  // namespace larkspur_calc

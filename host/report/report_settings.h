// The report's settings: LARKSPUR_REPORT (the file, when `run --report` names none) and
// LARKSPUR_REPORT_PICTURES (changes, errors or none). Read here and nowhere else.
#pragma once

#include <cstddef>
#include <string>

namespace larkspur_report {

enum class Pictures {
  kChanges,  // after each call that may change the page, and at every error (the default)
  kErrors,   // only at calls that returned an error and at the step that stopped the script
  kNone,     // never
};

// LARKSPUR_REPORT: the report's path, or empty for none.
std::string ReportPathSetting();
// LARKSPUR_REPORT_PICTURES. An unknown value is refused: false, with `*error` saying why.
bool PicturesSetting(Pictures* pictures, std::string* error);
// The bytes a report may reach before it keeps pictures and markup for errors only.
constexpr size_t kReportByteLimit = 50u << 20;

}  // namespace larkspur_report

/*
 * Reads the report's settings by key and turns the picture choice from text into its enum,
 * refusing words it does not know.
 */
#include "host/report/report_settings.h"

#include "platform/system/settings.h"

namespace larkspur_report {

std::string ReportPathSetting() { return settings::Text(settings::kReport); }

bool PicturesSetting(Pictures* pictures, std::string* error) {
  const std::string value = settings::Text(settings::kReportPictures);
  if (value == "changes") {
    *pictures = Pictures::kChanges;
  } else if (value == "errors") {
    *pictures = Pictures::kErrors;
  } else if (value == "none") {
    *pictures = Pictures::kNone;
  } else {
    *error = "LARKSPUR_REPORT_PICTURES takes changes, errors or none, not '" + value + "'";
    // `*pictures` is left untouched here, so the caller must check the result before using it.
    return false;
  }
  return true;
}

}  // namespace larkspur_report

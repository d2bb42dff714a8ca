// The report page's style sheet and script: page/report.css and page/report.js, put into the
// program at build time (embed_assets.cmake), so that each report carries them inline.
#pragma once

namespace larkspur_report {

extern const char kReportStyle[];
extern const char kReportScript[];

}  // namespace larkspur_report

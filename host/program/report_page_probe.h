// How `larkspur run --report` looks at the page after a call: through the plug-in's own functions
// (Lksp_GetURL, Lksp_GetTitle, Lksp_Screenshot, Lksp_GetHTML), called by the session directly, so
// that the script's engine, its trace and its last error never see them.
#pragma once

#include <string>

#include "host/report/page_look.h"

namespace larkspur_host {

class PluginSession;

class ReportPageProbe final : public larkspur_report::PageProbe {
 public:
  explicit ReportPageProbe(PluginSession& session);
  ~ReportPageProbe() override;
  ReportPageProbe(const ReportPageProbe&) = delete;
  ReportPageProbe& operator=(const ReportPageProbe&) = delete;

  larkspur_report::PageLook Look(larkspur_report::LookDetail detail) override;
  std::string EngineName() const override;

 private:
  enum class Drawing { kUnknown, kPictures, kMarkup };

  PluginSession& session_;
  Drawing drawing_ = Drawing::kUnknown;
  std::string last_url_;  // the address and title of the last look
  std::string last_title_;
  std::string folder_;  // a private folder for the pictures, made at the first, removed after
};

}  // namespace larkspur_host

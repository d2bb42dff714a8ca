// What a report shows of the page after a plug-in call, and who finds it out: the larkspur
// program asks the plug-in through its own functions (host/program/report_page_probe.*).
#pragma once

#include <string>

namespace larkspur_report {

struct PageLook {
  bool has_window = false;  // false: no browser window, nothing else is set
  std::string url;          // UTF-8, as Lksp_GetURL gives it
  std::string title;        // UTF-8, as Lksp_GetTitle gives it
  // A picture of what shows (JPEG or PNG bytes, as `picture_type` says), on an engine that draws.
  std::string picture;
  std::string picture_type;  // "image/jpeg" or "image/png"
  // The page's markup (its html element's outer HTML), on an engine that draws nothing.
  std::string markup;
};

enum class LookDetail {
  kAddress,  // the address and title only
  kFull,     // and a picture, or the markup where the engine draws nothing
};

class PageProbe {
 public:
  virtual ~PageProbe() = default;
  // The window's page as it is now. Called between the script's plug-in calls, never inside
  // one; what it calls is not part of the run (no observer hears of it).
  virtual PageLook Look(LookDetail detail) = 0;
  // The name of the engine, as the report's header shows it.
  virtual std::string EngineName() const = 0;
};

}  // namespace larkspur_report

#include "host/program/report_page_probe.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/program/plugin_session.h"
#include "platform/system/code_page.h"
#include "platform/system/settings.h"

namespace larkspur_host {
namespace {

// What the plug-in answers when its engine draws nothing (Lksp_Screenshot on the embedded one).
constexpr int16_t kNotSupported = 9;

std::string Utf8(std::u16string_view units) { return code_page::Utf16ToUtf8(units); }

}  // namespace

ReportPageProbe::ReportPageProbe(PluginSession& session) : session_(session) {}

ReportPageProbe::~ReportPageProbe() {
  if (folder_.empty()) return;
  std::remove((folder_ + "/page.jpg").c_str());
  ::rmdir(folder_.c_str());
}

std::string ReportPageProbe::EngineName() const { return settings::Text(settings::kBrowser); }

larkspur_report::PageLook ReportPageProbe::Look(larkspur_report::LookDetail detail) {
  larkspur_report::PageLook look;
  try {
    CallOutcome url = session_.Call(u"Lksp_GetURL", {});
    // No window: the address is an empty result, and nothing else is there to see.
    if (url.code != 0 || url.kind == fmx_host::DataKind::kUnset) return look;
    look.has_window = true;
    look.url = Utf8(url.text);
    // The title is read again with a picture, or when the address changed: on the Chromium
    // engine it is a question to the page, as long as a call.
    if (detail == larkspur_report::LookDetail::kFull || look.url != last_url_) {
      CallOutcome title = session_.Call(u"Lksp_GetTitle", {});
      last_title_ = title.code == 0 ? Utf8(title.text) : std::string();
      last_url_ = look.url;
    }
    look.title = last_title_;
    if (detail != larkspur_report::LookDetail::kFull) return look;

    if (drawing_ != Drawing::kMarkup) {
      if (folder_.empty()) {
        std::string pattern = settings::Text("TMPDIR", "/tmp") + "/larkspur-report-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;  // 0700
      }
      if (!folder_.empty()) {
        const std::string path = folder_ + "/page.jpg";
        CallOutcome shot = session_.Call(u"Lksp_Screenshot", {code_page::Utf8ToUtf16(path), u"0"});
        if (shot.code == kNotSupported) {
          drawing_ = Drawing::kMarkup;
        } else if (shot.code == 0 && shot.text == u"0") {
          drawing_ = Drawing::kPictures;
          std::ifstream file(path, std::ios::binary);
          std::ostringstream bytes;
          bytes << file.rdbuf();
          look.picture = bytes.str();
          look.picture_type = look.picture.rfind("\xFF\xD8", 0) == 0 ? "image/jpeg" : "image/png";
          std::remove(path.c_str());
        }
      }
    }
    if (drawing_ == Drawing::kMarkup) {
      CallOutcome markup = session_.Call(u"Lksp_GetHTML", {u"html", u"0"});
      if (markup.code == 0) {
        look.markup = Utf8(markup.text);
        // Each element's text ends in a line feed and a carriage return.
        while (!look.markup.empty() && (look.markup.back() == '\n' || look.markup.back() == '\r'))
          look.markup.pop_back();
      }
    }
  } catch (const std::invalid_argument&) {
    // A plug-in without these functions: the report shows what it has.
  }
  return look;
}

}  // namespace larkspur_host

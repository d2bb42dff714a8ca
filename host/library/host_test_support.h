// Small helpers for the host library's tests: a fresh slot per call, owned texts, and a scoped
// LARKSPUR_CODEPAGE.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "host_side.h"

namespace fmx_host_test {

struct Slot : HostErrorSlot {
  Slot() : HostErrorSlot{1, 0} {}
};

class OwnedText {
 public:
  explicit OwnedText(std::u16string_view units = u"") : text_(fmx_host::NewText(units)) {}
  ~OwnedText() {
    Slot slot;
    FM_Text_Delete(text_, &slot);
  }
  OwnedText(const OwnedText&) = delete;
  OwnedText& operator=(const OwnedText&) = delete;
  FMX_Text* get() const { return text_; }
  std::u16string units() const { return fmx_host::TextUnits(text_); }

 private:
  FMX_Text* text_;
};

class ScopedCodePage {
 public:
  explicit ScopedCodePage(const char* code_page) {
    if (const char* old = std::getenv("LARKSPUR_CODEPAGE")) old_ = old;
    setenv("LARKSPUR_CODEPAGE", code_page, 1);
  }
  ~ScopedCodePage() {
    if (old_) {
      setenv("LARKSPUR_CODEPAGE", old_->c_str(), 1);
    } else {
      unsetenv("LARKSPUR_CODEPAGE");
    }
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace fmx_host_test

// Small helpers for the host library's tests: a fresh slot per call and owned texts.
#pragma once

#include <string>

#include "host/library/host_side.h"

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

}  // namespace fmx_host_test

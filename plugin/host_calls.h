// Thin wrappers over the host library: one per FM_* call, each preparing a fresh HostErrorSlot
// and testing it right after the call. Code 1 raises HostOutOfMemory, code 2 HostFailure; any
// other code is ignored. Owners below delete what they hold on every path.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "host/api/fmx_host.h"

// A failed host call. Caught only at the edge of FMExternCallProc and of each handler.
class HostException {
 public:
  explicit HostException(int32_t code) : code_(code) {}
  virtual ~HostException() = default;
  int32_t code() const { return code_; }
  virtual const char* what() const { return "host call failed"; }

 private:
  int32_t code_;
};
class HostOutOfMemory : public HostException {
 public:
  HostOutOfMemory() : HostException(FMX_ERROR_OUT_OF_MEMORY) {}
  const char* what() const override { return "host out of memory"; }
};
class HostFailure : public HostException {
 public:
  HostFailure() : HostException(FMX_ERROR_GENERAL) {}
  const char* what() const override { return "host general failure"; }
};

namespace host {

// Raises the exception for a slot's code after a call.
inline void Check(const HostErrorSlot& slot) {
  if (slot.code == FMX_ERROR_OUT_OF_MEMORY) throw HostOutOfMemory();
  if (slot.code == FMX_ERROR_GENERAL) throw HostFailure();
}

// Runs one FM_* call with a fresh slot and checks it: Call(FM_Text_GetSize, text).
template <class Function, class... Args>
inline auto Call(Function function, Args... args) {
  HostErrorSlot slot{1, 0};
  if constexpr (std::is_void_v<decltype(function(args..., &slot))>) {
    function(args..., &slot);
    Check(slot);
  } else {
    auto value = function(args..., &slot);
    Check(slot);
    return value;
  }
}

}  // namespace host

// An owned host text, deleted when it goes.
class HostText {
 public:
  HostText() : text_(host::Call(FM_Text_Constructor1)) {}
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  ~HostText() {
    // Deleting never throws out of a destructor: a failure here is reported by the host only.
    HostErrorSlot slot{1, 0};
    FM_Text_Delete(text_, &slot);
  }
  FMX_Text* get() const { return text_; }
  uint32_t size() const { return host::Call(FM_Text_GetSize, static_cast<const FMX_Text*>(text_)); }

 private:
  FMX_Text* text_;
};

// An owned four-character id.
class HostQuadChar {
 public:
  HostQuadChar(char c0, char c1, char c2, char c3)
      : id_(host::Call(FM_QuadChar_Constructor2, c0, c1, c2, c3)) {}
  HostQuadChar(const HostQuadChar&) = delete;
  HostQuadChar& operator=(const HostQuadChar&) = delete;
  ~HostQuadChar() {
    HostErrorSlot slot{1, 0};
    FM_QuadChar_Delete(id_, &slot);
  }
  const FMX_QuadChar* get() const { return id_; }

 private:
  FMX_QuadChar* id_;
};

// An owned fixed-point number.
class HostFixPt {
 public:
  HostFixPt(int32_t value, int32_t precision)
      : number_(host::Call(FM_FixPt_Constructor1, value, precision)) {}
  HostFixPt(const HostFixPt&) = delete;
  HostFixPt& operator=(const HostFixPt&) = delete;
  ~HostFixPt() {
    HostErrorSlot slot{1, 0};
    FM_FixPt_Delete(number_, &slot);
  }
  FMX_FixPt* get() const { return number_; }

 private:
  FMX_FixPt* number_;
};

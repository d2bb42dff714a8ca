// Errors of calculations and scripts: a code (what Get ( LastError ) reports), a message, and
// the place in the source text it points at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace larkspur_calc {

// Error codes. Plug-in handlers add their own codes; these are the calculation's.
enum ErrorCode : int16_t {
  kErrorNone = 0,
  kErrorFileMissing = 100,
  kErrorScriptMissing = 104,
  kErrorCalculation = 1200,  // any other failure (nesting too deep, number too large…)
  kErrorTooFewArguments = 1201,
  kErrorTooManyArguments = 1202,
  kErrorUnexpectedEnd = 1203,
  kErrorValueExpected = 1204,  // a number, text, name or "(" was expected
  kErrorUnterminatedComment = 1205,
  kErrorUnterminatedText = 1206,
  kErrorUnbalancedParenthesis = 1207,
  kErrorUnknownFunction = 1208,
  kErrorUnknownName = 1209,
  kErrorOperatorExpected = 1212,
  kErrorInvalidGetParameter = 1215,
  kErrorDivisionByZero = 1220,
  kErrorScriptStep = 1230,  // a script step that cannot be read or cannot run
};

class CalcError : public std::runtime_error {
 public:
  CalcError(int16_t code, std::string message, size_t offset)
      : std::runtime_error(message), code_(code), offset_(offset) {}
  int16_t code() const { return code_; }
  // Byte offset into the source text the error points at.
  size_t offset() const { return offset_; }

 private:
  int16_t code_;
  size_t offset_;
};

// "<where>:<line>:<column>: <message> (error <code>)", then the source line and a caret under
// the place. Lines and columns count from 1; columns count characters.
std::string DescribeError(std::string_view where, std::string_view source, const CalcError& error);

}  // namespace larkspur_calc

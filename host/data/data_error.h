// Failures of the data file, with the host's error code for each kind.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace larkspur_data {

enum DataErrorCode : int16_t {
  kErrorRecordMissing = 101,
  kErrorFieldMissing = 102,
  kErrorTableMissing = 106,  // no table of that name
  kErrorNoRecordsFound = 401,
  kErrorFileCannotOpen = 802,
  kErrorFileBusy = 301,  // another process held the file past the wait limit
  kErrorBadFile = 717,   // an import file that cannot be read
  kErrorSql = 8310,
};

class DataError : public std::runtime_error {
 public:
  DataError(int16_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int16_t code() const { return code_; }

 private:
  int16_t code_;
};

}  // namespace larkspur_data

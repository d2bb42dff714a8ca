#include "plugin/saved_record.h"

namespace {
ExternCallRecord* saved_record = nullptr;
}  // namespace

void SaveRecord(ExternCallRecord* record) { saved_record = record; }

ExternCallRecord* SavedRecord() { return saved_record; }

HINSTANCE SavedInstance() {
  if (saved_record != nullptr && saved_record->instanceID != nullptr) {
    return static_cast<HINSTANCE>(saved_record->instanceID);
  }
  return CurrentModuleHandle();
}

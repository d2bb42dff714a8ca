// A local file that a user chooses for a form's file input, checked as a file chooser would let
// it be chosen. Both engines take their file inputs' choices through it.
#pragma once

#include <string>

#include "platform/com/com_base.h"

// S_OK and the file's absolute path in *absolute; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when
// nothing is there, E_INVALIDARG for a folder or anything else that is no regular file (a FIFO,
// a device), E_ACCESSDENIED when it cannot be read (*absolute then empty). Never waits. The file
// is read later, when its form is submitted.
HRESULT CheckChosenFile(const std::string& path, std::string* absolute);

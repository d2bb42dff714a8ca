#include "chosen_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "win32.h"

HRESULT CheckChosenFile(const std::string& path, std::string* absolute) {
  absolute->clear();
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(path, error);
  if (error) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (std::filesystem::is_directory(status)) return E_INVALIDARG;
  if (!std::ifstream(file, std::ios::binary)) return E_ACCESSDENIED;
  *absolute = file.string();
  return S_OK;
}

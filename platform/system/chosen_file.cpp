#include "platform/system/chosen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/system/win32.h"

HRESULT CheckChosenFile(const std::string& path, std::string* absolute) {
  absolute->clear();
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(path, error);
  if (error) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (std::filesystem::is_directory(status)) return E_INVALIDARG;
  // Opened as its submission will read it. O_NONBLOCK: opening a FIFO would wait for a writer.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return E_ACCESSDENIED;
  struct stat info;
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  // A FIFO, a device or a socket is no file to send: its reader would wait, or never end.
  if (!regular) return E_INVALIDARG;
  *absolute = file.string();
  return S_OK;
}

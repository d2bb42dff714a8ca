/*
 * Keeps a profile's cookies on disk between runs. Open takes the folder's lock first and the
 * object holds it for its whole life; then it hands the file's lines to the fetcher's jar and
 * remembers the text that the jar gives back. Save builds that text again and touches the disk
 * only when it differs from the remembered one.
 */
#include "engines/embedded/cookie_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/system/replacement_file.h"
#include "platform/system/win32.h"

namespace engines::embedded {
namespace {

constexpr const char* kHeader =
    "# Netscape HTTP Cookie File\n# Kept by Larkspur; the cookies of one profile.\n\n";

// The file's text for the cookies that outlive the process.
std::string FileText(net::Fetcher& fetcher) {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::string text = kHeader;
  for (const net::Cookie& cookie : fetcher.CookieJar()) {
    // A cookie whose expiry equals the present second already counts as expired.
    if (cookie.expires == 0 || cookie.expires <= now) continue;
    // A field holding a tab or a line end would break the file's lines.
    if ((cookie.name + cookie.value + cookie.domain + cookie.path).find_first_of("\t\r\n") !=
        std::string::npos)
      continue;
    text += net::CookieFileLine(cookie) + "\n";
  }
  return text;
}

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: " + line + "\n").c_str());
}

}  // namespace

std::unique_ptr<CookieFile> CookieFile::Open(const std::string& folder, net::Fetcher& fetcher,
                                             std::string* error) {
  std::unique_ptr<profile_folder::Lock> lock = profile_folder::Lock::Take(folder, error);
  if (!lock) return nullptr;
  std::unique_ptr<CookieFile> file(new CookieFile(std::move(lock)));
  std::ifstream in(file->Path(), std::ios::binary);
  if (!in) {
    // A file that exists but cannot be opened is an error; taken for a new profile, it would be
    // replaced by the next Save.
    if (::access(file->Path().c_str(), F_OK) == 0) {
      *error = "the profile's cookie file " + file->Path() + " cannot be read";
      return nullptr;
    }
    return file;  // a new profile
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  fetcher.ReplaceCookies(lines);
  // Built from the jar, not from the bytes read, so a mere difference in layout or comments makes
  // Save write nothing.
  file->written_ = FileText(fetcher);
  return file;
}

void CookieFile::Save(net::Fetcher& fetcher) {
  const std::string text = FileText(fetcher);
  if (text == written_) return;
  replacement_file::ReplacementFile replacement;
  int failure = replacement.Open(lock_->folder(), 0600);
  // A write may take only part of the text: after 600 of 1000 bytes the next one starts at 600 and
  // asks for 400.
  for (size_t done = 0; failure == 0 && done < text.size();) {
    const ssize_t n = ::write(replacement.fd(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Reached without failure only when the whole text is written, so a partial one never takes the
  // name.
  if (failure == 0) failure = replacement.Commit("cookies.txt");
  if (failure != 0) {
    DebugLine("the cookies could not be kept in " + Path() + ": " + std::strerror(failure));
    return;
  }
  // Set only after success, so a failed Save is tried again at the next call.
  written_ = text;
}

}  // namespace engines::embedded

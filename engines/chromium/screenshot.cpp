/*
 * Saves a picture of a page to a file. SavePagePicture opens a replacement file in the target's
 * folder, has Capture ask the browser for the image over the page's session, writes the bytes and
 * commits the file under its name last. A step that fails ends the call with an HRESULT:
 * StatusOfCall translates the browser's replies, StatusOfWriteError the errno values.
 */
#include "engines/chromium/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/system/replacement_file.h"
#include "platform/system/win32.h"
#include "web/url/data_url.h"

namespace engines::chromium {
namespace {

constexpr DWORD kErrorPathNotFound = 3;

void DebugLine(const std::string& line) {
  OutputDebugStringA(("Larkspur: chromium: " + line + "\n").c_str());
}

HRESULT StatusOfCall(const CallResult& reply, const char* what) {
  switch (reply.status) {
    case CallStatus::kOk:
      return S_OK;
    case CallStatus::kDisconnected:
      return RPC_E_DISCONNECTED;
    case CallStatus::kTimeout:
      DebugLine(std::string(what) + ": the browser did not answer in time");
      return E_ABORT;
    case CallStatus::kError:
      // An error reply leaves the switch so that the browser's own message is logged below.
      break;
  }
  DebugLine(std::string(what) + ": " + reply.error_message);
  return E_FAIL;
}

// A file named *.jpg or *.jpeg gets a JPEG, any other a PNG.
bool WantsJpeg(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a folder: "/a.jpg/shot" gets a PNG,
  // "/a/shot.JPG" a JPEG.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == "jpg" || extension == "jpeg";
}

// The picture's bytes, as the browser draws it.
HRESULT Capture(const std::shared_ptr<PageSession>& page, bool whole_page, bool jpeg,
                std::string* png) {
  // browser() may be null once the page is gone, so the caller must have checked alive() first.
  DevToolsClient& client = page->browser()->client();
  Json parameters = {{"format", jpeg ? "jpeg" : "png"}};
  if (jpeg) parameters["quality"] = 80;
  if (whole_page) {
    // The whole page is its content's size in CSS pixels, drawn beyond the viewport.
    CallResult metrics =
        client.Call("Page.getLayoutMetrics", Json::object(), page->session_id(), CommandTimeout());
    if (HRESULT status = StatusOfCall(metrics, "the page's size"); FAILED(status)) return status;
    const Json& size = Member(metrics.result, "cssContentSize");
    const double width = Number(size, "width").value_or(0);
    const double height = Number(size, "height").value_or(0);
    // Without a usable size the clip is left out and the request is the same as for the viewport
    // alone. Rounding up keeps a fractional edge: a width of 1280.4 is asked for as 1281.
    if (width >= 1 && height >= 1) {
      parameters["clip"] = {{"x", 0},
                            {"y", 0},
                            {"width", std::ceil(width)},
                            {"height", std::ceil(height)},
                            {"scale", 1}};
      parameters["captureBeyondViewport"] = true;
    }
  }
  CallResult shot =
      client.Call("Page.captureScreenshot", parameters, page->session_id(), CommandTimeout());
  if (HRESULT status = StatusOfCall(shot, "the picture"); FAILED(status)) return status;
  std::optional<std::string> bytes = web::url::ForgivingBase64Decode(Text(shot.result, "data"));
  // A missing "data" reads as "" through Text, so it ends here like text that does not decode, and
  // no empty picture is saved.
  if (!bytes || bytes->empty()) {
    return Malformed("Page.captureScreenshot", "data");
  }
  *png = std::move(*bytes);
  return S_OK;
}

// Returns 0 or an errno value. A write may take only part of the bytes, so the loop goes on from
// `done`; a write of 0 sets no errno and is reported as a full disk, which also keeps the loop
// from spinning.
int WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    done += static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace

// Expects a real error: 0 would fall to the default and come back as E_FAIL, so callers test for
// nonzero first.
HRESULT StatusOfWriteError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return E_ACCESSDENIED;
    case ENOENT:
    case ENOTDIR:
      // The Win32 code 3 becomes the HRESULT 0x80070003.
      return HRESULT_FROM_WIN32(kErrorPathNotFound);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

HRESULT SavePagePicture(const std::shared_ptr<PageSession>& page, const std::string& path,
                        bool whole_page) {
  if (!page->alive()) return RPC_E_DISCONNECTED;
  if (path.empty()) return E_INVALIDARG;
  // The file is made first: a folder that may not be written is known before the page is drawn.
  replacement_file::Target target;
  if (replacement_file::ResolveTarget(path, &target) != replacement_file::TargetCheck::kOk)
    return E_ACCESSDENIED;
  replacement_file::ReplacementFile file;
  if (int error = file.Open(target.folder, 0666)) return StatusOfWriteError(error);
  // The umask can clear bits of a mode given at creation, whereas fchmod sets it exactly; it is
  // done before the picture is written or the file committed.
  if (target.kept_mode && fchmod(file.fd(), *target.kept_mode) != 0)
    return StatusOfWriteError(errno);
  std::string png;
  if (HRESULT status = Capture(page, whole_page, WantsJpeg(path), &png); FAILED(status))
    return status;
  if (int error = WriteAll(file.fd(), png)) return StatusOfWriteError(error);
  // Reached only once every byte is written, so a failed capture or a short write is never
  // committed under the target's name.
  if (int error = file.Commit(target.name)) return StatusOfWriteError(error);
  return S_OK;
}

}  // namespace engines::chromium

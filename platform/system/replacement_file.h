// Files written beside their final name and put in place whole: a reader sees the old file or the
// new one, never a part, and a writer that dies on the way leaves nothing behind.
//
// The data goes to an unnamed file of the target's folder (O_TMPFILE), which gets a name only
// when it is complete. Where the file system has no unnamed files it goes to a short hidden name
// instead (".lksp" and six characters, so that a target name of 255 bytes still works), locked
// for as long as its writer lives; every new replacement file first removes the hidden entries of
// its folder whose writer is gone. The registry store builds new keys in hidden folders of the
// same kind (CreateHiddenFolder).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace replacement_file {

// The file a replacement takes the place of: the regular file a path names (through a symbolic
// link: the file it names, the link kept), or a new file of that name.
struct Target {
  std::string folder;
  std::string name;
  std::optional<mode_t> kept_mode;  // the permission bits of the file replaced
};

enum class TargetCheck {
  kOk,
  kNotAFile,     // a folder, a device, a FIFO or a link to nothing: never replaced
  kUnreachable,  // the path cannot be looked at, or names no file
};
TargetCheck ResolveTarget(const std::string& path, Target* target);

enum class Kind {
  kUnnamed,  // an O_TMPFILE file, or a hidden name where the file system has none
  kNamed,    // always a hidden name
};

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // an uncommitted file goes
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Opens the new file in `folder`, created with `mode` as open(2) creates it (the umask
  // applies). 0, or the errno that refused it.
  int Open(const std::string& folder, mode_t mode, Kind kind = Kind::kUnnamed);
  int fd() const { return fd_; }
  // True when the data is in an unnamed file (nothing of it has a name before Commit).
  bool unnamed() const { return unnamed_; }

  // Makes the data durable and puts it in place of `name`, a name inside the folder (an existing
  // file of that name is replaced), then makes the new name durable. 0 or an errno; after a
  // failure the folder is as it was.
  int Commit(const std::string& name);

 private:
  int folder_fd_ = -1;
  int fd_ = -1;
  bool unnamed_ = false;
  std::string hidden_name_;  // the named file's name, or "" for an unnamed file
};

// A new, empty hidden folder inside `folder_fd`, locked while `*lock_fd` stays open (the caller
// closes it once the folder has its final name or is removed). 0 or an errno.
int CreateHiddenFolder(int folder_fd, std::string* name, int* lock_fd);

// Removes the hidden entries of `folder_fd` whose writer is gone.
void ClearAbandoned(int folder_fd);

// True for the names of hidden entries (".lksp" and six characters).
bool IsHiddenName(std::string_view name);

}  // namespace replacement_file

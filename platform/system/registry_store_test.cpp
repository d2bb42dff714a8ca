/*
 * Exercises the registry calls against a store in a temporary folder and compares their results
 * with the files and folders that appear on disk. The fixture points XDG_CONFIG_HOME at a new
 * folder before each test, and since the store root is read from the environment at every call,
 * that alone redirects the store, also in forked children. Tests about several processes fork, let
 * the child make registry calls, and judge it by its exit status and by what the parent then finds
 * in the store. Handles are closed by the tests themselves; the fixture tracks none.
 */
#include "platform/system/registry_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system/win32.h"
#include "testing/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class RegistryStoreTest : public ::testing::Test {
 protected:
  // The folder exists before the variable names it, so no registry call of a test can reach the
  // real user's store.
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "larkspur-registry-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of `name`
    // rather than a temporary string.
    home_ = mkdtemp(name.data());
    config_home_.emplace("XDG_CONFIG_HOME", home_.string());
  }
  void TearDown() override {
    // The override ends before the folder is deleted, so the variable never names a folder that is
    // gone.
    config_home_.reset();
    // A test may have taken permissions away; this gives them back for the top folder only, so a
    // test that restricts a folder further down must restore it itself.
    fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(home_);
  }
  fs::path Store() const { return home_ / "larkspur" / "registry"; }

  // A failure is recorded but does not stop the test, and the caller then gets whatever the call
  // left in `key`, null at first. The caller closes the handle.
  HKEY Create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, disposition),
        ERROR_SUCCESS);
    return key;
  }

  // A value, with which a new key appears in the store.
  static void SetValue(HKEY key) {
    const BYTE data[] = {1};
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_BINARY, data, 1), ERROR_SUCCESS);
  }

  fs::path home_;
  std::optional<test_support::ScopedEnvironmentVariable> config_home_;
};

// The mask keeps the nine read, write and execute bits, so set-id and sticky bits cannot upset an
// exact comparison.
fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

// Names beginning with a dot are listed too, so comparing with an exact set also proves that no
// hidden temporary entry was left behind. A missing folder throws and fails the test.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

constexpr const char16_t* kAppKey = u"Software\\Maker\\Some App";

// A first start as the plug-in makes it: the key is created with its value when it is missing
// (created, closed, opened again for the write), then the value is read back. True when it reads.
bool StartAsThePluginDoes() {
  HKEY key = nullptr;
  // Opening comes first so that a later start, or one that lost the race, takes the short path and
  // goes straight to the read.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
  } else {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return false;
    }
    // Closing between creation and write leaves a gap in which another process can work on the
    // same key, which is what the concurrent test wants to hit.
    RegCloseKey(key);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
      const BYTE pattern[] = {'#', 0, 0, 0};
      // The result is not checked here, because a write that failed shows up as a failed read
      // below.
      RegSetValueExW(key, u"Format", 0, REG_SZ, pattern, sizeof pattern);
      RegCloseKey(key);
    }
  }
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  BYTE data[16];
  DWORD size = sizeof data;
  const bool read =
      RegQueryValueExW(key, u"Format", nullptr, nullptr, data, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read;
}

// Runs `body` in a child process; true when it returned true.
bool InChild(bool (*body)()) {
  const pid_t child = fork();
  // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, so a body
  // that needs exit handlers must call std::exit itself.
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  // The check for a positive pid matters: after a failed fork, waitpid(-1) would wait for any
  // child. A child killed by a signal counts as false.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(RegistryStoreTest, KeysAreNestedOwnerOnlyFolders) {
  DWORD disposition = 0;
  HKEY key = Create(u"Software\\Maker\\Some App", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  SetValue(key);
  const fs::path folder = Store() / "Software" / "Maker" / "Some App";
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Mode(folder), fs::perms::owner_all);
  EXPECT_EQ(Mode(Store()), fs::perms::owner_all);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  key = Create(u"Software\\Maker\\Some App", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  HKEY opened = nullptr;
  // The middle folder was never created by name, yet it opens as a key, and its handle then serves
  // as the parent for a relative open.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker", 0, KEY_READ, &opened),
            ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExW(opened, u"Some App", 0, KEY_READ, &child), ERROR_SUCCESS);
  RegCloseKey(child);
  RegCloseKey(opened);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, KEY_READ, &opened),
            ERROR_FILE_NOT_FOUND);
  // `opened` still held the closed handle of the earlier open, so null here shows that a failed
  // open clears its output.
  EXPECT_EQ(opened, nullptr);
}

TEST_F(RegistryStoreTest, NamesThatWouldLeaveTheStoreAreRefused) {
  // A doubled, leading or trailing backslash each yields an empty component, which is refused just
  // like "." and "..".
  for (const char16_t* path : {u"..", u"a\\..\\..\\b", u".", u"a/b", u"a\\\\b", u"\\a", u"a\\"}) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_INVALID_PARAMETER);
  }
  // Nothing was made anywhere.
  EXPECT_FALSE(fs::exists(home_ / "larkspur"));
  // Odd but harmless names are escaped into one folder each.
  HKEY key = Create(u"..x\\a%b\\\u00e9");
  SetValue(key);
  RegCloseKey(key);
  // Only the leading dot is escaped, so "..x" becomes "%2E.x". The percent sign is escaped as
  // well, which keeps a literal "%2E" distinct from an escaped dot, and U+00E9 becomes its two
  // UTF-8 bytes.
  EXPECT_TRUE(fs::is_directory(Store() / "%2E.x" / "a%25b" / "%C3%A9"));
}

TEST_F(RegistryStoreTest, ValuesRoundTripWithTheirType) {
  HKEY key = Create(u"K");
  const BYTE data[] = {'a', 0, 'b', 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(key, u"Format", 0, REG_SZ, data, sizeof data), ERROR_SUCCESS);
  EXPECT_EQ(Mode(Store() / "K" / "@Format"), fs::perms::owner_read | fs::perms::owner_write);

  BYTE read[16] = {};
  DWORD size = sizeof read;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Format", nullptr, &type, read, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The size counts the value's bytes alone: 6 here, although the file also holds the 4-byte type
  // in front of them.
  EXPECT_EQ(size, sizeof data);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read), size),
            std::string(reinterpret_cast<const char*>(data), sizeof data));

  // The size alone.
  size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Format", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof data);

  // Too small: nothing copied.
  BYTE small[4] = {9, 9, 9, 9};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, u"Format", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(small[0], 9);

  size = sizeof read;
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, read, &size), ERROR_FILE_NOT_FOUND);

  // An empty value, and the default (unnamed) value, are values too.
  EXPECT_EQ(RegSetValueExW(key, u"", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  size = sizeof read;
  // The value was written under an empty name and is read with a null one: both mean the default
  // value.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, read, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(type, REG_BINARY);
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, AccessIsWhatTheKeyWasOpenedFor) {
  RegCloseKey(Create(u"K"));
  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_READ, &reader), ERROR_SUCCESS);
  const BYTE data[] = {1};
  EXPECT_EQ(RegSetValueExW(reader, u"V", 0, REG_BINARY, data, 1), ERROR_ACCESS_DENIED);
  HKEY writer = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(writer, u"V", 0, REG_BINARY, data, 1), ERROR_SUCCESS);
  DWORD size = 0;
  // Write access does not imply read access; even asking for the size alone is denied.
  EXPECT_EQ(RegQueryValueExW(writer, u"V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(reader);
  RegCloseKey(writer);
}

TEST_F(RegistryStoreTest, AFailedWriteKeepsTheOldValueAndLeavesNoTemporaryFile) {
  HKEY key = Create(u"K");
  const BYTE old_data[] = {'o', 'l', 'd'};
  ASSERT_EQ(RegSetValueExW(key, u"V", 0, REG_BINARY, old_data, 3), ERROR_SUCCESS);
  // The key's folder taken away under an open key: the write fails whole.
  fs::remove_all(Store() / "K");
  const BYTE new_data[] = {'n', 'e', 'w'};
  EXPECT_NE(RegSetValueExW(key, u"V", 0, REG_BINARY, new_data, 3), ERROR_SUCCESS);
  // The write must not bring the key's folder back either.
  EXPECT_FALSE(fs::exists(Store() / "K"));
  RegCloseKey(key);

  key = Create(u"K");
  ASSERT_EQ(RegSetValueExW(key, u"V", 0, REG_BINARY, old_data, 3), ERROR_SUCCESS);
  if (geteuid() != 0) {
    // A folder that refuses new files (not enforced for root).
    fs::permissions(Store() / "K", fs::perms::owner_read | fs::perms::owner_exec);
    // Read and execute permission still let the folder be listed and entered, but no new file can
    // be made in it, so the write fails before the old value is touched.
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_BINARY, new_data, 3), ERROR_ACCESS_DENIED);
    fs::permissions(Store() / "K", fs::perms::owner_all);
  }
  BYTE read[8] = {};
  DWORD size = sizeof read;
  ASSERT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, read, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read), size), "old");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Store() / "K")) {
    (void)entry;
    ++files;
  }
  // Exactly one file, the value itself; a leftover temporary file would make it two.
  EXPECT_EQ(files, 1);
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, HandlesAreChecked) {
  HKEY key = Create(u"K");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // `key` is both the stale parent and the output, so its value is not relied on after this call.
  EXPECT_EQ(RegOpenKeyExW(key, u"X", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryStoreTest, ANewKeyAppearsInTheStoreWithItsFirstValue) {
  HKEY key = Create(u"K");
  // Found by this process at once, but not yet in the store where other processes look.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_READ, &again), ERROR_SUCCESS);
  RegCloseKey(again);
  // Creation alone stays inside the process; the folder shows up only after the SetValue below.
  EXPECT_FALSE(fs::exists(Store() / "K"));
  SetValue(key);
  EXPECT_EQ(Entries(Store()), std::set<std::string>{"K"});
  EXPECT_EQ(Entries(Store() / "K"), std::set<std::string>{"@V"});
  RegCloseKey(key);

  // A key that never gets a value appears when its process ends.
  ASSERT_TRUE(InChild([] {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Empty", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    RegCloseKey(key);
    // std::exit runs the exit handlers, which the _exit in InChild would skip, and the key appears
    // only because of them. The return after it is never reached and just gives the lambda its
    // bool type.
    std::exit(0);
    return true;
  }));
  EXPECT_EQ(Entries(Store()), (std::set<std::string>{"Empty", "K"}));
}

TEST_F(RegistryStoreTest, ConcurrentFirstStartsAllReadTheValue) {
  constexpr int kRounds = 100;
  constexpr int kProcesses = 8;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path home = home_ / std::to_string(round);
    fs::create_directories(home);
    // Each round gets an empty store of its own, so all eight children face a missing key again;
    // they inherit the variable through fork.
    test_support::ScopedEnvironmentVariable round_home("XDG_CONFIG_HOME", home.string());
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        // The read below ends only when every copy of the write end is closed, so a child that
        // kept its own would wait forever.
        close(gate[1]);
        char byte;
        (void)!read(gate[0], &byte, 1);  // every start goes at once when the gate closes
        _exit(StartAsThePluginDoes() ? 0 : 1);
      }
      children.push_back(child);
    }
    close(gate[0]);
    // This closes the last write end once all children exist, and their blocked reads return end
    // of file together.
    close(gate[1]);
    int refused = 0;
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++refused;
    }
    // Checked only after every child has been waited for, so a failure leaves no process running
    // in the store.
    ASSERT_EQ(refused, 0) << "round " << round;
    // The key, and nothing a lost race built beside it.
    EXPECT_EQ(Entries(home / "larkspur" / "registry" / "Software" / "Maker"),
              std::set<std::string>{"Some App"});
  }
}

TEST_F(RegistryStoreTest, AStartKilledAfterCreatingTheKeyLeavesAStoreThatStarts) {
  const pid_t child = fork();
  if (child == 0) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kAppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    // SIGKILL cannot be caught, so no exit handler gets to put the new key into the store.
    raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  HKEY key = nullptr;
  // The parent never created this key itself, so it sees only what is in the store, and the key
  // had no value yet.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kAppKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(InChild(StartAsThePluginDoes));
  // The second start finds the key and takes the open path, whereas the first had to create it.
  EXPECT_TRUE(InChild(StartAsThePluginDoes));
  // What the killed start left was cleared by the next one.
  EXPECT_EQ(Entries(Store() / "Software" / "Maker"), std::set<std::string>{"Some App"});
}

TEST_F(RegistryStoreTest, OnlyARegularFileOfBoundedSizeReadsAsAValue) {
  HKEY key = Create(u"K");
  SetValue(key);
  const fs::path value = Store() / "K" / "@F";
  BYTE data[16];
  DWORD size = sizeof data;
  auto query = [&] {
    // The call overwrites `size`, so it is set back to the buffer's capacity before each query.
    size = sizeof data;
    return RegQueryValueExW(key, u"F", nullptr, nullptr, data, &size);
  };
  // A file of 100 MB.
  const int big = open(value.c_str(), O_CREAT | O_WRONLY, 0600);
  // ftruncate only sets the length, 104857600 bytes, without writing data, so the test stays
  // quick.
  ASSERT_EQ(ftruncate(big, 100 << 20), 0);
  close(big);
  EXPECT_EQ(query(), ERROR_FILE_NOT_FOUND);
  fs::remove(value);
  // A FIFO whose writer never writes.
  ASSERT_EQ(mkfifo(value.c_str(), 0600), 0);
  // Opening for both reading and writing does not wait for a peer and keeps a writer present, so a
  // plain blocking read of the FIFO would hang instead of seeing end of file.
  const int writer = open(value.c_str(), O_RDWR | O_NONBLOCK);
  EXPECT_EQ(query(), ERROR_FILE_NOT_FOUND);
  close(writer);
  fs::remove(value);
  // A device.
  fs::create_symlink("/dev/zero", value);
  // The link leads to a device that never ends, so a read up to end of file would not return.
  EXPECT_EQ(query(), ERROR_FILE_NOT_FOUND);
  fs::remove(value);

  // The largest value that is written reads back; a larger one is refused.
  std::vector<BYTE> largest(1u << 20, 'x');
  // The limit is inclusive: 1048576 bytes are accepted, and the 1048577 bytes tried below are not.
  ASSERT_EQ(RegSetValueExW(key, u"F", 0, REG_BINARY, largest.data(), largest.size()),
            ERROR_SUCCESS);
  std::vector<BYTE> back(largest.size());
  size = back.size();
  EXPECT_EQ(RegQueryValueExW(key, u"F", nullptr, nullptr, back.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(back, largest);
  largest.push_back('x');
  EXPECT_EQ(RegSetValueExW(key, u"F", 0, REG_BINARY, largest.data(), largest.size()),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryStoreTest, RootFollowsTheEnvironment) {
  EXPECT_EQ(registry_store::Root(), Store());
  test_support::ScopedEnvironmentVariable relative("XDG_CONFIG_HOME", "relative/ignored");
  const std::string home = getenv("HOME") ? getenv("HOME") : "/";
  // A relative XDG_CONFIG_HOME counts as unset, so the root falls back to .config under the home
  // folder.
  EXPECT_EQ(registry_store::Root(), fs::path(home) / ".config" / "larkspur" / "registry");
}

}  // namespace

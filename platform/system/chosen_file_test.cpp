// The check of a file chosen for a file input: only a regular file is chosen, and the check
// never waits (a FIFO in the path once held the host until someone wrote to it).
#include "platform/system/chosen_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/system/win32.h"
#include "testing/support/test_support.h"

namespace {

TEST(ChosenFileTest, OnlyARegularFileIsChosenAndTheCheckNeverWaits) {
  test_support::TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "report.pdf";
  std::ofstream(file) << "pdf";
  std::filesystem::create_symlink(file, folder.path() / "link.pdf");
  const std::filesystem::path fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer holds this one open, so that a check that reads it does not wait but answers.
  const std::filesystem::path written_fifo = folder.path() / "written-fifo";
  ASSERT_EQ(mkfifo(written_fifo.c_str(), 0600), 0);
  const int writer = open(written_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);

  const struct {
    std::string path;
    HRESULT status;
    std::string absolute;
  } cases[] = {
      {file.string(), S_OK, file.string()},
      {(folder.path() / "link.pdf").string(), S_OK, (folder.path() / "link.pdf").string()},
      {(folder.path() / "missing.pdf").string(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ""},
      {folder.path().string(), E_INVALIDARG, ""},
      {written_fifo.string(), E_INVALIDARG, ""},
      {"/dev/null", E_INVALIDARG, ""},
      {fifo.string(), E_INVALIDARG, ""},  // no writer: opening it to read would wait for one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string absolute = "left over";
    EXPECT_EQ(CheckChosenFile(c.path, &absolute), c.status);
    EXPECT_EQ(absolute, c.absolute);
  }
  close(writer);
}

}  // namespace

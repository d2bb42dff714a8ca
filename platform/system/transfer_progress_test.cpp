// The progress line on a terminal, driven by a clock the test moves.
#include "platform/system/transfer_progress.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

namespace transfer_progress {
namespace {

using std::chrono::milliseconds;

class ProgressLineTest : public ::testing::Test {
 protected:
  std::chrono::steady_clock::time_point now_{};
  std::ostringstream out_;
  // Declared last: it keeps a reference to out_ and asks the lambda for now_ each time, so moving
  // now_ moves its clock.
  ProgressLine line_{out_, [this] { return now_; }};
};

TEST_F(ProgressLineTest, AQuickTransferShowsNothing) {
  line_.Begin(Kind::kPageLoad, "http://127.0.0.1:8080/");
  now_ += milliseconds(900);
  line_.Update(5000, 5000);
  line_.End(true);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(ProgressLineTest, ALongDownloadShowsBytesTotalAndRateThenEndsTheLine) {
  line_.Begin(Kind::kDownload, "http://user:pw@127.0.0.1:8080/big.bin");
  now_ += milliseconds(2000);
  // 3 MiB of 12 MiB is 25%, and over 2 s it makes 1.5 MiB/s. Begin has already cut the user name
  // and password from the address.
  line_.Update(3 << 20, 12 << 20);
  EXPECT_EQ(out_.str(),
            "\rdownloading http://127.0.0.1:8080/big.bin: 3.0 MiB of 12.0 MiB (25%), 1.5 MiB/s"
            "\x1b[K");
  // Redrawn no faster than ten times a second.
  out_.str("");
  now_ += milliseconds(50);
  line_.Update(4 << 20, 12 << 20);
  EXPECT_EQ(out_.str(), "");
  // Now 4 s since Begin: 12 MiB / 4 s is 3.0 MiB/s. End adds only the line break, because the last
  // drawing already shows the final count.
  now_ += milliseconds(1950);
  line_.Update(12 << 20, 12 << 20);
  line_.End(true);
  EXPECT_EQ(out_.str(),
            "\rdownloading http://127.0.0.1:8080/big.bin: 12.0 MiB of 12.0 MiB (100%), 3.0 MiB/s"
            "\x1b[K\n");
}

TEST_F(ProgressLineTest, AnUnknownTotalAndAFailureAreSaid) {
  line_.Begin(Kind::kPageLoad, "http://127.0.0.1:8080/slow");
  // Exactly one second is enough to draw, as only less than that stays quiet. A total of 0 leaves
  // out the "of" part and the percentage.
  now_ += milliseconds(1000);
  line_.Update(512, 0);
  line_.End(false);
  EXPECT_EQ(out_.str(), "\rloading http://127.0.0.1:8080/slow: 512 B, 512 B/s\x1b[K, failed\n");
}

TEST(TransferTest, ReportsToTheListenerSetAndEndsInFailureUnlessToldOtherwise) {
  struct Recorder : Listener {
    std::string seen;
    void Begin(Kind, const std::string& url) override { seen += "begin " + url + ";"; }
    void Update(uint64_t bytes, uint64_t total) override {
      seen += std::to_string(bytes) + "/" + std::to_string(total) + ";";
    }
    void End(bool succeeded) override { seen += succeeded ? "ok" : "failed"; }
  } recorder;
  SetListener(&recorder);
  {
    Transfer transfer(Kind::kDownload, "file:///a");
    // The negative total reaches the listener as 0. Succeeded is not called, so the end of the
    // block reports a failure.
    Transfer::CurlProgress(&transfer, -1, 10, 0, 0);  // libcurl's unknown total
  }
  // Unset before recorder goes out of scope, since SetListener keeps the bare pointer.
  SetListener(nullptr);
  EXPECT_EQ(recorder.seen, "begin file:///a;10/0;failed");
}

// Out of memory while the line is drawn: inside libcurl (Update) no exception may pass, and in
// the transfer's destructor (End) one would end the process.
TEST(TransferTest, AListenerThatFailsEndsNothing) {
  struct Failing : Listener {
    void Begin(Kind, const std::string&) override {}
    void Update(uint64_t, uint64_t) override { throw std::bad_alloc(); }
    void End(bool) override { throw std::bad_alloc(); }
  } failing;
  SetListener(&failing);
  {
    Transfer transfer(Kind::kPageLoad, "http://127.0.0.1/");
    // libcurl aborts a transfer when this callback returns nonzero, so 0 is expected even though
    // the listener threw.
    EXPECT_EQ(Transfer::CurlProgress(&transfer, 100, 10, 0, 0), 0);
    transfer.Update(20, 100);
  }
  SetListener(nullptr);
}

}  // namespace
}  // namespace transfer_progress

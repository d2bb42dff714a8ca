// The network side's costs on the way to a document: URL parsing, encoding detection and
// decoding (MB/s), and loading a page over loopback HTTP and from a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/net/fetcher.h"
#include "testing/site/test_site.h"
#include "web/encoding/encoding.h"
#include "web/url/url.h"

namespace {

namespace fs = std::filesystem;

void BM_ParseAbsoluteUrl(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        web::url::ParseUrl("https://www.Example.com:443/path/to/../page.html?query=1&b=2#top"));
  }
}
BENCHMARK(BM_ParseAbsoluteUrl);

void BM_ResolveRelativeUrl(benchmark::State& state) {
  const std::optional<web::url::Url> base =
      web::url::ParseUrl("http://example.org/a/b/c/page.html?x=1");
  for (auto _ : state) {
    benchmark::DoNotOptimize(web::url::ParseUrl("../images/photo%20one.png?size=large", &*base));
  }
}
BENCHMARK(BM_ResolveRelativeUrl);

// Markup-like text in the encoding: ASCII tags around words of the encoding's own script.
std::string Page(const char* encoding, size_t bytes) {
  std::string words =
      std::string(encoding) == "Shift_JIS"
          ? "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87"
          : "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 10 \xE2\x80\x9Cquoted\xE2\x80\x9D";
  std::string utf8;
  while (utf8.size() < bytes) utf8 += "<td class=\"cell\">" + words + "</td>\n";
  return web::encoding::EncodeFromUtf8(utf8, encoding, true);
}

void BM_DecodeToUtf8(benchmark::State& state, const char* encoding) {
  const std::string bytes = Page(encoding, 1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(web::encoding::DecodeToUtf8(bytes, encoding));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(BM_DecodeToUtf8, utf8, "UTF-8");
BENCHMARK_CAPTURE(BM_DecodeToUtf8, windows1252, "windows-1252");
BENCHMARK_CAPTURE(BM_DecodeToUtf8, shift_jis, "Shift_JIS");
BENCHMARK_CAPTURE(BM_DecodeToUtf8, koi8r, "KOI8-R");

void BM_DetectEncoding(benchmark::State& state) {
  const std::string head =
      "<!DOCTYPE html><html lang=en><head><!-- site header -->"
      "<link rel=stylesheet href=/s.css><title>A page</title>"
      "<meta name=viewport content=\"width=device-width\"><meta charset=\"shift_jis\">";
  for (auto _ : state) benchmark::DoNotOptimize(web::encoding::DetectEncoding(head, ""));
}
BENCHMARK(BM_DetectEncoding);

// The framework calls SetUp before and TearDown after each run of a benchmark, outside the timed
// loop, so both benchmarks below load an identical page.
class LoadFixture : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    root_ = fs::temp_directory_path() / ("larkspur-net-bench-" + std::to_string(getpid()));
    fs::create_directories(root_);
    std::ofstream(root_ / "page.html", std::ios::binary) << Page("windows-1252", 1 << 20);
    site_.start(root_.string());
  }
  void TearDown(const benchmark::State&) override {
    // The server stops before the directory it was started on is deleted.
    site_.stop();
    fs::remove_all(root_);
  }

 protected:
  fs::path root_;
  testsite::TestSite site_;
};

BENCHMARK_F(LoadFixture, HttpPageOneMiB)(benchmark::State& state) {
  net::Fetcher fetcher;
  net::FetchRequest request;
  request.url = site_.url("/page.html");
  size_t bytes = 0;
  // Summing the received bodies bases the throughput on bytes that arrived; an empty body adds
  // nothing.
  for (auto _ : state) bytes += fetcher.Fetch(request).body.size();
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

BENCHMARK_F(LoadFixture, FilePageOneMiB)(benchmark::State& state) {
  net::Fetcher fetcher;
  net::FetchRequest request;
  request.url = "file://" + (root_ / "page.html").string();
  size_t bytes = 0;
  for (auto _ : state) bytes += fetcher.Fetch(request).body.size();
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK_MAIN();

// Where the html5lib conformance data is: in the checkout (tests/corpus), else beside it
// (../shared/corpus). Header-only: every test program knows LARKSPUR_SOURCE_DIR.
#pragma once

#include <filesystem>
#include <string_view>

namespace test_support {

// The folder of one part of the corpus ("tokenizer", "tree-construction", "encoding"), or the
// place it was first looked for when it is nowhere (the caller then skips, loudly).
inline std::filesystem::path Html5libCorpus(std::string_view part) {
  const std::filesystem::path source(LARKSPUR_SOURCE_DIR);
  const std::filesystem::path in_checkout = source / "tests/corpus/html5lib-tests" / part;
  for (const std::filesystem::path& candidate :
       {in_checkout, source / "../shared/corpus/html5lib-tests" / part}) {
    if (std::filesystem::is_directory(candidate)) return candidate;
  }
  return in_checkout;
}

}  // namespace test_support

/*
 * Checks ParseCommandLine by itself, without a plug-in: what a valid line yields, and that each
 * kind of wrong option throws.
 */
#include "host/program/command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using larkspur_host::CommandLine;
using larkspur_host::ParseCommandLine;

// Mixes both ways of giving a value with options that take none.
TEST(CommandLine, OptionsThenCommand) {
  CommandLine line = ParseCommandLine({"--plugin", "/x/P.fmx", "--host-version=80",
                                       "--keep-unregistered", "--headless", "--browser=chromium",
                                       "--wait-limit", "0", "call", "--kind", "Lksp_GetURL"});
  EXPECT_EQ(line.plugin_path, "/x/P.fmx");
  EXPECT_EQ(line.host_version, 80);
  EXPECT_TRUE(line.keep_unregistered);
  using Setting = std::pair<std::string, std::string>;
  // The pairs come in the order of the command line, not in that of the option table, where
  // --browser is first.
  EXPECT_EQ(line.settings, (std::vector<Setting>{{"LARKSPUR_HEADLESS", "1"},
                                                 {"LARKSPUR_BROWSER", "chromium"},
                                                 {"LARKSPUR_WAIT_LIMIT", "0"}}));
  EXPECT_EQ(line.command, "call");
  // Options after the command belong to it.
  EXPECT_EQ(line.arguments, (std::vector<std::string>{"--kind", "Lksp_GetURL"}));

  CommandLine dashes = ParseCommandLine({"--", "--odd-command"});
  EXPECT_EQ(dashes.command, "--odd-command");
  EXPECT_EQ(ParseCommandLine({}).command, "");
}

TEST(CommandLine, UsageErrors) {
  // The proxy without a scheme and the one with ftp fail the same prefix test. "-1" is taken as
  // the value of --wait-limit and then refused, and "--plugin" alone fails because no word follows
  // it.
  const std::vector<std::vector<std::string>> cases = {
      {"--plugin"},
      {"--plugin="},
      {"--host-version", "70000"},
      {"--host-version", "5x"},
      {"--browser", "netscape"},
      {"--wait-limit", "-1"},
      {"--dialogs", "ask"},
      {"--auto-wait", "soon"},
      {"--viewport", "1280"},
      {"--viewport", "0x720"},
      {"--viewport", "1280x720x2"},
      {"--viewport=12000x720"},
      {"--proxy", "127.0.0.1:3128"},
      {"--proxy=ftp://127.0.0.1:21"},
      {"--codepage", "NO-SUCH-PAGE"},
      {"--headless=yes"},
      {"--frobnicate"},
  };
  for (const auto& args : cases) {
    // Names the option in a failure message, since the check itself is the same line for each
    // case.
    SCOPED_TRACE(args[0]);
    EXPECT_THROW(ParseCommandLine(args), std::invalid_argument);
  }
}

}  // namespace

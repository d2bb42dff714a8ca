/*
 * Turns the words after the program name into a CommandLine and holds the help text.
 * ParseCommandLine takes options up to the first word without a leading dash; that word becomes
 * the command, and the words after it are passed on unread as its arguments. Options that stand
 * for an environment variable are looked up in one table, checked by CheckSetting and collected as
 * pairs in the order given. Nothing here changes the environment; that is left to the caller. A
 * usage error leaves by exception, so a caller never gets a half-filled result.
 */
#include "host/program/command_line.h"

#include <stdexcept>

#include "platform/system/code_page.h"

namespace larkspur_host {
namespace {

// Ties an option to the environment variable that its value is meant for.
struct SettingOption {
  const char* option;
  const char* variable;
};

// An option listed here needs no code of its own in ParseCommandLine: both the "--option value"
// and the "--option=value" form work. If its values are restricted, CheckSetting needs a test for
// it, and UsageText describes it separately. --headless and --insecure are not listed because they
// can stand without a value, while a listed option takes the next word when it has no "=".
constexpr SettingOption kSettingOptions[] = {
    {"--browser", "LARKSPUR_BROWSER"},           {"--chromium", "LARKSPUR_CHROMIUM"},
    {"--cdp-endpoint", "LARKSPUR_CDP_ENDPOINT"}, {"--codepage", "LARKSPUR_CODEPAGE"},
    {"--wait-limit", "LARKSPUR_WAIT_LIMIT"},     {"--debug-log", "LARKSPUR_DEBUG_LOG"},
    {"--dialogs", "LARKSPUR_DIALOGS"},           {"--auto-wait", "LARKSPUR_AUTO_WAIT"},
    {"--viewport", "LARKSPUR_VIEWPORT"},         {"--data", "LARKSPUR_DATA"},
    {"--profile", "LARKSPUR_PROFILE"},           {"--user-agent", "LARKSPUR_USER_AGENT"},
    {"--ca-file", "LARKSPUR_CA_FILE"},           {"--proxy", "LARKSPUR_PROXY"},
};

// Refuses empty text, signs, blanks and fractions, so "-1" and "5x" both fail. The length is not
// limited: a caller that converts the text has to bound it first, since std::stoul throws
// std::out_of_range, not std::invalid_argument, for a number too large.
bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// WIDTHxHEIGHT, each from 1 to 10000.
bool IsViewport(const std::string& text) {
  // Splits at the first x. "1280x720x2" becomes "1280" and "720x2", and the second part fails the
  // digit test; "x720" fails because its first part is empty.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  for (const std::string& part : {text.substr(0, x), text.substr(x + 1)}) {
    // The order of the tests matters: std::stoul is reached with one to five digits, which it can
    // always convert. "12000" passes the length test and fails the upper bound; "0" fails the
    // lower one. Leading zeros count towards the five digits.
    if (!IsDigits(part) || part.size() > 5 || std::stoul(part) < 1 || std::stoul(part) > 10000)
      return false;
  }
  return true;
}

// Throws when the value does not suit the option and returns silently otherwise. An option without
// a test here, such as --chromium or --data, takes any text, an empty one included.
void CheckSetting(const std::string& option, const std::string& value) {
  if (option == "--browser" && value != "embedded" && value != "chromium")
    throw std::invalid_argument("--browser takes embedded or chromium, not '" + value + "'");
  if (option == "--dialogs" && value != "accept" && value != "dismiss")
    throw std::invalid_argument("--dialogs takes accept or dismiss, not '" + value + "'");
  // 0 passes and means no wait.
  if (option == "--auto-wait" && !IsDigits(value))
    throw std::invalid_argument("--auto-wait takes a number of seconds, not '" + value + "'");
  if (option == "--viewport" && !IsViewport(value))
    throw std::invalid_argument("--viewport takes WIDTHxHEIGHT, not '" + value + "'");
  if (option == "--proxy" && value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0 &&
      value.rfind("socks5://", 0) != 0)
    throw std::invalid_argument("--proxy takes an http://, https:// or socks5:// address");
  if (option == "--wait-limit" && !IsDigits(value))
    throw std::invalid_argument("--wait-limit takes a number of seconds, not '" + value + "'");
  // The name is tried out by asking for a conversion: what counts is whether ToUtf16 accepts it,
  // and the converted text is dropped. An empty name is refused before the call.
  if (option == "--codepage") {
    std::u16string ignored;
    if (value.empty() || !code_page::ToUtf16("", value, ignored))
      throw std::invalid_argument("unknown code page '" + value + "'");
  }
}

}  // namespace

// The index i is shared by the loop, by value_of and by the lines after the loop, so it is
// declared outside. With "--wait-limit 0 call --kind", value_of moves i from 0 to 1 to take "0",
// the loop steps to 2 and stops at "call", and "--kind" is left as the command's argument.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  size_t i = 0;
  // The value of an option: "--option=value" or "--option value".
  auto value_of = [&](const std::string& arg, const std::string& option) -> std::string {
    // Must be called only after is() has matched: an argument longer than the option's name then
    // has "=" right behind the name, and the + 1 skips it. "--plugin=" gives an empty value and
    // does not take the next word.
    if (arg.size() > option.size()) return arg.substr(option.size() + 1);
    // The next word is taken whatever it looks like, even with a leading dash. That lets
    // "--debug-log -" work, and "--wait-limit -1" is refused by the check of the value instead of
    // being read as another option.
    if (i + 1 >= args.size()) throw std::invalid_argument(option + " needs a value");
    return args[++i];
  };
  // The "=" belongs to the prefix compared, so an option does not match a longer one that merely
  // starts with the same letters: "--host" is not taken for "--host-version".
  auto is = [](const std::string& arg, const std::string& option) {
    return arg == option || arg.rfind(option + "=", 0) == 0;
  };
  for (; i < args.size(); ++i) {
    // The reference stays on this word when value_of moves i on, so messages and comparisons
    // further down still see the option and not its value.
    const std::string& arg = args[i];
    // Leaves i on the word that ended the options, which is then taken as the command.
    if (arg.empty() || arg[0] != '-') break;
    // Steps over the "--" itself, so that the next word is the command even if it starts with a
    // dash: "-- --odd-command" runs a command named "--odd-command".
    if (arg == "--") {
      ++i;
      break;
    }
    // Help and version are just noted and the loop goes on, so a wrong option after --help still
    // throws.
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--keep-unregistered") {
      line.keep_unregistered = true;
    } else if (is(arg, "--plugin")) {
      line.plugin_path = value_of(arg, "--plugin");
      // An empty plugin_path stands for the default plug-in, so an empty value has to be refused
      // here or it would silently load that one.
      if (line.plugin_path.empty()) throw std::invalid_argument("--plugin needs a path");
    } else if (is(arg, "--host-version")) {
      std::string value = value_of(arg, "--host-version");
      // The length is tested before std::stoul, which keeps the conversion in range. The bound of
      // 65535 is what a uint16_t holds: without it 70000 would be cut to 4464 by the cast below.
      if (!IsDigits(value) || value.size() > 5 || std::stoul(value) > 65535)
        throw std::invalid_argument("--host-version takes a number from 0 to 65535, not '" + value +
                                    "'");
      line.host_version = static_cast<uint16_t>(std::stoul(value));
    } else if (arg == "--insecure") {
      // Takes no value: "--insecure=1" matches no branch and ends as an unknown option.
      line.settings.emplace_back("LARKSPUR_INSECURE", "1");
    } else if (arg == "--headless") {
      // Has to come before the next branch, because is() matches the bare word too, and cutting a
      // value out of it would start past its end and throw std::out_of_range. The next word is not
      // taken as a value: in "--headless 0" the "0" becomes the command.
      line.settings.emplace_back("LARKSPUR_HEADLESS", "1");
    } else if (is(arg, "--headless")) {
      // sizeof counts the literal's closing null, so it is 10 + 1 = 11, the length of
      // "--headless=", and the value starts right after the "=". With nothing behind the "=" the
      // value is empty and is refused.
      std::string value = arg.substr(sizeof "--headless");
      if (value != "0" && value != "1")
        throw std::invalid_argument("--headless= takes 0 or 1, not '" + value + "'");
      line.settings.emplace_back("LARKSPUR_HEADLESS", value);
    } else {
      bool known = false;
      for (const SettingOption& setting : kSettingOptions) {
        if (!is(arg, setting.option)) continue;
        std::string value = value_of(arg, setting.option);
        // The check comes before the pair is stored and is given the option's name from the table,
        // not the word typed, which may carry "=value".
        CheckSetting(setting.option, value);
        // An option given twice adds two pairs, in the order given; the earlier one is not
        // replaced.
        line.settings.emplace_back(setting.variable, value);
        known = true;
        break;
      }
      // The break above leaves just the search through the table, so the flag is what tells a
      // match from a search that ran to the end.
      if (!known) throw std::invalid_argument("unknown option " + arg);
    }
  }
  // With no words left the command stays empty. The increment moves i past the command, so that it
  // is not repeated among the arguments.
  if (i < args.size()) line.command = args[i++];
  // When i is at the end the range is empty, and so is the list of arguments.
  line.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return line;
}

// A fixed text: the defaults and limits in it are not taken from the code, so a change to the
// option table, to CheckSetting or to the default host version has to be repeated here. The raw
// string ends at the first closing parenthesis followed directly by a double quote, so the help
// can't contain that pair. The text begins right after the opening parenthesis, which avoids an
// empty first line.
std::string UsageText() {
  return R"(Usage: larkspur [OPTION...] [COMMAND [ARG...]]

Loads the Larkspur plug-in and calls its functions, evaluates calculations or runs scripts.

Commands:
  functions                 list the plug-in's functions, one a line, tab-separated: name,
                            prototype, least and most arguments (-1: no limit), flags as
                            0x%04X hexadecimal; with --keep-unregistered, functions the
                            plug-in removed again follow with a sixth field "unregistered"
  call [--kind] NAME [ARG...]
                            call function NAME with text arguments and print its result and
                            a newline; --kind first prints "<return code><TAB><kind>", the
                            kind being unset, text or number
  eval CALC                 evaluate a calculation and print its value
  run [--trace] [--report REPORT] [--param TEXT] FILE [SCRIPT]
                            run script SCRIPT of FILE (its first script when none is named);
                            --param gives it TEXT as Get ( ScriptParameter ) (default empty);
                            --trace writes each step to standard error as it runs: file and
                            line, the step, the value it computed or the variable it set,
                            and each plug-in call with its arguments and return code
                            (secrets shown as <secret>); --report writes the same, with
                            each call's debug lines and the page after it (a picture, or
                            its markup on the embedded engine), to the HTML page REPORT,
                            rewritten after each step (LARKSPUR_REPORT)
  check FILE...             read each script file and every calculation in it, run nothing,
                            and list each error as FILE:LINE:COLUMN: message
  repl                      read and evaluate calculations interactively
  data create TABLE FIELD...
  data import TABLE FILE.csv
  data export TABLE [FILE.csv]
  data show [TABLE]         the data file (--data): make a table or add fields; append the
                            records of a CSV file (RFC 4180, UTF-8, a header row of field
                            names; the table is made when it is new); write a table as CSV
                            (to standard output without FILE); show a table (aligned on a
                            terminal, else tab-separated), or every table and its fields
  prefs                     open the plug-in's preferences dialog on this terminal (exit 1
                            when the process has no terminal)
With no command on a terminal, larkspur starts repl.

Options (before the command):
  --plugin PATH             the plug-in to load (default: Larkspur.fmx beside this program,
                            else in its library folder ../lib/larkspur)
  --host-version N          interface version announced to the plug-in (default 57)
  --keep-unregistered       keep the functions a plug-in unregisters: functions lists them
                            and call still reaches them
  --browser NAME            browser engine: embedded (default) or chromium
                            (sets LARKSPUR_BROWSER)
  --chromium PATH           the Chromium binary (LARKSPUR_CHROMIUM; default: found on PATH)
  --cdp-endpoint URL        attach to a running browser's DevTools endpoint
                            (LARKSPUR_CDP_ENDPOINT)
  --headless, --headless=0|1
                            run Chromium headless or not (LARKSPUR_HEADLESS; default:
                            headless unless a display is set)
  --codepage NAME           the ANSI code page, also the host's native text encoding
                            (LARKSPUR_CODEPAGE; default UTF-8)
  --wait-limit SECONDS      how long a page may take to load, 0 for no limit
                            (LARKSPUR_WAIT_LIMIT; default 300)
  --debug-log FILE          append debug output to FILE, - for standard error
                            (LARKSPUR_DEBUG_LOG; default: discarded)
  --dialogs accept|dismiss  how the dialogs a page opens are answered (alert, confirm,
                            prompt: its default text; LARKSPUR_DIALOGS; default accept)
  --auto-wait SECONDS       how long an action on an element found by a selector waits for
                            it to be there, visible and enabled, 0 for no wait
                            (LARKSPUR_AUTO_WAIT; default 5)
  --viewport WIDTHxHEIGHT   the page's viewport in CSS pixels (LARKSPUR_VIEWPORT; default
                            1280x720)
  --data FILE               the data file scripts keep their records in, made on first use
                            (LARKSPUR_DATA; default: none)
  --profile DIR             keep the browser's session in DIR from one run to the next: Chromium's
                            profile, the embedded engine's DIR/cookies.txt (LARKSPUR_PROFILE)
  --user-agent TEXT         the user agent of every request of both engines
                            (LARKSPUR_USER_AGENT; default: each engine's own)
  --ca-file FILE            a PEM file of certificate authorities trusted besides the
                            system's (LARKSPUR_CA_FILE)
  --insecure                accept any server certificate, a debug line for each page so
                            accepted (sets LARKSPUR_INSECURE=1)
  --proxy URL               the proxy: http://, https:// or socks5://, with an optional
                            user:password@ (LARKSPUR_PROXY; default: unset, then
                            http_proxy, https_proxy, all_proxy and no_proxy as curl reads them)
  -h, --help                show this text
  --version                 show the program's version
An option that takes a value also accepts the form --option=VALUE. Arguments and results are
UTF-8.

Environment:
  LARKSPUR_BROWSER          embedded or chromium (default embedded)
  LARKSPUR_CHROMIUM         the Chromium binary (default: chromium found on PATH)
  LARKSPUR_CDP_ENDPOINT     DevTools endpoint of a running browser (default: unset, launch)
  LARKSPUR_HEADLESS         1 or 0 (default: headless unless a display is set, DISPLAY or
                            WAYLAND_DISPLAY)
  LARKSPUR_CODEPAGE         the ANSI code page (default UTF-8)
  LARKSPUR_WAIT_LIMIT       seconds a page may take to finish loading, and a process waits
                            for another that holds the data file, 0: no limit (default 300)
  LARKSPUR_DEBUG_LOG        debug lines: a file, or - for standard error (default: unset,
                            discarded); Chromium's own output goes to FILE.chromium beside it
  LARKSPUR_DEBUG_LOG_LEVEL  info or trace: trace adds object addresses, interface names and
                            status numbers to the debug lines, and Chromium's own output to
                            standard error with -  (default info)
  LARKSPUR_CHROMIUM_TRACE   1: the Chromium engine's DevTools messages go to the debug lines too,
                            typed values withheld (default: unset)
  LARKSPUR_DIALOGS          accept or dismiss: how a page's dialogs are answered
                            (default accept)
  LARKSPUR_AUTO_WAIT        seconds an action on an element found by a selector waits for it
                            to be there, visible and enabled, 0: no wait (default 5)
  LARKSPUR_VIEWPORT         the page's viewport, WIDTHxHEIGHT in CSS pixels (default 1280x720)
  LARKSPUR_REPORT           the HTML report of every `run` (default: unset, none)
  LARKSPUR_REPORT_PICTURES  changes, errors or none: when a report shows the page, after each
                            call that may change it or only at errors (default changes)
  LARKSPUR_DATA             the data file (an SQLite database) of records (default: unset,
                            none)
  LARKSPUR_CONNECT_TIMEOUT  seconds to connect to a server (default 10)
  LARKSPUR_LOAD_TIMEOUT     seconds a page load may take, never more than the wait limit
                            (default 60)
  LARKSPUR_MAX_PAGE_BYTES   the largest page or download the embedded engine takes, in bytes
                            (default 67108864)
  LARKSPUR_PROFILE          a folder that keeps the browser's session (cookies) from one run to
                            the next, one process at a time (default: unset, nothing kept)
  LARKSPUR_USER_AGENT       the user agent of every request (default: each engine's own)
  LARKSPUR_CA_FILE          a PEM file of authorities trusted besides the system's
                            (default: unset)
  LARKSPUR_INSECURE         1: any server certificate is accepted (default 0)
  LARKSPUR_PROXY            the proxy of every request; loopback never goes through a proxy
                            (default: unset, the *_proxy variables)
  XDG_CONFIG_HOME           where the per-user store lives (default ~/.config)
  XDG_STATE_HOME            where the REPL keeps its history (default ~/.local/state)

Files:
  $XDG_CONFIG_HOME/larkspur/registry/
                            the per-user store: the plug-in's preferences (the number pattern)
  $XDG_STATE_HOME/larkspur/history
                            the REPL's history, readable by its owner only

A function that returns an error code is reported on standard error with its reason, as
"larkspur: NAME: error CODE: REASON"; Get ( LastError ) gives the code, Get ( LastErrorDetail )
the reason.

Exit status:
  0  success
  1  something ran and failed: a function returned an error code (under run, one that no
     Get ( LastError ) read afterwards), a browser could not be started or reached, a
     calculation or script step failed; or check found an error
  2  usage error, nothing ran: a bad option or argument, an unknown function or script, a wrong
     number of arguments, a calculation or script file that cannot be read
  3  the plug-in could not be loaded or refused to start

See larkspur(1) for more.
)";
}

}  // namespace larkspur_host

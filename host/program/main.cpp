// larkspur: the host program. Loads the plug-in, then runs one command over it.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "host/calc/engine.h"
#include "host/program/calc_commands.h"
#include "host/program/command_line.h"
#include "host/program/data_commands.h"
#include "host/program/exit_codes.h"
#include "host/program/plugin_session.h"
#include "host/program/session_function_caller.h"
#include "host/report/report_settings.h"
#include "platform/system/code_page.h"
#include "platform/system/settings.h"

namespace {

using larkspur_host::CommandLine;
using larkspur_host::PluginSession;

// Turns the command line into one command and its outcome into an exit status. Main parses,
// answers help and version, rejects unknown commands and exports the settings, all before a
// plug-in is loaded; data commands also finish without one. It then opens the session and hands it
// to RunCommand, which picks the command. Results go to standard output and complaints to standard
// error. The session outlives the command, and its destructor shuts the plug-in down on the way
// out.
constexpr int kOk = larkspur_host::kExitOk;
constexpr int kFailed = larkspur_host::kExitFailed;
constexpr int kUsage = larkspur_host::kExitUsage;
constexpr int kNoPlugin = larkspur_host::kExitNoPlugin;

std::string Utf8(std::u16string_view units) { return code_page::Utf16ToUtf8(units); }

// Every kind other than text and number prints as unset, so a kind added to the enum needs a case
// here to get its own name.
const char* KindName(fmx_host::DataKind kind) {
  switch (kind) {
    case fmx_host::DataKind::kText:
      return "text";
    case fmx_host::DataKind::kNumber:
      return "number";
    default:
      return "unset";
  }
}

// Takes no session because it reads the host's process-wide registry, which the plug-in fills
// while it starts. RunCommand therefore checks started() first.
int ListFunctions(const CommandLine& line) {
  if (!line.arguments.empty()) {
    std::cerr << "larkspur: functions takes no arguments\n";
    return kUsage;
  }
  for (const fmx_host::RegisteredFunction& f : fmx_host::RegisteredFunctions()) {
    // At least four hex digits, so 0x200 prints as 0x0200. Sixteen bytes also hold the longest
    // 32-bit value, ten characters and the terminator.
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%04X", static_cast<unsigned>(f.flags));
    std::cout << Utf8(f.name) << '\t' << Utf8(f.prototype) << '\t' << f.min_arguments << '\t'
              << f.max_arguments << '\t' << flags;
    if (f.unregistered) std::cout << "\tunregistered";
    std::cout << '\n';
  }
  return kOk;
}

int CallFunction(PluginSession& session, const CommandLine& line) {
  std::vector<std::string> args = line.arguments;
  // Only a --kind in first place is the option. After the function name it is passed on as an
  // ordinary argument.
  bool show_kind = !args.empty() && args.front() == "--kind";
  if (show_kind) args.erase(args.begin());
  if (args.empty()) {
    std::cerr << "larkspur: call needs a function name (larkspur functions lists them)\n";
    return kUsage;
  }
  std::vector<std::u16string> values;
  for (size_t i = 1; i < args.size(); ++i) values.push_back(code_page::Utf8ToUtf16(args[i]));
  // A calculation engine answers what the function asks the host to evaluate.
  larkspur_calc::SessionFunctionCaller caller(session);
  // Not used by name again, but it has to live until session.Call returns. Declared after caller,
  // it is destroyed before it.
  larkspur_calc::Engine engine(caller, std::cerr);
  larkspur_host::CallOutcome outcome;
  try {
    // An invalid_argument means that the handler was not run: unknown name, wrong number of
    // arguments or no handler. An exception escaping the plug-in comes as a runtime_error, passes
    // this catch and becomes kFailed in Main.
    outcome = session.Call(code_page::Utf8ToUtf16(args.front()), values);
  } catch (const std::invalid_argument& refused) {
    std::cerr << "larkspur: " << refused.what() << '\n';
    return kUsage;
  }
  if (show_kind) std::cout << outcome.code << '\t' << KindName(outcome.kind) << '\n';
  std::cout << Utf8(outcome.text) << '\n';
  if (outcome.code == 0) {
    // A call can succeed and still carry a notice. It goes to standard error, so standard output
    // holds just the result and the status stays 0.
    if (!outcome.reason.empty())
      std::cerr << "larkspur: " << args.front() << ": " << outcome.reason << '\n';
    return kOk;
  }
  // Said as a calculation says it, so that the reason reads the same from every command.
  std::cerr << "larkspur: " << args.front() << ": error " << outcome.code;
  if (!outcome.reason.empty()) std::cerr << ": " << outcome.reason;
  std::cerr << '\n';
  return kFailed;
}

int RunCommand(PluginSession& session, const CommandLine& line) {
  const std::string& command = line.command;
  const auto& args = line.arguments;
  // The remaining commands go on with a session whose plug-in refused to start.
  bool needs_plugin = command == "functions" || command == "call" || command == "prefs";
  if (needs_plugin && !session.started()) {
    std::cerr << "larkspur: " << command << ": the plug-in did not start, so it offers nothing\n";
    return kNoPlugin;
  }
  if (command == "functions") return ListFunctions(line);
  if (command == "call") return CallFunction(session, line);
  if (command == "prefs") {
    if (!args.empty()) {
      std::cerr << "larkspur: prefs takes no arguments\n";
      return kUsage;
    }
    // The dialog shows on the process's terminal, as the plug-in's other dialogs do; with none,
    // it would open nowhere and change nothing.
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The terminal is opened only to learn whether there is one.
    if (terminal < 0) {
      std::cerr << "larkspur: prefs shows its dialog on a terminal, and this process has none\n";
      return kFailed;
    }
    ::close(terminal);
    session.RunPreferences();
    return kOk;
  }
  if (command == "eval") {
    // An unquoted 1 + 2 arrives as three arguments and is refused here.
    if (args.size() != 1) {
      std::cerr << "larkspur: eval takes one calculation (quote it)\n";
      return kUsage;
    }
    return larkspur_host::RunEvalCommand(session, args[0]);
  }
  if (command == "run") {
    larkspur_host::RunRequest request;
    // The setting is the default, so it is read before the loop, where a --report option replaces
    // it.
    request.report = larkspur_report::ReportPathSetting();
    std::vector<std::string> names;  // the file, then the script
    bool options_end = false;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // An empty argument and a lone dash count as names, and so does everything after --. Thus
      // "run -- -odd Main" gives the file -odd and the script Main.
      if (options_end || arg.empty() || arg[0] != '-' || arg == "-") {
        names.push_back(arg);
      } else if (arg == "--") {
        options_end = true;
      } else if (arg == "--trace") {
        request.tracing = larkspur_host::Tracing::kOn;
      } else if (arg == "--param" || arg == "--report") {
        // The next argument is taken as the value even if it begins with a dash: "--param --trace"
        // passes the text --trace and does not turn tracing on. An empty value is accepted for
        // --param but not for --report.
        if (i + 1 >= args.size() || (arg == "--report" && args[i + 1].empty())) {
          std::cerr << "larkspur: run: " << arg << " needs a value\n";
          return kUsage;
        }
        if (arg == "--param") {
          // Stepping i past the value keeps the loop from reading it again as a name or an option.
          request.parameter = args[++i];
        } else {
          request.report = args[++i];
        }
      } else if (arg.rfind("--param=", 0) == 0) {
        // sizeof counts the literal's terminator, so 9 - 1 = 8 characters are cut: --param=x
        // leaves x, and --param= leaves an empty text.
        request.parameter = arg.substr(sizeof "--param=" - 1);
      } else if (arg.rfind("--report=", 0) == 0 && arg.size() > sizeof "--report=" - 1) {
        request.report = arg.substr(sizeof "--report=" - 1);
      } else {
        std::cerr << "larkspur: run: unknown option " << arg << " (larkspur --help lists them)\n";
        return kUsage;
      }
    }
    if (names.empty() || names.size() > 2) {
      std::cerr << "larkspur: run takes a script file and optionally a script name\n";
      return kUsage;
    }
    request.file = names[0];
    if (names.size() > 1) request.script = names[1];
    return larkspur_host::RunScriptCommand(session, request);
  }
  if (command == "check") {
    if (args.empty()) {
      std::cerr << "larkspur: check takes one or more script files\n";
      return kUsage;
    }
    return larkspur_host::RunCheckCommand(session, args);
  }
  // No command means repl. Main lets that through only when standard input is a terminal; a repl
  // asked for by name has no such condition.
  if (command == "repl" || command.empty()) {
    if (!args.empty()) {
      std::cerr << "larkspur: repl takes no arguments\n";
      return kUsage;
    }
    return larkspur_host::RunReplCommand(session);
  }
  // Main has already turned away names outside kCommands, so a command added to that list but not
  // handled above ends up here.
  std::cerr << "larkspur: unknown command " << command << " (larkspur --help lists them)\n";
  return kUsage;
}

int Main(int argc, char** argv) {
  CommandLine line;
  try {
    line = larkspur_host::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "larkspur: " << error.what() << "\nTry 'larkspur --help'.\n";
    return kUsage;
  }
  if (line.help) {
    std::cout << larkspur_host::UsageText();
    return kOk;
  }
  if (line.version) {
    std::cout << "larkspur " LARKSPUR_VERSION "\n";
    return kOk;
  }
  // Without a terminal there is nobody to prompt, so a bare call from a script or pipe gets the
  // usage text and a usage error.
  if (line.command.empty() && !isatty(0)) {
    std::cerr << larkspur_host::UsageText();
    return kUsage;
  }
  // The empty entry stands for no command. Checking names before loading makes a mistyped command
  // a usage error even when the plug-in is missing too.
  static const char* const kCommands[] = {"functions", "call", "prefs", "eval", "run",
                                          "check",     "repl", "data",  ""};
  bool known = false;
  for (const char* command : kCommands) known = known || line.command == command;
  if (!known) {
    std::cerr << "larkspur: unknown command " << line.command << " (larkspur --help lists them)\n";
    return kUsage;
  }

  // The last argument lets an option override a variable inherited from the caller. This comes
  // before the session is made, so the plug-in, sharing this process's environment, finds the
  // values from its first message on.
  for (const auto& [variable, value] : line.settings) setenv(variable.c_str(), value.c_str(), 1);
  // The data commands need no plug-in.
  if (line.command == "data") {
    return larkspur_host::RunDataCommand(settings::Text(settings::kData), line.arguments);
  }

  larkspur_host::SessionOptions options;
  options.plugin_path =
      line.plugin_path.empty() ? larkspur_host::DefaultPluginPath() : line.plugin_path;
  options.host_version = line.host_version;
  options.keep_unregistered = line.keep_unregistered;
  std::unique_ptr<PluginSession> session;
  try {
    session = std::make_unique<PluginSession>(options);
  } catch (const std::exception& error) {
    std::cerr << "larkspur: " << error.what() << '\n';
    return kNoPlugin;
  }
  // A refusal is reported but does not end the run; RunCommand decides which commands need a
  // started plug-in.
  if (!session->started())
    std::cerr << "larkspur: plug-in refused to start: answered " << session->init_result() << '\n';

  try {
    int code = RunCommand(*session, line);
    // Flushed while the session still exists, so the output is out before its destructor runs the
    // plug-in's shutdown and unloads it.
    std::cout.flush();
    return code;
  } catch (const std::exception& error) {
    std::cerr << "larkspur: " << error.what() << '\n';
    return kFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) would end the process with SIGXFSZ; ignored, the
  // write fails with EFBIG and the function that wrote says so (its disk-full failure).
  std::signal(SIGXFSZ, SIG_IGN);
  // Catches what Main's own handlers do not, such as exceptions not derived from std::exception.
  // Uncaught, they would abort the process instead of giving an exit status.
  try {
    return Main(argc, argv);
  } catch (...) {
    std::cerr << "larkspur: unexpected failure\n";
    return kFailed;
  }
}

// The larkspur program's exit statuses, one per kind of outcome, as `larkspur --help` and the
// manual page list them.
#pragma once

namespace larkspur_host {

enum ExitCode {
  kExitOk = 0,
  // Something ran and failed: a function returned an error code (a browser that could not be
  // started included), a calculation or a script step failed; or check found an error.
  kExitFailed = 1,
  // Nothing ran because what was asked cannot be done as written: a bad option or argument, an
  // unknown function or script, a wrong number of arguments, a calculation or script file that
  // cannot be read.
  kExitUsage = 2,
  // The plug-in could not be loaded or refused to start.
  kExitNoPlugin = 3,
};

}  // namespace larkspur_host

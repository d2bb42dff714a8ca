// Loading a plug-in module, its lifecycle messages and calls of its functions.
#include "host/program/plugin_session.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "platform/system/code_page.h"

namespace larkspur_host {
namespace {

constexpr intptr_t kStarted = 51;

// The script starter of the session whose plug-in is running code right now: the plug-in's
// script-start calls carry no record, so this is how they find their session.
thread_local const ScriptStarter* running_starter = nullptr;

std::string Utf8(std::u16string_view units) { return code_page::Utf16ToUtf8(units); }

std::string ArgumentCountText(const fmx_host::RegisteredFunction& f) {
  auto plural = [](int n) { return n == 1 ? " argument" : " arguments"; };
  if (f.max_arguments < 0)
    return "at least " + std::to_string(f.min_arguments) + plural(f.min_arguments);
  if (f.min_arguments == f.max_arguments)
    return std::to_string(f.min_arguments) + plural(f.min_arguments);
  return std::to_string(f.min_arguments) + " to " + std::to_string(f.max_arguments) +
         plural(f.max_arguments);
}

void CheckArgumentCount(const fmx_host::RegisteredFunction& f, size_t count) {
  bool fits = count >= static_cast<size_t>(f.min_arguments) &&
              (f.max_arguments < 0 || count <= static_cast<size_t>(f.max_arguments));
  if (fits) return;
  throw std::invalid_argument(Utf8(f.prototype.empty() ? f.name : f.prototype) + " takes " +
                              ArgumentCountText(f) + ", got " + std::to_string(count));
}

// Owners of host-side objects for one call.
struct DataOwner {
  FMX_Data* data = fmx_host::NewData();
  ~DataOwner() { fmx_host::DeleteData(data); }
};
struct DataVectOwner {
  FMX_DataVect* vector = fmx_host::NewDataVect();
  ~DataVectOwner() { fmx_host::DeleteDataVect(vector); }
};
struct ExprEnvOwner {
  FMX_ExprEnv* env;
  explicit ExprEnvOwner(void* context) : env(fmx_host::NewExprEnv(context)) {}
  ~ExprEnvOwner() { fmx_host::DeleteExprEnv(env); }
};

}  // namespace

struct PluginSession::Impl {
  std::string path;
  void* module = nullptr;
  void* module_base = nullptr;
  FMX_ExternCallProc entry = nullptr;
  ExternCallRecord record{};
  intptr_t init_result = 0;
  bool started = false;
  ScriptStarter script_starter;
  PluginSession::Strings strings;

  // Marks this session as the one running plug-in code for the scope's life.
  struct Running {
    const ScriptStarter* previous;
    explicit Running(Impl* impl) : previous(running_starter) {
      running_starter = &impl->script_starter;
    }
    ~Running() { running_starter = previous; }
  };

  void Send(uint8_t code) {
    Running running(this);
    record.whichCall = code;
    try {
      entry(&record);
    } catch (...) {
      throw std::runtime_error(path + ": the plug-in let an exception escape message " +
                               std::to_string(code));
    }
  }

  bool IsOwnHandler(FMX_ExternalFunctionHandler handler) const {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(handler), &info) != 0 && info.dli_fbase == module_base;
  }

  // Drops every function whose handler lives in this module, kept ones too: once the module is
  // gone nothing may point into it.
  void ForgetOwnFunctions() {
    for (const fmx_host::RegisteredFunction& f : fmx_host::RegisteredFunctions()) {
      if (IsOwnHandler(f.handler)) fmx_host::ForgetFunction(f.plugin_id, f.function_id);
    }
  }
};

namespace {

int16_t StartScript(const FMX_Text* file_name, const FMX_Text* script_name, int8_t control,
                    const FMX_Data* /*parameter*/) {
  constexpr int16_t kNoScriptHost = -1;
  try {
    const ScriptStarter* starter = running_starter;
    if (starter == nullptr || !*starter || file_name == nullptr || script_name == nullptr)
      return kNoScriptHost;
    return (*starter)(fmx_host::TextUnits(file_name), fmx_host::TextUnits(script_name), control);
  } catch (...) {
    return kNoScriptHost;  // nothing may cross back into the plug-in
  }
}

}  // namespace

PluginSession::PluginSession(const SessionOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.path = options.plugin_path;
  fmx_host::KeepUnregistered(options.keep_unregistered);

  struct stat info {};
  if (stat(s.path.c_str(), &info) != 0)
    throw std::runtime_error("cannot open plug-in " + s.path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw std::runtime_error("plug-in " + s.path + " is not a file");

  // A bare file name means the file here, not a search of the library path.
  std::string load_path = s.path.find('/') == std::string::npos ? "./" + s.path : s.path;
  dlerror();
  s.module = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (s.module == nullptr) {
    const char* why = dlerror();
    throw std::runtime_error("cannot load plug-in " + s.path + ": " +
                             (why != nullptr ? why : "not a loadable module"));
  }
  s.entry = reinterpret_cast<FMX_ExternCallProc>(dlsym(s.module, "FMExternCallProc"));
  Dl_info module_info{};
  if (s.entry == nullptr || dladdr(reinterpret_cast<void*>(s.entry), &module_info) == 0) {
    dlclose(s.module);
    throw std::runtime_error("plug-in " + s.path + " has no FMExternCallProc entry point");
  }
  s.module_base = module_info.dli_fbase;

  s.record.extnVersion = options.host_version;
  s.record.instanceID = s.module_base;
  s.record.startScript = &StartScript;
  s.record.result = 0;
  try {
    s.Send(kFMXT_Init);
  } catch (...) {
    s.ForgetOwnFunctions();
    dlclose(s.module);
    throw;
  }
  s.init_result = s.record.result;
  s.started = s.init_result == kStarted;
  if (!s.started) {
    s.ForgetOwnFunctions();  // a plug-in that refused offers nothing
    return;
  }
  try {
    s.strings.name = GetString(128);
    s.strings.description = GetString(129);
    s.strings.options = GetString(131);
  } catch (...) {
    s.ForgetOwnFunctions();
    dlclose(s.module);
    throw;
  }
}

PluginSession::~PluginSession() {
  Impl& s = *impl_;
  if (s.started) {
    try {
      s.Send(kFMXT_Shutdown);
    } catch (...) {
      // Unloading goes on: nothing more can be asked of the plug-in.
    }
  }
  s.ForgetOwnFunctions();
  dlclose(s.module);
}

intptr_t PluginSession::init_result() const { return impl_->init_result; }
bool PluginSession::started() const { return impl_->started; }
const PluginSession::Strings& PluginSession::strings() const { return impl_->strings; }

std::u16string PluginSession::GetString(uint8_t id, uint32_t buffer_size) {
  // One unit more than announced stays zero, so a plug-in that forgets the terminator cannot
  // make the read run on.
  std::u16string buffer(static_cast<size_t>(buffer_size) + 1, u'\0');
  impl_->record.parm1 = id;
  impl_->record.parm3 = buffer_size;
  impl_->record.result = reinterpret_cast<intptr_t>(buffer.data());
  impl_->Send(kFMXT_GetString);
  impl_->record.result = 0;
  buffer.resize(std::char_traits<char16_t>::length(buffer.data()));
  return buffer;
}

void PluginSession::SendMessage(uint8_t code) { impl_->Send(code); }

void PluginSession::RunPreferences() { impl_->Send(kFMXT_DoAppPreferences); }

CallOutcome PluginSession::Call(const std::u16string& name,
                                const std::vector<std::u16string>& arguments) {
  std::optional<fmx_host::RegisteredFunction> found = fmx_host::FindFunction(name);
  if (!found) throw std::invalid_argument("no function named " + Utf8(name));
  const fmx_host::RegisteredFunction& function = *found;
  CheckArgumentCount(function, arguments.size());
  DataVectOwner vector;
  for (const std::u16string& argument : arguments) {
    DataOwner value;
    fmx_host::SetDataText(value.data, argument);
    fmx_host::AppendData(vector.vector, value.data);
  }
  ExprEnvOwner env(this);
  return CallWithValues(function, vector.vector, env.env);
}

CallOutcome PluginSession::CallWithValues(const fmx_host::RegisteredFunction& registered,
                                          const FMX_DataVect* arguments, const FMX_ExprEnv* env) {
  // A copy: `registered` may be the registry's own entry, which the handler may remove.
  const fmx_host::RegisteredFunction function = registered;
  // The host side makes no FM_* call of its own, so that a test's fault injection and call
  // count see the plug-in's calls only.
  CheckArgumentCount(function, fmx_host::DataVectSize(arguments));
  if (function.handler == nullptr)
    throw std::invalid_argument(Utf8(function.name) + " has no handler");
  std::unique_ptr<ExprEnvOwner> own_env;
  if (env == nullptr) {
    own_env = std::make_unique<ExprEnvOwner>(this);
    env = own_env->env;
  }
  DataOwner result;
  CallOutcome outcome;
  {
    Impl::Running running(impl_.get());
    const uint64_t mark = fmx_host::DebugLineCount();
    try {
      outcome.code = function.handler(function.function_id, env, arguments, result.data);
      outcome.reason = outcome.code != 0 ? fmx_host::CallReason(Utf8(function.name), mark)
                                         : fmx_host::CallNotice(Utf8(function.name), mark);
    } catch (...) {
      throw std::runtime_error(Utf8(function.name) + ": the plug-in let an exception escape");
    }
  }
  outcome.kind = fmx_host::GetDataKind(result.data);
  outcome.text = fmx_host::GetDataText(result.data);
  return outcome;
}

void PluginSession::SetScriptStarter(ScriptStarter starter) {
  impl_->script_starter = std::move(starter);
}

std::string DefaultPluginPath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "Larkspur.fmx";
  std::string exe(buffer, static_cast<size_t>(length));
  std::string folder = exe.substr(0, exe.rfind('/') + 1);
  // In the build tree the plug-in lies beside the program; installed, in the program's private
  // library folder, reached from the program's own folder so that the tree can move.
  std::string beside = folder + "Larkspur.fmx";
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder + LARKSPUR_PLUGIN_DIR_FROM_BIN "/Larkspur.fmx";
}

}  // namespace larkspur_host

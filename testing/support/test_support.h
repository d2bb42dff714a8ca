// Process facilities for tests: a scoped environment variable (the one every test uses), a
// temporary folder, and running code in a child process that has no controlling terminal.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

// Sets (or, with null, unsets) an environment variable for the scope, and puts back what it was.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value);
  ScopedEnvironmentVariable(const char* name, const std::string& value)
      : ScopedEnvironmentVariable(name, value.c_str()) {}
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A new empty folder under the system's temporary folder, removed with all it holds.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `body` in a child process without a controlling terminal and returns what it returned
// (false when the child could not run or died).
bool RunWithoutTerminal(const std::function<bool()>& body);

}  // namespace test_support

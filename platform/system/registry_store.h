// Where the per-user registry store lives on disk, and how names map to files there. Used by the
// registry calls of win32.h and by tests and tools that look at the store directly.
//
// Layout: $XDG_CONFIG_HOME/larkspur/registry (default ~/.config/larkspur/registry); a key is a
// folder (backslashes in its name make nested folders), a value is a file "@<name>" in its
// key's folder holding a 4-byte little-endian type followed by the value's raw bytes. Names are
// stored as UTF-8 with every byte outside [A-Za-z0-9 _-] and a leading '.' written as %XX, so a
// name can never reach outside its folder. Folders are 0700, files 0600.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry_store {

// The store's root folder for the current environment (read at every call).
std::filesystem::path Root();

// The file-name form of a key or value name component.
std::string EscapeName(std::u16string_view name);

// The components of a key path ("A\B\C"), or nothing when the path would leave the store or
// is malformed (an empty, "." or ".." component, a '/' or a zero unit).
std::optional<std::vector<std::string>> SplitKeyPath(std::u16string_view path);

// The folder of a key under Root() and the file of one of its values.
std::filesystem::path KeyFolder(const std::vector<std::string>& components);
std::filesystem::path ValueFile(const std::filesystem::path& key_folder,
                                std::u16string_view value_name);

}  // namespace registry_store

#pragma once
// Where the program keeps its per-user settings: $XDG_CONFIG_HOME, or ~/.config when that is
// unset, empty or not an absolute path. Never a shared temporary folder.
#include <functional>
#include <string>

// Looks up an environment variable; null when unset. Tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;

// The per-user configuration folder, without a trailing slash; empty when neither
// XDG_CONFIG_HOME nor a home folder can be found.
std::string UserConfigFolder(const EnvLookup& env = {});

// `<config folder>/<appFolder>/<fileName>`; empty when there is no configuration folder.
std::string SettingsFilePath(const std::string& appFolder, const std::string& fileName,
                             const EnvLookup& env = {});

// Creates `folder` and its missing parents (new folders are private to the user).
bool MakeFolders(const std::string& folder, std::string* error = nullptr);

/*
 * Finds the per-user settings folder and a settings file path in it, and creates folder chains.
 * Lookup reads from the EnvLookup when one is given, otherwise from the process environment.
 * HomeFolder falls back to the password database only for the process environment.
 * SettingsFilePath builds on UserConfigFolder, and both give an empty string when no folder can be
 * found.
 */
#include "core/config_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* Lookup(const EnvLookup& env, const char* name) { return env ? env(name) : std::getenv(name); }

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

std::string HomeFolder(const EnvLookup& env) {
  if (const char* home = Lookup(env, "HOME"); IsAbsolute(home)) return home;
  if (env) return {};  // a test environment decides alone
  if (const passwd* entry = ::getpwuid(::getuid()); entry && IsAbsolute(entry->pw_dir)) return entry->pw_dir;
  return {};
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string UserConfigFolder(const EnvLookup& env) {
  if (const char* xdg = Lookup(env, "XDG_CONFIG_HOME"); IsAbsolute(xdg)) return WithoutTrailingSlash(xdg);
  const std::string home = HomeFolder(env);
  if (home.empty()) return {};
  return WithoutTrailingSlash(home) + "/.config";
}

std::string SettingsFilePath(const std::string& appFolder, const std::string& fileName, const EnvLookup& env) {
  const std::string folder = UserConfigFolder(env);
  if (folder.empty()) return {};
  // A root configuration folder would otherwise give "//app/file".
  return (folder == "/" ? "" : folder) + "/" + appFolder + "/" + fileName;
}

bool MakeFolders(const std::string& folder, std::string* error) {
  if (folder.empty()) {
    if (error) *error = "No folder given";
    return false;
  }
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 skips a leading slash, so "/a/b" creates "/a" then "/a/b", and "a/b"
    // creates "a" then "a/b".
    pos = folder.find('/', pos + 1);
    const std::string part = folder.substr(0, pos);
    if (part.empty()) continue;
    // EEXIST is accepted for existing parts; the stat below then rejects a name that exists but is
    // not a folder.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error) *error = "Unable to create the folder \"" + part + "\": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (error) *error = "\"" + folder + "\" is not a folder";
    return false;
  }
  return true;
}

/*
 * Reports the free bytes of a folder's volume from statvfs. An installed test function answers
 * instead.
 */
#include "record/disk_free_space.h"

#include <sys/statvfs.h>

namespace {
std::function<std::int64_t(const std::string&)>& Override() {
  static std::function<std::int64_t(const std::string&)> source;
  return source;
}
}  // namespace

std::int64_t DiskFreeBytes(const std::string& folder) {
  if (Override()) return Override()(folder);
  struct statvfs info {};
  if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0) return -1;
  // f_bavail counts the blocks free to unprivileged users, and f_frsize turns blocks into bytes.
  return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

void SetDiskFreeBytesForTesting(std::function<std::int64_t(const std::string&)> source) {
  Override() = std::move(source);
}

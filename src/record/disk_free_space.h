#pragma once
// Free bytes available to the user on the volume of a folder, behind a seam so tests can fake a
// filling disk.
#include <cstdint>
#include <functional>
#include <string>

// -1 when the figure cannot be read.
std::int64_t DiskFreeBytes(const std::string& folder);
// Replaces the figure; an empty function restores statvfs.
void SetDiskFreeBytesForTesting(std::function<std::int64_t(const std::string& folder)> source);

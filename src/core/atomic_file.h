#pragma once
// Writing a file so that a reader sees either the old content or the new one, never a torn
// mixture: the content goes to a temporary file beside the target, is flushed to the disk and
// then renamed over the target. The temporary file has a short name of its own, so any name the
// file system takes can be saved. A symbolic link is followed (through a chain, also to a target
// that does not exist yet): the link stays and the file it names is written. On any failure the
// target is left as it was and the temporary file is removed; the error text says what failed
// and why.
#include <string>
#include <string_view>

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error = nullptr);

// Reads a whole file. A missing or unreadable file gives false and an error text.
bool ReadWholeFile(const std::string& path, std::string& contents, std::string* error = nullptr);

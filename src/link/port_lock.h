#pragma once
// One owner per serial port across processes, root included (TIOCEXCL does not hold root back),
// by the conventions other serial programs honour:
// - a lock file LCK..<name> in the lock folder (/run/lock or /var/lock) holding the owner's PID
//   as ten ASCII characters and a newline, taken before the port is opened, so a port someone
//   else holds is refused before anything touches its lines;
// - flock(LOCK_EX|LOCK_NB) on the open descriptor, which the kernel lets go of with the last
//   close, however the process ends.
// A lock file whose process is gone is taken over. <name> is the device's path below /dev with
// '/' as '_' (LCK..ttyUSB0, LCK..pts_3), after symbolic links are followed, so every name of a
// port shares one lock.
#include <optional>
#include <string>

// The process that holds a port. Pid 0: the port is held, but by whom cannot be told.
struct TPortHolder {
  int Pid = 0;
  std::string Program;  // /proc/PID/comm, empty when it cannot be read
};

class PortLock {
public:
  // /run/lock or /var/lock, whichever exists and is writable first; empty when neither is.
  static std::string SystemDirectory();

  // `directory` is where lock files live (empty: descriptor locks only).
  explicit PortLock(std::string directory = SystemDirectory());
  ~PortLock();
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;

  // Takes the lock file of `port` before the port is opened. False, with the refusal in `error`,
  // when another live process holds it (or this process does, through another object). A folder
  // that cannot be written leaves the port to the descriptor lock.
  bool TakeLockFile(const std::string& port, std::string& error);
  // Locks the opened descriptor `fd` of `port`; false with the refusal in `error` when another
  // open file of the port holds the lock (the holder named as /proc/locks lists it).
  bool LockDescriptor(const std::string& port, int fd, std::string& error);
  // Removes the lock file if it still names this process. The descriptor's lock goes with the
  // descriptor's close.
  void Release();

  // Who holds `port` now, without opening or taking it: the live process of its lock file in
  // `directory`, else a process holding a lock on its device file (as /proc/locks lists it).
  static std::optional<TPortHolder> FindHolder(const std::string& port, const std::string& directory = SystemDirectory());
  // The refusal: "/dev/ttyUSB0 is in use by process 1234 (hartctl). ..."
  static std::string InUseText(const std::string& port, const TPortHolder& holder);
  // The lock file's name for `port` in `directory`.
  static std::string LockFilePath(const std::string& port, const std::string& directory);

private:
  std::string directory_;
  std::string lockFile_;  // the lock file this object made, empty when none
};

// One owner per serial port: the lock file in a lock folder (a temporary one here) and the lock
// on the open descriptor, as another process or another port object of this one meets them.
#include "core/poll_event_loop.h"
#include "link/port_lock.h"
#include "link/termios_serial_device.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets its own empty directory from mkdtemp, which fills in the pattern's X's in place;
// the destructor removes it with everything left inside, so one test's lock files never meet
// another's.
struct LockFolder {
  LockFolder() {
    char pattern[] = "/tmp/port_lock_test.XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~LockFolder() { fs::remove_all(path); }
  std::string path;
};

// The slave name stays empty if any of the three steps fails, which the tests check before using
// it; closing the master on destruction hangs up the slave side, which is how a port gets lost
// here.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) slave = ::ptsname(master);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string slave;
};

std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The "%10d\n" format puts the PID right-aligned in ten characters plus a newline: for PID 4242
// that is six spaces, "4242" and "\n", eleven bytes, within the buffer. This is the exact text a
// lock file must hold.
std::string PidText(int pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", pid);
  return text;
}

// The first line of /proc/self/comm is this process's name; the refusal message names the holder
// with it in parentheses after the PID.
std::string ThisProgram() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A process of its own that lives until the object goes.
struct OtherProcess {
  // The child waits in pause() until a signal comes, so its PID names a live process for as long
  // as the object lasts. A failed fork leaves -1, which End skips.
  OtherProcess() {
    pid = ::fork();
    if (pid == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~OtherProcess() { End(); }
  // waitpid reaps the killed child, so afterwards its PID names no running process; the stale-lock
  // test relies on this.
  void End() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
};

TEST(PortLock, TheLockFileNamesItsOwnerAndKeepsOthersOut) {
  LockFolder folder;
  // The lock file is named after the device's name without its /dev/ folder.
  const std::string file = PortLock::LockFilePath("/dev/ttyUSB7", folder.path);
  EXPECT_EQ(folder.path + "/LCK..ttyUSB7", file);
  {
    PortLock first(folder.path);
    std::string error;
    ASSERT_TRUE(first.TakeLockFile("/dev/ttyUSB7", error)) << error;
    EXPECT_EQ(PidText(::getpid()), Read(file));
    // Exactly one entry: no temporary file is left beside the lock file.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(folder.path), fs::directory_iterator())) << "nothing else is left";

    // Another port object of this process is refused as well.
    PortLock second(folder.path);
    // The refusal goes by who holds the file, not by which process asks, so a second object in the
    // same process is refused too.
    EXPECT_FALSE(second.TakeLockFile("/dev/ttyUSB7", error));
    EXPECT_EQ("/dev/ttyUSB7 is in use by process " + std::to_string(::getpid()) + " (" + ThisProgram() +
                  "). Stop that program or choose another port.",
              error);
    EXPECT_EQ(PidText(::getpid()), Read(file)) << "the refused one leaves the holder's file alone";

    // Another live process's lock file refuses the port under its name.
    OtherProcess other;
    // A lock file written by hand for another port, naming the child, as another program would
    // leave it.
    Write(PortLock::LockFilePath("/dev/ttyUSB8", folder.path), PidText(other.pid));
    EXPECT_FALSE(second.TakeLockFile("/dev/ttyUSB8", error));
    // find returns 0 only when the message starts with this text; the program name that follows is
    // not pinned down here.
    EXPECT_EQ(0u, error.find("/dev/ttyUSB8 is in use by process " + std::to_string(other.pid) + " (")) << error;
    ASSERT_TRUE(PortLock::FindHolder("/dev/ttyUSB8", folder.path));
    EXPECT_EQ(other.pid, PortLock::FindHolder("/dev/ttyUSB8", folder.path)->Pid);
  }
  // Leaving the scope destroys the first object, which removes its file.
  EXPECT_FALSE(fs::exists(file)) << "released when its owner goes";
  EXPECT_FALSE(PortLock::FindHolder("/dev/ttyUSB7", folder.path));
}

TEST(PortLock, ALockWhoseProcessIsGoneIsTakenOver) {
  LockFolder folder;
  OtherProcess gone;
  // Ended at once, so the file names a PID whose process is gone.
  gone.End();
  const struct {
    const char* what;
    std::string content;
  } stale[] = {
      {"a process that ended", PidText(gone.pid)},
      {"this PID left over from an earlier process", PidText(::getpid())},
      {"no PID at all", ""},
      {"text that is no PID", "garbage\n"},
  };
  // Each round rewrites the same file, which the previous round's lock released when it went out
  // of scope.
  for (const auto& s : stale) {
    const std::string file = PortLock::LockFilePath("/dev/ttyS1", folder.path);
    Write(file, s.content);
    EXPECT_FALSE(PortLock::FindHolder("/dev/ttyS1", folder.path)) << s.what;
    PortLock lock(folder.path);
    std::string error;
    EXPECT_TRUE(lock.TakeLockFile("/dev/ttyS1", error)) << s.what << ": " << error;
    EXPECT_EQ(PidText(::getpid()), Read(file)) << s.what;
  }
}

TEST(PortLock, EveryNameOfAPortSharesOneLock) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  LockFolder folder;
  const std::string link = folder.path + "/by-id-modem";
  fs::create_symlink(pty.slave, link);
  // For a slave such as /dev/pts/3, substr(5, 3) gives "pts" and substr(9) gives "3", so the
  // expected name is LCK..pts_3: the slash inside the device path becomes an underscore. The
  // symlink must give the same name, so the link is followed to the device it points at.
  const std::string expected = folder.path + "/LCK.." + pty.slave.substr(5, 3) + "_" + pty.slave.substr(9);
  EXPECT_EQ(expected, PortLock::LockFilePath(pty.slave, folder.path));  // LCK..pts_N
  EXPECT_EQ(expected, PortLock::LockFilePath(link, folder.path));
}

TEST(PortLock, TheDescriptorLockRefusesASecondOpenFileAndNamesItsHolder) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  // Two separate opens make two open files, so a lock taken through one conflicts with the other,
  // even within one process.
  const int first = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  const int second = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // With an empty folder no lock file is involved; only the lock on the descriptor counts.
  PortLock a(""), b("");
  std::string error;
  // Open descriptors alone make no holder; only a lock does.
  EXPECT_FALSE(PortLock::FindHolder(pty.slave, ""));
  ASSERT_TRUE(a.LockDescriptor(pty.slave, first, error)) << error;
  EXPECT_FALSE(b.LockDescriptor(pty.slave, second, error));
  EXPECT_EQ(pty.slave + " is in use by process " + std::to_string(::getpid()) + " (" + ThisProgram() +
                "). Stop that program or choose another port.",
            error);
  ASSERT_TRUE(PortLock::FindHolder(pty.slave, ""));
  // The holder is found from the descriptor lock alone, with no lock file to read.
  EXPECT_EQ(::getpid(), PortLock::FindHolder(pty.slave, "")->Pid);
  ::close(first);  // the kernel lets go of the lock with the descriptor
  EXPECT_FALSE(PortLock::FindHolder(pty.slave, ""));
  EXPECT_TRUE(b.LockDescriptor(pty.slave, second, error));
  ::close(second);
}

// The termios device takes both locks on Open and lets go of them on every way out.
TEST(PortLock, ASecondDeviceOnTheSamePortIsRefusedAndTheFirstLetsGoOnCloseAndLoss) {
  // The same checks run once with a lock folder and once without one, where the empty folder name
  // means the descriptor lock alone.
  for (const bool withLockFolder : {true, false}) {
    SCOPED_TRACE(withLockFolder ? "lock file and descriptor lock" : "descriptor lock alone");
    LockFolder folder;
    const std::string dir = withLockFolder ? folder.path : "";
    // Held by pointer so the pty can be destroyed in the middle of the run, which hangs up the
    // port.
    auto pty = std::make_unique<Pty>();
    PollEventLoop loop;
    TermiosSerialDevice first(loop, TtyCalls::Driver(), dir), second(loop, TtyCalls::Driver(), dir);
    std::string error;
    ASSERT_TRUE(first.Open(pty->slave, error)) << error;
    EXPECT_FALSE(second.Open(pty->slave, error));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(0u, error.find(pty->slave + " is in use by process " + std::to_string(::getpid()) + " (")) << error;
    EXPECT_TRUE(first.IsOpen()) << "the refused one leaves the owner alone";

    first.Close();
    if (withLockFolder) {
      EXPECT_TRUE(fs::is_empty(folder.path));
    }
    ASSERT_TRUE(second.Open(pty->slave, error)) << error;

    // The port is lost (its other side goes): the lock goes with it.
    bool lost = false;
    second.OnError = [&](const SerialError&) { lost = true; };
    const std::string slave = pty->slave;
    pty.reset();
    // At most 200 turns of 10 ms, two seconds, for the loop to notice the hang-up.
    for (int turns = 0; turns < 200 && !lost; ++turns) loop.RunFor(10);
    ASSERT_TRUE(lost);
    EXPECT_FALSE(second.IsOpen());
    if (withLockFolder) {
      EXPECT_TRUE(fs::is_empty(folder.path));
    }
  }
}

// Without root, an exclusive tty already refuses the open itself; the refusal names the holder
// all the same (here one that locks the device but writes no lock file).
TEST(PortLock, AnExclusivePortRefusedToAnOrdinaryUserNamesItsHolder) {
  // Changing to another user ID needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to play an ordinary user";
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  LockFolder folder;
  // Both are opened to everybody so the child, once unprivileged, is kept out only by the
  // exclusive flag and not by file permissions.
  ASSERT_EQ(0, ::chmod(pty.slave.c_str(), 0666));
  ASSERT_EQ(0, ::chmod(folder.path.c_str(), 0777));
  const int held = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  // TIOCEXCL makes further opens fail for a process without root; flock makes this process the
  // holder that the message must name.
  ASSERT_EQ(0, ::ioctl(held, TIOCEXCL));
  ASSERT_EQ(0, ::flock(held, LOCK_EX | LOCK_NB));
  // The pipe carries the child's error text back to the test.
  int answer[2];
  ASSERT_EQ(0, ::pipe(answer));
  const pid_t user = ::fork();
  if (user == 0) {
    std::string error = "could not become an ordinary user";
    // The group is changed first, because after setuid drops root the process could no longer
    // change its group.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      PollEventLoop loop;
      TermiosSerialDevice device(loop, TtyCalls::Driver(), folder.path);
      // A successful open replaces the text with "opened", so the comparison below fails visibly.
      if (device.Open(pty.slave, error)) error = "opened";
    }
    const ssize_t sent = ::write(answer[1], error.data(), error.size());
    ::_exit(sent < 0 ? 1 : 0);
  }
  ::close(answer[1]);
  std::string error;
  char buffer[256];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<size_t>(n));
  ::close(answer[0]);
  ::waitpid(user, nullptr, 0);
  // The open itself was refused, yet the message names this process, the flock holder, as the
  // holder.
  EXPECT_EQ(pty.slave + " is in use by process " + std::to_string(::getpid()) + " (" + ThisProgram() +
                "). Stop that program or choose another port.",
            error);
  EXPECT_TRUE(fs::is_empty(folder.path)) << "the refused one leaves no lock file";
  ::close(held);
}

}  // namespace

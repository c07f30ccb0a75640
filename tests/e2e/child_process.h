#pragma once
// Starts a program of this build as a child with its standard output (and, if asked, its
// standard error) on a pipe, for the end-to-end tests; the child is killed when the object goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/syscall.h>

#include <string>
#include <vector>

class ChildProcess {
public:
  enum class TStderr { Inherit, ToStdout };

  explicit ChildProcess(std::vector<std::string> args, TStderr err = TStderr::Inherit) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      if (err == TStderr::ToStdout) dup2(out[1], STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~ChildProcess() {
    Kill();
    if (out_ >= 0) close(out_);
  }

  // One line of the child's output, waiting at most `timeoutMs` for it (empty on time-out/EOF).
  std::string ReadLine(int timeoutMs = 10000) {
    std::string line;
    char c;
    while (true) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0 || read(out_, &c, 1) != 1) return line;
      if (c == '\n') return line;
      line += c;
    }
  }
  // Everything the child writes until it ends.
  std::string ReadAll(int timeoutMs = 60000) {
    std::string all;
    char buffer[512];
    while (true) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return all;
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return all;
      all.append(buffer, n);
    }
  }
  // Waits for the child to end; its exit status, or -1.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t Pid() const { return pid_; }
  // Waits at most `timeoutMs` for the child to end: its exit status, -1 when it did not exit
  // normally, -2 when it is still running.
  int WaitFor(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));  // readable once the child ended
    if (fd < 0) return -1;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    close(fd);
    if (ready <= 0) return -2;
    return Wait();
  }
  // Sends `signal` (the child keeps running until it ends by itself).
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  // Lines until one that contains `text` (true), or an empty line, time-out or EOF (false);
  // `seen` collects them.
  bool ReadUntil(const std::string& text, std::string& seen, int timeoutMs = 20000) {
    while (true) {
      const std::string line = ReadLine(timeoutMs);
      seen += line + "\n";
      if (line.find(text) != std::string::npos) return true;
      if (line.empty()) return false;
    }
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1;
};

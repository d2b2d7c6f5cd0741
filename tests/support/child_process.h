// Runs part of a test in a child process, as an ordinary user where the tests run as
// root: permissions that root passes over show only for an ordinary user, and limits
// such as a file-size limit stay inside the child.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace korvan::testing {

using Lines = std::vector<std::string>;

// Exit status of a child that could not become an ordinary user.
constexpr int NO_ORDINARY_USER = 77;

struct ChildRun {
  int status = -1;  // exit status; 128 + the signal when a signal ended the child
  Lines records;
};

// Runs body in a child process, as the user "nobody" when `ordinary_user` is set and
// the tests run as root (root may write every file, so permissions show only then).
// The records the body returns come back through a pipe.
inline ChildRun in_child(const std::function<Lines()>& body, bool ordinary_user) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    if (ordinary_user && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(NO_ORDINARY_USER);
    std::string text;
    for (const std::string& r : body()) text += r + '\n';
    for (std::size_t done = 0; done < text.size();) {
      ssize_t n = write(channel[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(2);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  ChildRun run;
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(channel[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      run.records.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  return run;
}


}  // namespace korvan::testing

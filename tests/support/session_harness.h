// Runs dialogues in-process: typed lines come from a script, the records written are
// collected, and a program stop is caught and reported as its exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "support/scripted_console.h"
#include "session/session.h"

namespace korvan::testing {

// The bell character as it appears in records («A1»).
inline const std::string A1 = "\a";

// Status returned by Harness::run when the dialogue returned instead of stopping.
constexpr int RETURNED = -1;

class Harness {
 public:
  explicit Harness(std::vector<std::string> lines = {}, const Capacities& capacities = Capacities{})
      : console(std::move(lines)), session(console, capacities) {}

  void type(const std::vector<std::string>& lines) { console.add_lines(lines); }

  // Runs body on the session; returns RETURNED or the exit status of a program stop.
  int run(const std::function<void(Session&)>& body) {
    try {
      body(session);
    } catch (const ProgramExit& stop) {
      return stop.status;
    }
    return RETURNED;
  }

  // Records written so far (prompts left out), and clears them.
  std::vector<std::string> take_records() {
    auto r = console.records();
    console.clear_transcript();
    return r;
  }
  std::vector<std::string> records() const { return console.records(); }

  ScriptedConsole console;
  Session session;
};

}  // namespace korvan::testing

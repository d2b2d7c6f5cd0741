// Helpers for tests that read system description files through the start-up
// dialogue: the fixed records and a reading of a file by an interactive job; the
// record-matching helpers come with them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/commands.h"
#include "files/file_fixture.h"
#include "support/records.h"
#include "support/session_harness.h"

namespace korvan::testing {

// Records 1-4: feet, inches, US GPM, feet, feet, psi, ft/sec by default.
inline std::vector<std::string> fixed_records(const std::string& formula = "HAZE",
                                              const std::string& units = "2151111") {
  return {"KORVAN", "TEST NETWORK", formula, units};
}

inline std::vector<std::string> with_fixed(const std::vector<std::string>& body,
                                           const std::string& formula = "HAZE",
                                           const std::string& units = "2151111") {
  std::vector<std::string> lines = fixed_records(formula, units);
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// Writes net.dat and reads it at start-up in an interactive job; returns the status of
// the run (RETURNED when the reading ended normally).
inline int read_network(Harness& h, const std::vector<std::string>& file_lines) {
  WorkFolder::write_lines("net.dat", file_lines);
  h.type({"I", "net.dat"});
  return h.run([](Session& s) { read_system_file(s); });
}

}  // namespace korvan::testing

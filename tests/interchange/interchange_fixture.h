// The two engines side by side: KORVAN's RUN on a network read from a system description
// file, and the EPANET engine (tools/epanet, run with node) on the INP file exported from
// it. A comparison that cannot run the engine fails: node and the package are required.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/run_command.h"
#include "base/text.h"
#include "files/network_files.h"
#include "files/start_up.h"
#include "interchange/inp_export.h"
#include "interchange/inp_units.h"

namespace korvan::testing {

// What the engine printed for one INP file.
struct EngineSolution {
  bool solved = false;
  std::string transcript;                 // everything it wrote, for the failure message
  std::map<std::string, double> head;     // node ID -> head (file units)
  std::map<std::string, double> flow;     // link ID -> flow (file units)
  std::map<std::string, int> status;      // link ID -> 0 closed, 1 open, 2 active (valves)
};

// Solves the INP file with the EPANET engine. The engine's folder must have had
// `npm ci`; without node or the package the solution is not solved, with the reason.
inline EngineSolution solve_with_epanet(const std::string& inp_file) {
  EngineSolution s;
  const std::string script = std::string(KORVAN_SOURCE_DIR) + "/tools/epanet/solve.mjs";
  const std::string command = "node '" + script + "' '" + inp_file + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    s.transcript = "could not start: " + command;
    return s;
  }
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) s.transcript += buffer;
  const int status = pclose(pipe);
  std::istringstream lines(s.transcript);
  std::string kind, id;
  double value = 0.0, extra = 0.0;
  while (lines >> kind) {
    if (kind == "NODE" && lines >> id >> value >> extra) {
      s.head[id] = value;
    } else if (kind == "LINK" && lines >> id >> value >> extra) {
      s.flow[id] = value;
      s.status[id] = static_cast<int>(extra);
    } else {
      lines.ignore(1 << 20, '\n');
    }
  }
  s.solved = status == 0 && !s.head.empty();
  if (!s.solved)
    s.transcript = "the EPANET engine did not solve " + inp_file +
                   " (is node installed and `npm ci` run in tools/epanet?):\n" + s.transcript;
  return s;
}

// KORVAN's results of a network read from a file: node grades by name, pipe flows by number.
struct KorvanSolution {
  bool converged = false;
  bool repeated = false;  // RUN repeated the analysis with damped corrections
  std::map<std::string, double> head;
  std::map<int, double> flow;
};

inline std::string node_id_of(const Model& m, int node) {
  std::string id = trimmed(m.nodes[node].node_name);
  id.erase(0, id.find_first_not_of(' '));
  return id;
}

inline KorvanSolution run_korvan(Session& s) {
  KorvanSolution k;
  s.term.job.batch_job = true;
  run_command(s);
  k.converged = s.analysis.analysis_status == ANALYSIS_CONVERGED;
  k.repeated = s.analysis.outcome.damped;
  for (int n = 1; n <= s.model.node_slots; ++n)
    if (!is_blank(s.model.nodes[n].node_name)) k.head[node_id_of(s.model, n)] = s.analysis.node_hgl[n];
  for (int p = 1; p <= s.model.pipe_slots; ++p)
    if (s.model.pipes[p].pipe_from_node != 0) k.flow[p] = s.analysis.pipe_flow[p];
  return k;
}

// The largest differences between the two solutions, in KORVAN's units: heads relative
// to the span of grades in the network, flows relative to the largest pipe flow.
struct Agreement {
  double head = 0.0;
  double flow = 0.0;
  std::string worst_head, worst_flow;
  bool complete = true;  // every node and pipe had its counterpart
};

inline Agreement compare(const KorvanSolution& k, const EngineSolution& e, const InpUnits& u) {
  Agreement a;
  double low = 1e30, high = -1e30, largest = 0.0;
  for (const auto& [id, h] : k.head) {
    low = std::min(low, h);
    high = std::max(high, h);
  }
  for (const auto& [p, q] : k.flow) largest = std::max(largest, std::fabs(q));
  const double span = std::max(high - low, 1e-9);
  for (const auto& [id, h] : k.head) {
    const auto it = e.head.find(id);
    if (it == e.head.end()) {
      a.complete = false;
      continue;
    }
    const double d = std::fabs(it->second / u.head_factor - h) / span;
    if (d > a.head) {
      a.head = d;
      a.worst_head = id;
    }
  }
  for (const auto& [p, q] : k.flow) {
    const auto it = e.flow.find(std::to_string(p));
    if (it == e.flow.end()) {
      a.complete = false;
      continue;
    }
    const double d = std::fabs(it->second / u.flow_factor - q) / std::max(largest, 1e-9);
    if (d > a.flow) {
      a.flow = d;
      a.worst_flow = std::to_string(p);
    }
  }
  return a;
}

}  // namespace korvan::testing

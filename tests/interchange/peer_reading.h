// A network of an INP file analysed by KORVAN's import and batch RUN, and by the engine
// reading the same file the way KORVAN reads it: tanks as reservoirs at their initial
// level, every pattern multiplier 1, no controls, rules or emitters, no minor losses in
// pipes, one steady state, and each pipe's roughness the one with which the engine's
// friction law gives KORVAN's head loss at KORVAN's flow. The engine's accuracy is
// tightened to 1e-8: at the files' own (1e-3 or 1e-4, a sum of flow changes over a sum of
// flows) its flows in nearly stagnant pipes are a tenth of a GPM off its own converged
// ones. Pressures and flows are then compared element by element under the file's IDs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/record_writer.h"
#include "interchange/inp_export.h"
#include "interchange/inp_units.h"
#include "interchange/interchange_fixture.h"
#include "session/interchange_jobs.h"

namespace korvan::testing {

// The items of a data line (before its comment), and the section a header line opens.
inline std::vector<std::string> inp_items(const std::string& line) {
  std::vector<std::string> items;
  std::istringstream in(line.substr(0, line.find(';')));
  std::string item;
  while (in >> item) items.push_back(item);
  return items;
}

inline std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The file as KORVAN reads it, for the engine; `roughness` by pipe ID.
// `fixed` receives the IDs of its reservoirs and tanks.
inline std::string as_korvan_reads(const std::string& text, const std::map<std::string, double>& roughness,
                                   std::set<std::string>& fixed) {
  std::istringstream lines(text);
  std::string line, section, out;
  std::map<std::string, bool> patterns;
  bool options = false;
  while (std::getline(lines, line)) {
    const std::vector<std::string> items = inp_items(line);
    if (items.empty()) continue;
    if (items[0][0] == '[') {
      section = items[0];
      section = upper(section);
      out += (section == "[TANKS]" ? "[RESERVOIRS]" : section) + "\n";
      if (section == "[OPTIONS]") out += "Accuracy 1e-8\n";
      options = options || section == "[OPTIONS]";
      continue;
    }
    std::vector<std::string> kept = items;
    if (section == "[TANKS]" || section == "[RESERVOIRS]") fixed.insert(items[0]);
    if (section == "[TANKS]") {
      kept = {items[0], std::to_string(std::stod(items[1]) + std::stod(items[2]))};
    } else if (section == "[PATTERNS]") {
      if (patterns[items[0]]) continue;
      patterns[items[0]] = true;
      kept = {items[0], "1"};
    } else if (section == "[CONTROLS]" || section == "[RULES]" || section == "[EMITTERS]" ||
               section == "[TIMES]") {
      continue;
    } else if (section == "[OPTIONS]" && upper(items[0]) == "ACCURACY") {
      continue;
    } else if (section == "[PIPES]") {
      const auto it = roughness.find(items[0]);
      if (it != roughness.end() && kept.size() > 5) {
        char c[32];
        std::snprintf(c, sizeof c, "%.9g", it->second);
        kept[5] = c;
      }
      if (kept.size() > 6) kept[6] = "0";
    }
    for (std::size_t k = 0; k < kept.size(); ++k) out += (k ? " " : "") + kept[k];
    out += "\n";
  }
  if (!options) out += "[OPTIONS]\nAccuracy 1e-8\n";
  return out;
}

// The largest relative differences found, and where.
struct PeerAgreement {
  double pressure = 0.0, flow = 0.0;
  std::string worst_node, worst_link;
  int nodes = 0, links = 0;  // compared
  bool repeated = false;     // KORVAN converged only when RUN repeated its analysis
  // Pumps given by their power whose flow in the engine's solution lies within the range
  // of flows the import sampled their law over, and those whose flow does not.
  int power_pumps_inside = 0;
  std::vector<std::string> power_pumps_outside;
  std::string transcript;    // what went wrong, when something did
  std::string messages;      // the import's, one a line
};

// KORVAN and the engine agree within half a percent in every node's pressure and every
// link's flow, and each of the `power_pumps` pumps given by its power works inside the
// range of flows the import sampled its law over.
inline void expect_within_half_a_percent(const PeerAgreement& a, int power_pumps) {
  EXPECT_LT(a.pressure, 0.005) << a.worst_node;
  EXPECT_LT(a.flow, 0.005) << a.worst_link;
  EXPECT_EQ(a.power_pumps_inside, power_pumps);
  EXPECT_TRUE(a.power_pumps_outside.empty()) << a.power_pumps_outside.front();
}

// The INP ID of each KORVAN node and pipe that the import renamed or renumbered, from its
// ID list.
inline void renames(const std::vector<InpIdRow>& ids, std::map<std::string, std::string>& node_id,
                    std::map<int, std::string>& link_id) {
  for (const InpIdRow& r : ids) {
    if (!r.itself || r.korvan == r.id) continue;
    if (r.node) node_id[r.korvan] = r.id;
    else link_id[std::atoi(r.korvan.c_str())] = r.id;
  }
}

// The pumps the import made one station of: " PUMPS a, b, c IN PARALLEL ...", by the first
// ID, whose pipe carries the flow of all of them.
inline std::map<std::string, std::vector<std::string>> stations(const std::vector<std::string>& messages) {
  std::map<std::string, std::vector<std::string>> groups;
  for (const auto& m : messages) {
    const std::size_t end = m.find(" IN PARALLEL");
    if (m.rfind(" PUMPS ", 0) != 0 || end == std::string::npos) continue;
    std::vector<std::string> ids;
    std::istringstream list(m.substr(7, end - 7));
    std::string id;
    while (std::getline(list, id, ',')) ids.push_back(id.substr(id.find_first_not_of(' ')));
    groups[ids.front()] = ids;
  }
  return groups;
}

// Imports `inp_file` (KORVAN) and solves it as KORVAN reads it (the engine, from
// `peer_file`). Pressures are compared relative to the engine's pressure at the node, or
// to a tenth of the largest pressure where it is lower; flows relative to the engine's
// flow in the link, or to a hundredth of the largest flow where it is lower.
inline PeerAgreement compare_with_peer(const std::string& inp_file, const std::string& peer_file,
                                       const Capacities& capacities = Capacities{}) {
  PeerAgreement a;
  std::string text;
  {
    std::ifstream in(inp_file);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  auto h = std::make_unique<Harness>(std::vector<std::string>{}, capacities);
  Session& s = h->session;
  s.term.job.batch_job = true;
  std::vector<std::string> messages;
  std::vector<InpIdRow> ids;
  // The import writes the system file only for its analyses of pumps given by their power.
  const bool imported = import_with_power_pumps(s, text, "peer.dat", messages, &ids);
  if (imported) WorkFolder::write_lines("peer.dat", system_description_lines(s.model));
  if (!imported || !read_named_system_file(s, "peer.dat")) {
    a.transcript = "not imported:\n" + dump(messages);
    return a;
  }
  const KorvanSolution k = run_korvan(s);
  a.repeated = k.repeated;
  if (!k.converged) {
    a.transcript = "KORVAN did not converge:\n" + dump(h->records());
    return a;
  }
  for (const auto& line : messages) a.messages += line + "\n";
  std::map<std::string, std::string> node_id;
  std::map<int, std::string> link_id;
  renames(ids, node_id, link_id);
  const Model& m = s.model;
  const InpUnits u = inp_units_for(m);
  std::map<std::string, double> roughness;
  for (const auto& [p, q] : k.flow) {
    const std::string id = link_id.count(p) ? link_id[p] : std::to_string(p);
    roughness[id] = matching_roughness(m, u, m.pipes[p], q);
  }
  std::set<std::string> fixed;
  WorkFolder::write_lines(peer_file, {as_korvan_reads(text, roughness, fixed)});
  const EngineSolution e = solve_with_epanet(peer_file);
  if (!e.solved) {
    a.transcript = e.transcript;
    return a;
  }
  std::map<std::string, double> peer_pressure;
  {
    // The engine's pressures, from the same transcript: "NODE id head pressure".
    std::istringstream lines(e.transcript);
    std::string kind, id;
    double head = 0.0, pressure = 0.0;
    while (lines >> kind) {
      if (kind == "NODE" && lines >> id >> head >> pressure) peer_pressure[id] = pressure;
      else lines.ignore(1 << 20, '\n');
    }
  }
  double highest = 0.0, largest = 0.0;
  for (const auto& [id, p] : peer_pressure) highest = std::max(highest, std::fabs(p));
  for (const auto& [id, q] : e.flow) largest = std::max(largest, std::fabs(q));
  for (int n = 1; n <= m.node_slots; ++n) {
    if (is_blank(m.nodes[n].node_name)) continue;
    const std::string name = node_id_of(m, n);
    const std::string id = node_id.count(name) ? node_id[name] : name;
    const auto it = peer_pressure.find(id);
    // A node the import made (at a pump's own pipe) has no counterpart; a fixed grade
    // nothing to compare.
    if (it == peer_pressure.end() || fixed.count(id) != 0) continue;
    // KORVAN's pressure from its grade and elevation, in the file's pressure unit.
    const double korvan = (s.analysis.node_hgl[n] - m.nodes[n].node_elevation) * u.head_factor * u.pressure_per_head;
    const double d = std::fabs(korvan - it->second) / std::max(std::fabs(it->second), 0.1 * highest);
    ++a.nodes;
    if (d > a.pressure) {
      a.pressure = d;
      a.worst_node = id + " (" + std::to_string(korvan) + " and " + std::to_string(it->second) + ")";
    }
  }
  for (const auto& line : messages) {
    char id[256];
    double low = 0.0, high = 0.0;
    const std::size_t from = line.find(" FROM ");
    if (std::sscanf(line.c_str(), " WARNING--PUMP %255s IS GIVEN BY ITS POWER", id) != 1 || from == std::string::npos ||
        std::sscanf(line.c_str() + from, " FROM %lf TO %lf", &low, &high) != 2)
      continue;
    const double q = e.flow.count(id) ? e.flow.at(id) : 0.0;
    if (q >= low && q <= high) {
      ++a.power_pumps_inside;
    } else {
      a.power_pumps_outside.push_back(std::string(id) + " at " + std::to_string(q));
    }
  }
  const auto station = stations(messages);
  // The ends of each link of the file: a pipe that a valve or pump joined may run from its
  // other end, and its flow is then the link's turned round.
  std::map<std::string, std::pair<std::string, std::string>> link_ends;
  {
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
      const std::vector<std::string> items = inp_items(line);
      if (items.empty()) continue;
      if (items[0][0] == '[') {
        section = upper(items[0]);
      } else if ((section == "[PIPES]" || section == "[PUMPS]" || section == "[VALVES]") && items.size() >= 3) {
        link_ends[items[0]] = {items[1], items[2]};
      }
    }
  }
  const auto original = [&](int n) {
    const std::string name = node_id_of(m, n);
    return node_id.count(name) ? node_id.at(name) : name;
  };
  for (const auto& [p, q] : k.flow) {
    const std::string id = link_id.count(p) ? link_id[p] : std::to_string(p);
    const auto it = e.flow.find(id);
    if (it == e.flow.end()) continue;
    // A station's pipe carries the flow of all its pumps.
    double peer = it->second;
    if (link_ends.count(id) && (original(m.pipes[p].pipe_from_node) == link_ends.at(id).second ||
                                original(m.pipes[p].pipe_to_node) == link_ends.at(id).first))
      peer = -peer;
    if (station.count(id)) {
      peer = 0.0;
      for (const auto& pump : station.at(id)) peer += e.flow.count(pump) ? e.flow.at(pump) : 0.0;
    }
    const double d = std::fabs(q * u.flow_factor - peer) / std::max(std::fabs(peer), 0.01 * largest);
    ++a.links;
    if (d > a.flow) {
      a.flow = d;
      a.worst_link = id + " (" + std::to_string(q * u.flow_factor) + " and " + std::to_string(peer) + ")";
    }
  }
  return a;
}

}  // namespace korvan::testing

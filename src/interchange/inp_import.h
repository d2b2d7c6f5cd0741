// A network from an INP file, within KORVAN's element kinds and table capacities:
// junctions (up to four demand categories as demands A-D), reservoirs, tanks as
// reservoirs at their initial level, pipes (a CV pipe with a check valve), PRVs, and pumps
// given by a head curve: a pump drawing from a reservoir that feeds nothing else becomes
// the pumps of a source at the node it feeds, any other a booster station. A pump or PRV
// behind a junction that only joins it to one pipe (as the export writes them) sits on
// that pipe; otherwise it gets a short pipe of its own. Comments that begin with KORVAN
// (written by the export) restore what the format has no place for.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/network.h"

namespace korvan {

// Builds the network of the INP text into `model` (emptied first) through the model's
// editing operations. `messages` receives the warnings (patterns ignored, tanks taken at
// their initial level, renamed IDs and renumbered links with their new names, each kind
// one line beyond MESSAGES_OF_A_KIND) and the refusals, each naming the element. False when the file holds anything KORVAN cannot
// represent: the model is then not to be used.
bool import_inp(std::string_view text, Model& model, std::vector<std::string>& messages);

// A pump given by its power (POWER in [PUMPS]) follows head = power / (specific weight x
// flow); KORVAN holds it as a head curve sampled from that law over a range of flows per
// pump. The range is wide about a flow estimated from the network's grades unless a
// design flow is given for the pump, about which it is narrow.
struct InpImportOptions {
  std::map<std::string, double> power_pump_flows;  // pump ID -> flow per pump, file units
  // The head a pump must lift (pump ID -> head, file units), from which the flow of the
  // wide range is estimated in place of the span of the network's grades.
  std::map<std::string, double> power_pump_lifts;
  // The pumps given by their power are left out, as closed pumps are, so that the heads
  // they must lift can be found.
  bool leave_out_power_pumps = false;
  // A one-point or three-point head curve is sampled from the engine's law over its
  // whole range, or, given the flow per pump at which the pump works (pump ID -> flow,
  // file units), with most of its points about that flow.
  std::map<std::string, double> law_pump_flows;
};

// Where such a pump went and the flows its curve was sampled over (or a pump whose head
// curve was sampled from the engine's law, whose flow is looked for).
struct PowerPumpPlace {
  std::string id;
  double low_flow = 0.0, high_flow = 0.0;  // per pump, file units
  double pumps = 1.0;                      // pumps of the station it belongs to
  int pipe = 0;                            // the pipe whose booster it is, or
  int node = 0;                            // the source node whose pumps it is
  double flow_factor = 1.0;                // the job's flow unit -> the file's
  // A pump left out: the KORVAN nodes it draws from and delivers to (0: none), and the
  // factor from the job's head unit to the file's.
  int from_node = 0, to_node = 0;
  double head_factor = 1.0;
  // A pump with a head curve sampled from the engine's law, not given by its power: it
  // has no range, and is sampled again about the flow it works at.
  bool law = false;
};

// What became of one node or link of the INP file: the KORVAN node name or pipe number
// that holds it (empty when none does) and how.
struct InpIdRow {
  bool node = true;       // a node of the file, or a link
  std::string id;         // its ID in the file
  std::string korvan;     // the KORVAN node name or pipe number, or ""
  std::string becomes;    // what it became: JUNCTION, TANK AS RESERVOIR, PUMP ON PIPE 12, ...
  bool itself = false;    // the KORVAN element named is this one (not one it was joined to)
};

// Lines of one kind (renamed IDs, renumbered links, pumps and valves given pipes of their
// own, check valves added) are written one each up to this many; beyond it, one line
// gives their count and the first of them.
inline constexpr int MESSAGES_OF_A_KIND = 10;

// `ids`, when given, receives a row for every node and link of the file, in the file's
// order, the pipes closed in [PIPES] after the rest.
bool import_inp(std::string_view text, Model& model, std::vector<std::string>& messages,
                const InpImportOptions& options, std::vector<PowerPumpPlace>* power_pumps,
                std::vector<InpIdRow>* ids = nullptr);

// A name an INP ID keeps in KORVAN: one to eight printable characters, without the
// first four letters of a word that identification takes as a command.
bool usable_node_name(std::string_view id);

}  // namespace korvan

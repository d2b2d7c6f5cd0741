// The INP file of a network: the network as the EPANET engine and the tools of the field
// read it. Junctions carry the demands RUN uses (multipliers and PERC applied), sources
// become fixed-head reservoirs (a source with pumps: a reservoir at its HGL feeding its
// node through a pump whose head curve samples the fitted law of all its pumps), booster
// stations and PRVs sit at the TO end of their pipe behind an added junction, check
// valves make CV pipes. What the format has no place for (a reservoir node's elevation, a
// supply fraction, a pressure node, the measured pump points) goes into a comment that
// begins with the word KORVAN on the element's line, so that the import restores it.
#pragma once

#include <string>
#include <vector>

#include "base/table.h"
#include "interchange/inp_units.h"
#include "model/network.h"

namespace korvan {

struct InpExportOptions {
  // Roughness chosen per pipe so that the engine's friction law gives KORVAN's head loss
  // at the pipe's reference flow.
  bool match_korvan = false;
  // The reference flows (job flow units, by pipe number): RUN's results. Without them,
  // or for a pipe without flow, the flow at a velocity of one foot per second.
  const Table<float>* reference_flows = nullptr;
};

// Names of the elements the export adds; all are longer than a node name, so none can
// be the name of a node of the network.
std::string split_junction_id(int pipe, int which);  // which 1: first split, 2: second
std::string booster_pump_id(int pipe);
std::string prv_valve_id(int pipe);
std::string source_reservoir_id(const std::string& node_name);
std::string source_pump_id(const std::string& node_name);

// What keeps the network from an INP file that the engine and the import take, each
// element named: a pipe of length 0 (both ends at one point of the map), a demand that
// its multipliers carry beyond the reals. Empty when the network can be exported.
std::vector<std::string> inp_export_refusals(const Model& model);

// The nodes of the sources with pumps that received water at the net demands
// `net_demand` (job flow units, by node, positive where a node takes water): the engine
// closes a pump that would run backwards, so there it will not give KORVAN's result.
std::vector<int> sources_pumped_backwards(const Model& model, const Table<float>& net_demand);

// The INP file's lines.
std::vector<std::string> inp_file_lines(const Model& model, const InpExportOptions& options);

// The roughness (C or n) with which the engine's law gives the head loss of KORVAN's
// friction law for a pipe at flow q (job units), in the file's units of `units`.
double matching_roughness(const Model& model, const InpUnits& units, const Pipe& pipe, double q);

}  // namespace korvan

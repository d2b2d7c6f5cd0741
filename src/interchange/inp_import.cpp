// A network from an INP file.
#include "interchange/inp_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "base/layout.h"
#include "base/text.h"
#include "interchange/engine_laws.h"
#include "interchange/inp_units.h"
#include "model/laws.h"
#include "model/network_edit.h"
#include "model/network_reset.h"
#include "model/pump_curve_fit.h"
#include "model/units.h"

namespace korvan {

namespace {

// A short pipe that carries a pump or valve with no pipe of its own: one length unit of
// the file, of the valve's diameter (for a pump the widest pipe at its nodes), smooth.
constexpr double SHORT_PIPE_LENGTH = 1.0;
constexpr double SHORT_PIPE_HAZEN = 150.0;
constexpr double SHORT_PIPE_MANNING = 0.009;
// Points of a head curve sampled from a law.
constexpr int SAMPLED_POINTS = 12;
// A pump given by its power: head (ft) = POWER_HEAD_CONSTANT x horsepower / flow (cfs),
// the foot-pounds per second of a horsepower over the weight of a cubic foot of water.
constexpr double POWER_HEAD_CONSTANT = 550.0 / 62.4;
constexpr double KW_PER_HP = 0.7457;
// The flows its curve is sampled over: the estimated flow divided and multiplied by the
// wide ratio, a given design flow by the narrow one.
constexpr double POWER_WIDE_RATIO = 2.0;
constexpr double POWER_NARROW_RATIO = 1.25;
// A head curve sampled from the engine's law about the flow its pump works at: this many
// points from that flow divided to multiplied by the ratio.
constexpr int LAW_NEAR_POINTS = 9;
constexpr double LAW_NEAR_RATIO = 1.25;

// One data line of a section: its items, and its comment (after the semicolon).
struct DataLine {
  // Holds at least one item for every line that split_sections() keeps, so callers read items[0]
  // without a check. That item can still be an empty string, written as a pair of double quotes.
  std::vector<std::string> items;
  std::string comment;
  int number = 0;
};

std::string upper(std::string_view text) {
  std::string u(text);
  // The cast to unsigned char is required: std::toupper is undefined for the negative values that
  // bytes above 127 take where char is signed.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The sections of the file by their upper-case names, with their data lines. Items are
// separated by blanks and tabs; a double-quoted item may hold blanks.
// `headers` gets each section header as written, with its line.
std::map<std::string, std::vector<DataLine>> split_sections(std::string_view text,
                                                            std::vector<std::pair<std::string, int>>& headers) {
  std::map<std::string, std::vector<DataLine>> sections;
  std::string current;
  int number = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    DataLine data;
    data.number = number;
    std::size_t i = 0;
    bool in_comment = false;
    while (i < line.size() && !in_comment) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == ';') {
        data.comment = std::string(line.substr(i + 1));
        in_comment = true;
      } else if (c == '"') {
        const std::size_t close = line.find('"', i + 1);
        const std::size_t stop = close == std::string_view::npos ? line.size() : close;
        data.items.emplace_back(line.substr(i + 1, stop - i - 1));
        i = stop + 1;
      } else {
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' &&
               line[j] != ';')
          ++j;
        data.items.emplace_back(line.substr(i, j - i));
        i = j;
      }
    }
    if (data.items.empty()) continue;
    if (!data.items.front().empty() && data.items.front().front() == '[') {
      current = upper(data.items.front());
      headers.emplace_back(data.items.front(), number);
      sections[current];
      continue;
    }
    if (!current.empty()) sections[current].push_back(std::move(data));
    if (end == text.size()) break;
  }
  return sections;
}

// The values a KORVAN comment gives: "KORVAN KEY=VALUE ... FLAG".
struct KorvanNote {
  bool present = false;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
};

// The first word must be exactly KORVAN, in capitals, or the note counts as absent. "KORVAN
// ELEV=120 FRAC=0.5 PRES" gives the values ELEV and FRAC and the flag PRES. When a key is
// repeated, the last value stays.
KorvanNote korvan_note(const std::string& comment) {
  KorvanNote note;
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < comment.size()) {
    while (i < comment.size() && std::isspace(static_cast<unsigned char>(comment[i]))) ++i;
    std::size_t j = i;
    while (j < comment.size() && !std::isspace(static_cast<unsigned char>(comment[j]))) ++j;
    if (j > i) words.emplace_back(comment.substr(i, j - i));
    i = j;
  }
  if (words.empty() || words.front() != "KORVAN") return note;
  note.present = true;
  for (std::size_t k = 1; k < words.size(); ++k) {
    // Splitting at the first equals sign leaves any later one in the value: SOURCE=A=B names the
    // source "A=B".
    const std::size_t eq = words[k].find('=');
    if (eq == std::string::npos) {
      note.flags.insert(words[k]);
    } else {
      note.values[words[k].substr(0, eq)] = words[k].substr(eq + 1);
    }
  }
  return note;
}

// The whole item must be a finite number: "12x" stops strtod early, while "nan" and "1e999" fail
// the isfinite test. `value` is overwritten even when the result is false, so a caller that wants
// to keep a default must not read it after a failure.
bool number(const std::string& item, double& value) {
  if (item.empty()) return false;
  char* end = nullptr;
  value = std::strtod(item.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

// A comma-separated list of numbers; false when any is not one.
bool number_list(const std::string& text, std::vector<double>& values) {
  values.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    // An empty piece is not a number, so "1,,2", a trailing comma and an empty text all make the
    // list fail.
    std::size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    double v = 0.0;
    if (!number(text.substr(at, comma - at), v)) return false;
    values.push_back(v);
    at = comma + 1;
  }
  return !values.empty();
}

// The sections of the format, all of which the engine reads (KORVAN ignores some).
constexpr const char* KNOWN_SECTIONS[] = {
    "[TITLE]",    "[JUNCTIONS]", "[RESERVOIRS]",  "[TANKS]",   "[PIPES]",    "[PUMPS]",  "[VALVES]",
    "[TAGS]",     "[DEMANDS]",   "[STATUS]",      "[PATTERNS]", "[CURVES]",  "[CONTROLS]", "[RULES]",
    "[ENERGY]",   "[EMITTERS]",  "[QUALITY]",     "[SOURCES]", "[REACTIONS]", "[MIXING]", "[TIMES]",
    "[REPORT]",   "[OPTIONS]",   "[COORDINATES]", "[VERTICES]", "[LABELS]",  "[BACKDROP]", "[ROUGHNESS]",
    "[LEAKAGE]",  "[END]"};

// What makes the text no INP file at all, or "": nothing but blanks, a control character
// (binary data), or line ends of carriage returns alone, which the engine does not take.
std::string unreadable_text(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return " THE INP FILE IS EMPTY.";
  int line = 1;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      ++line;
    } else if ((u < 32 && c != '\t' && c != '\r') || u == 127) {
      return " THE INP FILE IS NOT A TEXT FILE: LINE" + layout::I_wide(line, 6) + " HOLDS A CONTROL CHARACTER.";
    }
  }
  if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos)
    return " THE LINES OF THE INP FILE END IN A CARRIAGE RETURN ALONE: THE FILE MUST BE CONVERTED TO "
           "LINE FEEDS.";
  return "";
}

// The kinds as the file gives them. After reading, a tank is handled exactly like a reservoir: the
// later steps ask only whether a node is a junction.
enum class NodeKind { JUNCTION, RESERVOIR, TANK };
// Once merge_pumps() and merge_prvs() have run, every live link is a PIPE; its pump and valve are
// then carried in has_booster and has_prv.
enum class LinkKind { PIPE, PUMP, PRV };

// A pump law as KORVAN takes it: points per pump (flow, head) in the file's units, and
// the number of pumps in parallel.
struct PumpPoints {
  std::vector<std::pair<double, double>> points;
  double count = 1.0;
  std::string power_pump;  // the ID of a pump given by its power, whose law was sampled
  double low_flow = 0.0, high_flow = 0.0;
  std::string law_pump;  // the ID of a pump whose head curve was sampled from the law
};

struct InNode {
  std::string id;
  NodeKind kind = NodeKind::JUNCTION;
  double elevation = 0.0;
  double head = 0.0;
  std::vector<double> demands;
  bool demands_listed = false;  // [DEMANDS] has replaced the junction's own demand
  double x = 0.0, y = 0.0;
  bool placed = false;  // listed in [COORDINATES]
  KorvanNote note;
  int links = 0;
  bool live = true;
  // A source made here: a reservoir, or the node fed by a reservoir's pumps.
  bool source = false;
  bool pressure = false;
  double source_head = 0.0;
  double fraction = 0.0;
  bool pumped = false;
  PumpPoints pump;
  int order = 0;  // the line of its reservoir: sources keep the file's order
  bool kept = false;  // an end of a pump left out, whose grade is looked for: never merged
  std::string name;  // its KORVAN name
  // What became of a node left out: the node its reservoir's pumps feed, the link whose
  // pump or valve took its place, or a reservoir joined only by closed links.
  int fed = -1;
  int merged_into = -1;
  bool closed_only = false;
  bool renamed = false;
};

struct InLink {
  std::string id;
  LinkKind kind = LinkKind::PIPE;
  int from = 0, to = 0;
  double length = 0.0, diameter = 0.0, roughness = 0.0;
  bool check = false;
  std::vector<std::pair<double, double>> vertices;
  bool live = true;
  // A pump: its curve and speed, and its note.
  std::string curve;
  double speed = 1.0;
  double power = 0.0;  // a pump given by its power: horsepower, or kW in SI files
  KorvanNote note;
  // What the pipe carries.
  bool has_booster = false;
  PumpPoints booster;
  bool has_prv = false;
  double prv_setting = 0.0;  // pressure at the TO node, file units
  double prv_minor = 0.0;
  std::string prv_source;  // ID of the valve's associated source, when its note names one
  int number = 0;
  // What became of it: the kind it was given as, the pipe it sits on, the source whose
  // pumps it is, the first pump of its station, a pipe of its own, closed or fixed open.
  LinkKind given = LinkKind::PIPE;
  int onto = -1;
  int source_at = -1;
  int station = -1;
  bool own = false;
  bool closed = false;
  bool fixed_open = false;
  bool renumbered = false;
};

// The elements one message is about, said once for all: their count and the first IDs.
struct Tally {
  std::string what;
  int count = 0;
  std::vector<std::string> first;
  std::string ids() const {
    std::string list;
    for (const auto& id : first) list += (list.empty() ? "" : ", ") + id;
    return list + (count > static_cast<int>(first.size()) ? ", ..." : "");
  }
};
constexpr std::size_t TALLY_NAMES = 5;

class Importer {
 public:
  Importer(Model& model, std::vector<std::string>& messages, const InpImportOptions& options)
      : m_(model), out_(messages), options_(options) {}

  // Where the pumps given by their power went, once the network is built.
  std::vector<PowerPumpPlace> power_pumps() const {
    std::vector<PowerPumpPlace> places;
    auto place = [&](const PumpPoints& p) {
      PowerPumpPlace pp;
      pp.id = p.law_pump.empty() ? p.power_pump : p.law_pump;
      pp.law = !p.law_pump.empty();
      pp.low_flow = p.low_flow;
      pp.high_flow = p.high_flow;
      pp.pumps = p.count;
      pp.flow_factor = u_.flow_factor;
      return pp;
    };
    const auto sampled = [](const PumpPoints& p) { return !p.power_pump.empty() || !p.law_pump.empty(); };
    for (const auto& l : links_) {
      if (!l.live || !l.has_booster || !sampled(l.booster)) continue;
      places.push_back(place(l.booster));
      places.back().pipe = l.number;
    }
    for (const int k : left_out_) {
      const InLink& l = links_[k];
      PowerPumpPlace pp;
      pp.id = l.id;
      pp.flow_factor = u_.flow_factor;
      pp.head_factor = u_.head_factor;
      pp.from_node = nodes_[l.from].live ? slots_[l.from] : 0;
      pp.to_node = nodes_[l.to].live ? slots_[l.to] : 0;
      places.push_back(pp);
    }
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      const InNode& n = nodes_[k];
      if (!n.live || !n.pumped || !sampled(n.pump)) continue;
      places.push_back(place(n.pump));
      places.back().node = slots_[k];
    }
    return places;
  }

  // What became of each node and link of the file, once the network is built.
  std::vector<InpIdRow> id_rows() const {
    std::vector<InpIdRow> rows;
    rows.reserve(nodes_.size() + links_.size() + closed_pipes_.size());
    for (const InNode& n : nodes_) {
      InpIdRow r;
      r.id = n.id;
      const std::string kind = n.kind == NodeKind::JUNCTION ? "JUNCTION" : n.kind == NodeKind::TANK ? "TANK" : "RESERVOIR";
      if (n.live) {
        r.korvan = n.name;
        r.itself = true;
        r.becomes = n.kind == NodeKind::TANK ? "TANK AS RESERVOIR AT HEAD " + trim_number(n.head) : kind;
        if (n.pumped) r.becomes += ", PUMPED SOURCE";
        if (n.pressure) r.becomes += " OF FIXED PRESSURE";
        if (n.renamed) r.becomes += ", RENAMED";
      } else if (n.fed >= 0) {
        r.korvan = nodes_[n.fed].name;
        r.becomes = kind + ", THE GRADE OF THE PUMPED SOURCE AT NODE " + nodes_[n.fed].name;
      } else if (n.merged_into >= 0) {
        r.becomes = "LEFT OUT, ITS PUMP OR VALVE ON PIPE " + std::to_string(pipe_of(n.merged_into));
      } else {
        r.becomes = n.closed_only ? "LEFT OUT, JOINED ONLY BY CLOSED LINKS" : "LEFT OUT";
      }
      rows.push_back(std::move(r));
    }
    for (std::size_t k = 0; k < links_.size(); ++k) rows.push_back(link_row(static_cast<int>(k)));
    for (const auto& id : closed_pipes_) {
      InpIdRow r;
      r.node = false;
      r.id = id;
      r.becomes = "CLOSED, LEFT OUT";
      rows.push_back(std::move(r));
    }
    return rows;
  }

  bool run(std::string_view text) {
    const bool built = steps(text);
    gather_lines_of_a_kind(built && ok_);
    for (const Tally& t : warnings_)
      say(" WARNING--" + t.what + " (" + std::to_string(t.count) + "): " + t.ids());
    for (const Tally& t : unrepresentable_)
      say(" THE INP FILE HAS " + std::to_string(t.count) + " " + t.what +
          ", WHICH KORVAN CANNOT REPRESENT: " + t.ids());
    return built && ok_;
  }

 private:
  // The pipe number that holds link k, or 0.
  int pipe_of(int k) const {
    const InLink& l = links_[k];
    if (l.live) return l.number;
    if (l.onto >= 0) return pipe_of(l.onto);
    if (l.station >= 0) return pipe_of(l.station);
    return 0;
  }

  InpIdRow link_row(int k) const {
    const InLink& l = links_[k];
    InpIdRow r;
    r.node = false;
    r.id = l.id;
    const std::string given = l.given == LinkKind::PUMP ? "PUMP" : l.given == LinkKind::PRV ? "PRV" : "PIPE";
    if (l.live) {
      r.korvan = std::to_string(l.number);
      r.itself = true;
      if (l.fixed_open) {
        r.becomes = "PRV FIXED OPEN, A PIPE";
      } else if (l.own) {
        r.becomes = given + " ON A PIPE OF ITS OWN";
      } else {
        r.becomes = "PIPE";
        if (l.has_booster) r.becomes += ", WITH A PUMP";
        if (l.has_prv) r.becomes += ", WITH A PRV";
      }
      if (l.check) r.becomes += ", WITH A CHECK VALVE";
      if (l.renumbered) r.becomes += ", RENUMBERED";
    } else if (l.closed) {
      r.becomes = "CLOSED IN [STATUS], LEFT OUT";
    } else if (l.onto >= 0) {
      r.korvan = std::to_string(pipe_of(l.onto));
      r.becomes = given + " ON PIPE " + r.korvan;
    } else if (l.source_at >= 0) {
      r.becomes = "PUMPS OF THE SOURCE AT NODE " + nodes_[l.source_at].name;
    } else if (l.station >= 0) {
      const InpIdRow first = link_row(l.station);
      r.korvan = first.korvan;
      r.becomes = "IN PARALLEL WITH PUMP " + first.id + ", ONE STATION: " + first.becomes;
    } else {
      r.becomes = "LEFT OUT";
    }
    return r;
  }

  bool steps(std::string_view text) {
    const std::string unreadable = unreadable_text(text);
    if (!unreadable.empty()) {
      refuse(unreadable);
      return false;
    }
    std::vector<std::pair<std::string, int>> headers;
    sections_ = split_sections(text, headers);
    // A misspelt header would drop its section without a word.
    for (const auto& [header, line] : headers) {
      const std::string name = upper(header);
      if (std::none_of(std::begin(KNOWN_SECTIONS), std::end(KNOWN_SECTIONS),
                       [&](const char* known) { return name == known; }))
        refuse(" LINE" + layout::I_wide(line, 6) + " OF THE INP FILE BEGINS A SECTION " + header +
               " THAT THE FORMAT DOES NOT HAVE.");
    }
    if (!ok_) return false;
    options();
    nodes();
    demands();
    links();
    statuses();
    curves_and_patterns();
    if (!ok_) return false;
    if (!network_present()) return false;
    map_coordinates();
    merge_pumps();
    merge_prvs();
    sources();
    if (!ok_) return false;
    if (!within_limits()) return false;
    names_and_numbers();
    build();
    return ok_;
  }

  static void count_in(std::vector<Tally>& tallies, const std::string& what, const std::string& id) {
    auto it = std::find_if(tallies.begin(), tallies.end(), [&](const Tally& t) { return t.what == what; });
    if (it == tallies.end()) it = tallies.insert(tallies.end(), Tally{what, 0, {}});
    ++it->count;
    if (it->first.size() < TALLY_NAMES) it->first.push_back(id);
  }
  // A warning about many elements alike is one line, said at the end.
  void warn_for(const std::string& what, const std::string& id) { count_in(warnings_, what, id); }
  // An element KORVAN cannot represent: the file is refused, every kind named once at the end.
  void cannot(const std::string& what, const std::string& id) {
    count_in(unrepresentable_, what, id);
    unrepresented_.insert(id);
    ok_ = false;
  }

  void say(const std::string& line) { out_.push_back(line); }
  // A line of one of the kinds that a large network has thousands of, with what its
  // summary shows of it.
  enum Kind { TANK_AS_RESERVOIR, TANK_AT_MINIMUM, CLOSED_LINK, FIXED_OPEN, RENAMED, RENUMBERED, PUMP_OWN_PIPE, VALVE_OWN_PIPE, CHECK_ADDED, KINDS };
  struct KindLine {
    std::size_t line;
    Kind kind;
    std::string shown;
  };
  void say(Kind kind, const std::string& line, const std::string& shown) {
    kind_lines_.push_back(KindLine{out_.size(), kind, shown});
    say(line);
  }
  // The lines of a kind that has more than a handful become one line, in the place of the
  // first: the count and the first few, the whole list being the ID list's (of a network
  // built: a refused one has none).
  void gather_lines_of_a_kind(bool built) {
    std::array<int, KINDS> count{};
    for (const KindLine& k : kind_lines_) ++count[k.kind];
    if (std::none_of(count.begin(), count.end(), [](int c) { return c > MESSAGES_OF_A_KIND; })) return;
    std::array<std::string, KINDS> shown;
    std::array<int, KINDS> listed{};
    std::vector<bool> drop(out_.size(), false);
    std::array<std::size_t, KINDS> first{};
    for (const KindLine& k : kind_lines_) {
      if (count[k.kind] <= MESSAGES_OF_A_KIND) continue;
      if (listed[k.kind] == 0) first[k.kind] = k.line;
      else drop[k.line] = true;
      if (listed[k.kind] < static_cast<int>(TALLY_NAMES)) shown[k.kind] += (listed[k.kind] > 0 ? ", " : "") + k.shown;
      ++listed[k.kind];
    }
    const std::string length = trim_number(SHORT_PIPE_LENGTH);
    const std::array<std::string, KINDS> what{
        "WARNING--TANKS ARE TAKEN AS RESERVOIRS AT THEIR INITIAL LEVELS",
        "WARNING--TANKS START AT THEIR MINIMUM LEVELS, WHERE THE ENGINE LETS THEM ONLY FILL; AS RESERVOIRS THEY ALSO"
        " SUPPLY THE NETWORK",
        "WARNING--LINKS CLOSED IN [STATUS] ARE LEFT OUT",
        "WARNING--VALVES FIXED OPEN IN [STATUS] BECOME PIPES OF LENGTH " + length + ", WITHOUT MINOR LOSS",
        "NODE IDS ARE RENAMED", "LINK IDS BECOME PIPE NUMBERS",
        "PUMPS ARE PLACED ON PIPES OF THEIR OWN, OF LENGTH " + length,
        "VALVES ARE PLACED ON PIPES OF THEIR OWN, OF LENGTH " + length,
        "PIPES GET A CHECK VALVE SO THAT THEIR PUMPS CANNOT RUN BACKWARDS"};
    for (int k = 0; k < KINDS; ++k)
      if (count[k] > MESSAGES_OF_A_KIND)
        out_[first[k]] = " " + what[k] + " (" + std::to_string(count[k]) + "): " + shown[k] +
                         (built ? ", ...; GIVE --ids FILE FOR THE WHOLE LIST." : ", ...");
    std::size_t kept = 0;
    for (std::size_t k = 0; k < out_.size(); ++k)
      if (k >= drop.size() || !drop[k]) {
        if (kept != k) out_[kept] = std::move(out_[k]);
        ++kept;
      }
    out_.resize(kept);
    kind_lines_.clear();
  }
  void refuse(const std::string& line) {
    say(line);
    ok_ = false;
  }
  const std::vector<DataLine>& section(const char* name) {
    static const std::vector<DataLine> none;
    const auto it = sections_.find(name);
    return it == sections_.end() ? none : it->second;
  }
  bool value(const DataLine& line, std::size_t k, double& v) {
    if (k >= line.items.size()) {
      refuse(" LINE" + layout::I_wide(line.number, 6) + " OF THE INP FILE LACKS A VALUE.");
      return false;
    }
    if (!number(line.items[k], v)) {
      refuse(" LINE" + layout::I_wide(line.number, 6) + " OF THE INP FILE HAS A VALUE THAT IS NOT A NUMBER: " +
             line.items[k]);
      return false;
    }
    return true;
  }
  int node_of(const std::string& id) {
    const auto it = node_index_.find(id);
    return it == node_index_.end() ? -1 : it->second;
  }
  // A pattern used by an element is ignored: said once, when it is a pattern of the file
  // whose multipliers are not all 1 (one that changes nothing, or is not there, is no loss).
  void pattern_warning(const std::string& id) {
    if (patterns_warned_) return;
    bool varies = false;
    for (const auto& line : section("[PATTERNS]")) {
      if (line.items[0] != id) continue;
      for (std::size_t k = 1; k < line.items.size(); ++k) {
        double v = 1.0;
        varies = varies || !number(line.items[k], v) || v != 1.0;
      }
    }
    if (!varies) return;
    patterns_warned_ = true;
    say(" WARNING--PATTERNS ARE IGNORED: DEMANDS AND HEADS ARE TAKEN AT THEIR BASE VALUES.");
  }

  void options() {
    for (const auto& line : section("[OPTIONS]")) {
      const std::string key = upper(line.items[0]);
      const std::string word = line.items.size() > 1 ? upper(line.items[1]) : "";
      if (key == "UNITS") {
        // The engine reads SI as litres per second.
        if (word == "SI") {
          flow_ = InpFlow::LPS;
        } else if (!inp_flow_from_name(word, flow_)) {
          refuse(" THE FLOW UNIT " + word + " IS NOT AN INP FLOW UNIT.");
        }
      } else if (key == "HEADLOSS") {
        if (word == "H-W") {
          manning_ = false;
        } else if (word == "C-M") {
          manning_ = true;
        } else {
          refuse(" THE INP FILE USES THE " + word + " HEAD-LOSS FORMULA, WHICH KORVAN CANNOT REPRESENT.");
        }
      } else if (key == "DEMAND" && word == "MULTIPLIER" && line.items.size() > 2) {
        double v = 1.0;
        if (value(line, 2, v)) demand_multiplier_ = v;
      } else if (key == "DEMAND" && word == "MODEL" && line.items.size() > 2) {
        const std::string model = upper(line.items[2]);
        if (model != "DDA")
          refuse(" THE INP FILE USES THE DEMAND MODEL " + model +
                 " (DEMANDS THAT DEPEND ON PRESSURE), WHICH KORVAN CANNOT REPRESENT.");
      } else if (key == "SPECIFIC" && word == "GRAVITY" && line.items.size() > 2) {
        if (!value(line, 2, specific_gravity_)) continue;
        if (!(specific_gravity_ > 0.0)) {
          refuse(" THE SPECIFIC GRAVITY OF THE INP FILE IS NOT POSITIVE.");
        } else if (specific_gravity_ != 1.0) {
          say(" WARNING--SPECIFIC GRAVITY " + trim_number(specific_gravity_) +
              ": PRV SETTINGS ARE TAKEN AS THE GRADES THEY HOLD; KORVAN'S PRESSURES ARE THOSE OF WATER.");
        }
      } else if (key == "PATTERN" && line.items.size() > 1) {
        default_pattern_ = line.items[1];
      }
    }
    const KorvanUnitsForInp k = korvan_units_for(flow_);
    codes_ = k.codes;
    u_ = k.units;
  }

  // A network needs a junction and a link: a file without them is none.
  bool network_present() {
    if (std::none_of(nodes_.begin(), nodes_.end(), [](const InNode& n) { return n.kind == NodeKind::JUNCTION; }))
      refuse(" THE INP FILE HAS NO JUNCTIONS: IT HOLDS NO NETWORK.");
    else if (links_.empty())
      refuse(" THE INP FILE HAS NO PIPES, PUMPS OR VALVES: IT HOLDS NO NETWORK.");
    return ok_;
  }

  bool add_node(const std::string& id, NodeKind kind, const DataLine& line) {
    if (node_of(id) >= 0) {
      refuse(" NODE ID " + id + " IS USED TWICE IN THE INP FILE.");
      return false;
    }
    InNode n;
    n.id = id;
    n.kind = kind;
    n.note = korvan_note(line.comment);
    n.order = line.number;
    node_index_[id] = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(n));
    return true;
  }

  void nodes() {
    for (const auto& line : section("[JUNCTIONS]")) {
      if (!add_node(line.items[0], NodeKind::JUNCTION, line)) return;
      InNode& n = nodes_.back();
      if (!value(line, 1, n.elevation)) return;
      double demand = 0.0;
      if (line.items.size() > 2 && !value(line, 2, demand)) return;
      if (demand != 0.0) n.demands.push_back(demand);
      if (demand != 0.0) pattern_warning(line.items.size() > 3 ? line.items[3] : default_pattern_);
    }
    for (const auto& line : section("[RESERVOIRS]")) {
      if (!add_node(line.items[0], NodeKind::RESERVOIR, line)) return;
      InNode& n = nodes_.back();
      if (!value(line, 1, n.head)) return;
      n.elevation = n.head;
      if (line.items.size() > 2) pattern_warning(line.items[2]);
    }
    for (const auto& line : section("[TANKS]")) {
      if (!add_node(line.items[0], NodeKind::TANK, line)) return;
      InNode& n = nodes_.back();
      double level = 0.0;
      if (!value(line, 1, n.elevation) || !value(line, 2, level)) return;
      n.head = n.elevation + level;
      double lowest = 0.0;
      const bool at_minimum = line.items.size() > 3 && number(line.items[3], lowest) && level <= lowest;
      say(TANK_AS_RESERVOIR,
          " WARNING--TANK " + n.id + " IS TAKEN AS A RESERVOIR AT ITS INITIAL LEVEL, HEAD " + trim_number(n.head) + ".",
          n.id + " AT HEAD " + trim_number(n.head));
      if (at_minimum)
        say(TANK_AT_MINIMUM,
            " WARNING--TANK " + n.id + " STARTS AT ITS MINIMUM LEVEL, WHERE THE ENGINE LETS IT ONLY FILL;"
            " AS A RESERVOIR IT ALSO SUPPLIES THE NETWORK.",
            n.id);
    }
  }

  static std::string trim_number(double v) {
    std::string t = layout::G(v, 16, 6);
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
  }

  void demands() {
    for (const auto& line : section("[DEMANDS]")) {
      const int k = node_of(line.items[0]);
      if (k < 0 || nodes_[k].kind != NodeKind::JUNCTION) {
        refuse(" THE DEMAND ON LINE" + layout::I_wide(line.number, 6) + " IS FOR " + line.items[0] +
               ", WHICH IS NOT A JUNCTION.");
        return;
      }
      InNode& n = nodes_[k];
      if (!n.demands_listed) n.demands.clear();
      n.demands_listed = true;
      double demand = 0.0;
      if (!value(line, 1, demand)) return;
      if (demand != 0.0) pattern_warning(line.items.size() > 2 ? line.items[2] : default_pattern_);
      n.demands.push_back(demand);
    }
  }

  bool ends(const DataLine& line, InLink& link) {
    if (line.items.size() < 3) {
      refuse(" LINE" + layout::I_wide(line.number, 6) + " OF THE INP FILE LACKS A VALUE.");
      return false;
    }
    link.id = line.items[0];
    link.from = node_of(line.items[1]);
    link.to = node_of(line.items[2]);
    if (link.from < 0 || link.to < 0) {
      refuse(" LINK " + link.id + " JOINS A NODE THAT IS NOT IN THE INP FILE.");
      return false;
    }
    if (link.from == link.to) {
      refuse(" LINK " + link.id + " JOINS NODE " + line.items[1] + " TO ITSELF.");
      return false;
    }
    if (link_index_.count(link.id) != 0) {
      refuse(" LINK ID " + link.id + " IS USED TWICE IN THE INP FILE.");
      return false;
    }
    return true;
  }

  void keep(InLink&& link) {
    link.given = link.kind;
    link_index_[link.id] = static_cast<int>(links_.size());
    ++nodes_[link.from].links;
    ++nodes_[link.to].links;
    links_.push_back(std::move(link));
  }

  void links() {
    for (const auto& line : section("[PIPES]")) {
      InLink p;
      if (!ends(line, p)) return;
      if (!value(line, 3, p.length) || !value(line, 4, p.diameter) || !value(line, 5, p.roughness))
        return;
      double minor = 0.0;
      if (line.items.size() > 6 && !value(line, 6, minor)) return;
      const std::string status = line.items.size() > 7 ? upper(line.items[7]) : "OPEN";
      if (minor != 0.0) warn_for("MINOR LOSSES ARE IGNORED, KORVAN PIPES HAVE NONE: PIPES", p.id);
      if (status == "CLOSED") {
        warn_for("CLOSED PIPES ARE LEFT OUT", p.id);
        closed_pipes_.push_back(p.id);
        continue;
      }
      p.check = status == "CV";
      if (!(p.length > 0.0) || !(p.diameter > 0.0) || !(p.roughness > 0.0)) {
        refuse(" PIPE " + p.id + " HAS A LENGTH, DIAMETER OR ROUGHNESS THAT IS NOT POSITIVE.");
        return;
      }
      keep(std::move(p));
    }
    for (const auto& line : section("[PUMPS]")) {
      InLink p;
      p.kind = LinkKind::PUMP;
      if (!ends(line, p)) return;
      p.note = korvan_note(line.comment);
      bool power = false;
      for (std::size_t k = 3; k < line.items.size(); k += 2) {
        const std::string key = upper(line.items[k]);
        const std::string item = k + 1 < line.items.size() ? line.items[k + 1] : "";
        if (key == "HEAD") {
          p.curve = item;
        } else if (key == "POWER") {
          power = true;
          if (!value(line, k + 1, p.power)) return;
        } else if (key == "SPEED") {
          if (!value(line, k + 1, p.speed)) return;
        } else if (key == "PATTERN") {
          pattern_warning(item);
        }
      }
      if (power && !(p.power > 0.0)) {
        refuse(" PUMP " + p.id + " IS GIVEN A POWER THAT IS NOT POSITIVE.");
        return;
      } else if (power) {
        p.curve.clear();
        keep(std::move(p));
      } else if (p.curve.empty()) {
        cannot("PUMP(S) WITHOUT A HEAD CURVE", p.id);
      } else {
        keep(std::move(p));
      }
    }
    for (const auto& line : section("[VALVES]")) {
      InLink v;
      v.kind = LinkKind::PRV;
      if (!ends(line, v)) return;
      const std::string type = line.items.size() > 4 ? upper(line.items[4]) : "";
      if (type != "PRV") {
        cannot((type.empty() ? std::string("UNTYPED") : type) + " VALVE(S)", v.id);
        continue;
      }
      if (!value(line, 3, v.diameter) || !value(line, 5, v.prv_setting)) return;
      if (line.items.size() > 6 && !value(line, 6, v.prv_minor)) return;
      v.has_prv = true;
      const KorvanNote note = korvan_note(line.comment);
      if (note.values.count("SOURCE")) v.prv_source = note.values.at("SOURCE");
      keep(std::move(v));
    }
  }

  // A link's status at the start: one closed is left out, as a closed pipe is; a PRV
  // fixed open is a plain pipe; a pump's number is its relative speed. What else a status
  // can say KORVAN cannot represent.
  void statuses() {
    for (const auto& line : section("[STATUS]")) {
      const auto it = link_index_.find(line.items[0]);
      if (unrepresented_.count(line.items[0]) != 0) continue;
      if (it == link_index_.end()) {
        refuse(" [STATUS] NAMES LINK " + line.items[0] + ", WHICH IS NOT IN THE INP FILE.");
        return;
      }
      InLink& link = links_[it->second];
      const std::string word = line.items.size() > 1 ? upper(line.items[1]) : "";
      double speed = 1.0;
      const bool pump_speed = link.kind == LinkKind::PUMP && number(word, speed) && speed >= 0.0;
      if (pump_speed && speed > 0.0) {
        link.speed = speed;
      } else if (word == "CLOSED" || (pump_speed && speed == 0.0)) {
        if (!link.live) continue;
        link.live = false;
        link.closed = true;
        --nodes_[link.from].links;
        --nodes_[link.to].links;
        say(CLOSED_LINK, " WARNING--LINK " + link.id + " IS CLOSED IN [STATUS] AND IS LEFT OUT.", link.id);
      } else if (word == "OPEN" && link.kind == LinkKind::PRV) {
        link.kind = LinkKind::PIPE;
        link.has_prv = false;
        link.fixed_open = true;
        link.length = SHORT_PIPE_LENGTH;
        link.roughness = manning_ ? SHORT_PIPE_MANNING : SHORT_PIPE_HAZEN;
        say(FIXED_OPEN,
            " WARNING--VALVE " + link.id + " IS FIXED OPEN IN [STATUS]: IT BECOMES A PIPE OF LENGTH " +
                trim_number(SHORT_PIPE_LENGTH) + ", WITHOUT MINOR LOSS.",
            link.id);
      } else if (word != "OPEN" && word != "ACTIVE") {
        refuse(" [STATUS] GIVES LINK " + link.id + " THE STATUS " + word + ", WHICH KORVAN CANNOT REPRESENT.");
        return;
      }
    }
    // A reservoir or tank that only closed links joined is left out with them.
    std::vector<bool> joined(nodes_.size(), false);
    for (const auto& l : links_) joined[l.from] = joined[l.to] = true;
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      InNode& n = nodes_[k];
      if (n.kind == NodeKind::JUNCTION || !n.live || n.links != 0 || !joined[k]) continue;
      n.live = false;
      n.closed_only = true;
      say(" WARNING--" + std::string(n.kind == NodeKind::TANK ? "TANK " : "RESERVOIR ") + n.id +
          " JOINS ONLY CLOSED LINKS AND IS LEFT OUT.");
    }
  }

  void curves_and_patterns() {
    for (const auto& line : section("[CURVES]")) {
      double q = 0.0, h = 0.0;
      if (!value(line, 1, q) || !value(line, 2, h)) return;
      curves_[line.items[0]].emplace_back(q, h);
    }
    // Emitters of coefficient 0 discharge nothing.
    bool emitting = false;
    for (const auto& line : section("[EMITTERS]")) {
      double c = 0.0;
      emitting = emitting || !(line.items.size() > 1 && number(line.items[1], c) && c == 0.0);
    }
    for (const char* ignored : {"[CONTROLS]", "[RULES]", "[EMITTERS]"})
      if (!section(ignored).empty() && (emitting || std::string(ignored) != "[EMITTERS]"))
        say(std::string(" WARNING--THE SECTION ") + ignored + " IS IGNORED: KORVAN HAS NO PLACE FOR IT.");
    for (auto& link : links_) {
      if (link.kind != LinkKind::PUMP || !link.live) continue;
      if (link.power > 0.0 && options_.leave_out_power_pumps) {
        link.live = false;
        --nodes_[link.from].links;
        --nodes_[link.to].links;
        left_out_.push_back(static_cast<int>(&link - links_.data()));
        nodes_[link.from].kept = nodes_[link.to].kept = true;
        continue;
      }
      if (link.power > 0.0) {
        link.booster = power_points(link);
        link.has_booster = true;
        continue;
      }
      const auto it = curves_.find(link.curve);
      if (it == curves_.end()) {
        refuse(" THE HEAD CURVE " + link.curve + " OF PUMP " + link.id + " IS NOT IN THE INP FILE.");
        return;
      }
      link.booster = pump_points(link, it->second);
      if (!ok_) return;
      link.has_booster = true;
    }
  }

  // The points KORVAN fits for a pump: the measured points of its KORVAN note when they
  // agree with its head curve, else points of the curve as the engine reads it.
  PumpPoints pump_points(const InLink& pump, std::vector<std::pair<double, double>> curve) {
    PumpPoints p;
    for (auto& [q, h] : curve) {
      q *= pump.speed;
      h *= pump.speed * pump.speed;
    }
    const std::size_t n = curve.size();
    bool falling = n > 0;
    for (std::size_t k = 1; k < n; ++k) falling = falling && curve[k].first > curve[k - 1].first &&
                                                 curve[k].second < curve[k - 1].second;
    if (!falling) {
      refuse(" THE HEAD CURVE OF PUMP " + pump.id + " DOES NOT FALL WITH RISING FLOW.");
      return p;
    }
    std::vector<double> hs, qs;
    double count = 1.0;
    if (pump.note.present && pump.note.values.count("PUMPS") && number(pump.note.values.at("PUMPS"), count) &&
        count >= 1.0 && pump.note.values.count("H") && pump.note.values.count("Q") &&
        number_list(pump.note.values.at("H"), hs) && number_list(pump.note.values.at("Q"), qs) &&
        hs.size() == qs.size() && hs.size() >= 2 && hs.size() <= CURVE_CAPACITY) {
      PumpPoints measured;
      measured.count = std::floor(count);
      for (std::size_t k = 0; k < hs.size(); ++k) measured.points.emplace_back(qs[k], hs[k]);
      if (agrees(measured, curve, pump.from >= 0 && nodes_[pump.from].kind != NodeKind::JUNCTION))
        return measured;
    }
    if (n == 1 || (n == 3 && curve[0].first == 0.0)) {
      // The engine's power law through the design point, or through three points.
      const double h0 = n == 1 ? engine_law::DESIGN_POINT_SHUT_OFF * curve[0].second : curve[0].second;
      const double q1 = n == 1 ? curve[0].first : curve[1].first;
      const double h1 = n == 1 ? curve[0].second : curve[1].second;
      const double q2 = n == 1 ? engine_law::DESIGN_POINT_RUN_OUT * curve[0].first : curve[2].first;
      const double h2 = n == 1 ? 0.0 : curve[2].second;
      const double c = std::log((h0 - h2) / (h0 - h1)) / std::log(q2 / q1);
      const double b = (h0 - h1) / std::pow(q1, c);
      if (!(c > 0.0) || !(b > 0.0) || !std::isfinite(c) || !std::isfinite(b)) {
        refuse(" THE HEAD CURVE OF PUMP " + pump.id + " IS NOT ONE KORVAN CAN FIT.");
        return p;
      }
      const double q_max = std::pow(h0 / b, 1.0 / c);
      p.law_pump = pump.id;
      const auto at = options_.law_pump_flows.find(pump.id);
      const double works = at == options_.law_pump_flows.end() ? 0.0 : at->second;
      if (works > 0.0 && works < q_max) {
        // A polynomial cannot follow the law closely over its whole range (its exponent
        // may be far from any power the polynomial has): most points lie about the flow
        // the pump works at, the others at no flow, half way and at run-out keep the
        // curve's shut-off head and its course.
        const double low = works / LAW_NEAR_RATIO, high = std::min(works * LAW_NEAR_RATIO, q_max);
        std::vector<double> flows;
        for (int k = 0; k < LAW_NEAR_POINTS; ++k) flows.push_back(low + (high - low) * k / (LAW_NEAR_POINTS - 1));
        for (const double q : {0.0, 0.5 * q_max, q_max})
          if (q < low || q > high) flows.push_back(q);
        std::sort(flows.begin(), flows.end());
        for (const double q : flows) p.points.emplace_back(q, h0 - b * std::pow(q, c));
        warn_for("HEAD CURVES ARE SAMPLED FROM THE ENGINE'S LAW CHIEFLY ABOUT THE FLOW EACH PUMP WORKS AT: PUMPS",
                 pump.id);
        return p;
      }
      for (int k = 0; k < SAMPLED_POINTS; ++k) {
        const double q = q_max * k / (SAMPLED_POINTS - 1);
        p.points.emplace_back(q, h0 - b * std::pow(q, c));
      }
      return p;
    }
    if (n <= static_cast<std::size_t>(m_.limits.max_curve_points)) {
      p.points = curve;
      return p;
    }
    const int keep = m_.limits.max_curve_points;
    for (int k = 0; k < keep; ++k)
      p.points.push_back(curve[static_cast<std::size_t>(std::lround(static_cast<double>(k) * (n - 1) / (keep - 1)))]);
    return p;
  }

  // The points of a pump given by its power, sampled from head = power / (specific weight
  // x flow) at flows spaced evenly in proportion over a range about a design flow: the one
  // given for the pump, else the flow at which it lifts the head given for it, else the
  // flow at which it lifts over the span of the network's grades (its fixed grades and its
  // elevations). A relative speed scales the power by its cube, as the law of similar
  // pumps does.
  PumpPoints power_points(const InLink& pump) {
    const double hp = pump.power * std::pow(pump.speed, 3.0) / (u_.si ? KW_PER_HP : 1.0);
    const double feet_per_head = u_.length_to_feet;  // ft or m of head -> ft
    const auto head_at = [&](double q) { return POWER_HEAD_CONSTANT * hp / (q * u_.flow_to_cfs) / feet_per_head; };
    double design = 0.0, ratio = POWER_NARROW_RATIO;
    const auto given = options_.power_pump_flows.find(pump.id);
    if (given != options_.power_pump_flows.end() && given->second > 0.0 && std::isfinite(given->second)) {
      design = given->second;
    } else {
      double low = HUGE_VAL, high = -HUGE_VAL;
      for (const auto& n : nodes_) {
        if (!n.live) continue;
        const double grade = n.kind == NodeKind::JUNCTION ? n.elevation : n.head;
        low = std::min(low, grade);
        high = std::max(high, grade);
      }
      // At least 100 ft of head.
      double lift = std::max(high - low, 100.0 / feet_per_head);
      const auto head = options_.power_pump_lifts.find(pump.id);
      if (head != options_.power_pump_lifts.end() && head->second > 0.0 && std::isfinite(head->second))
        lift = head->second;
      design = POWER_HEAD_CONSTANT * hp / (lift * feet_per_head) / u_.flow_to_cfs;
      ratio = POWER_WIDE_RATIO;
    }
    PumpPoints p;
    p.power_pump = pump.id;
    p.low_flow = design / ratio;
    p.high_flow = design * ratio;
    for (int k = 0; k < SAMPLED_POINTS; ++k) {
      const double q = p.low_flow * std::pow(ratio * ratio, static_cast<double>(k) / (SAMPLED_POINTS - 1));
      p.points.emplace_back(q, head_at(q));
    }
    say(" WARNING--PUMP " + pump.id + " IS GIVEN BY ITS POWER, " + trim_number(pump.power) +
        (u_.si ? " KW" : " HP") + ": ITS HEAD CURVE FOLLOWS HEAD = POWER / (SPECIFIC WEIGHT X FLOW) FROM " +
        trim_number(p.low_flow) + " TO " + trim_number(p.high_flow) + " " + std::string(inp_flow_name(flow_)) +
        " PER PUMP.");
    return p;
  }

  // The law fitted to measured points gives the head curve's heads within half a percent
  // of its shut-off head wherever the curve has head, the law's heads kept from rising.
  bool agrees(const PumpPoints& measured, const std::vector<std::pair<double, double>>& curve,
              bool from_source) {
    const PumpKind kind = from_source ? RESERVOIR_PUMP : BOOSTER_PUMP;
    std::vector<float> h, q;
    for (const auto& [flow, head] : measured.points) {
      // Points beyond the reals are no measurement to keep.
      if (!(std::fabs(flow) <= FLT_MAX && std::fabs(head) <= FLT_MAX)) return false;
      q.push_back(static_cast<float>(flow));
      h.push_back(static_cast<float>(head));
    }
    const CurveFit fit = fit_pump_curve(kind, h.data(), q.data(), static_cast<int>(h.size()));
    if (!fit.computed) return false;
    // The law's heads kept falling, as the export samples them.
    const double shut_off = curve.front().second;
    double lowest = HUGE_VAL;
    for (const auto& [flow, head] : curve) {
      const double x = (from_source ? -flow : flow) / measured.count;
      lowest = std::min(lowest, pump_law_head(fit.coefficients.data(), kind, x));
      if (head <= 0.0) continue;
      if (std::fabs(lowest - head) > 0.005 * shut_off) return false;
    }
    return true;
  }

  void map_coordinates() {
    for (const auto& line : section("[COORDINATES]")) {
      const int k = node_of(line.items[0]);
      double x = 0.0, y = 0.0;
      if (k < 0 || !number(line.items.size() > 1 ? line.items[1] : "", x) ||
          !number(line.items.size() > 2 ? line.items[2] : "", y))
        continue;
      nodes_[k].x = x;
      nodes_[k].y = y;
      nodes_[k].placed = true;
    }
    for (const auto& line : section("[VERTICES]")) {
      const auto it = link_index_.find(line.items[0]);
      double x = 0.0, y = 0.0;
      if (it == link_index_.end() || !number(line.items.size() > 1 ? line.items[1] : "", x) ||
          !number(line.items.size() > 2 ? line.items[2] : "", y))
        continue;
      links_[it->second].vertices.emplace_back(x, y);
    }
    // KORVAN takes a node at (0, 0) as one without a position: the whole map is moved
    // along X so that no placed node is there.
    const auto origin = std::find_if(nodes_.begin(), nodes_.end(),
                                     [](const InNode& n) { return n.placed && n.x == 0.0 && n.y == 0.0; });
    if (origin == nodes_.end()) return;
    double lowest = 0.0;
    for (const auto& n : nodes_)
      if (n.placed) lowest = std::min(lowest, n.x);
    for (const auto& l : links_)
      for (const auto& v : l.vertices) lowest = std::min(lowest, v.first);
    const double shift = 1.0 - lowest;
    for (auto& n : nodes_)
      if (n.placed) n.x += shift;
    for (auto& l : links_)
      for (auto& v : l.vertices) v.first += shift;
    say(" WARNING--NODE " + origin->id + " LIES AT (0, 0), WHICH KORVAN TAKES AS NO POSITION: EVERY X" +
        " COORDINATE IS MOVED BY " + trim_number(shift) + ".");
  }

  bool no_demand(const InNode& n) const {
    return std::all_of(n.demands.begin(), n.demands.end(), [](double d) { return d == 0.0; });
  }

  // The pipe that a pump or valve can join: its FROM node is a junction without demand
  // that only joins it to that one live pipe (which carries no element of the same kind,
  // and no check valve that would face the other way).
  int joining_pipe(const InLink& element, int self, bool pump) {
    const InNode& u = nodes_[element.from];
    if (u.kind != NodeKind::JUNCTION || !u.live || u.source || u.kept || u.links != 2 || !no_demand(u)) return -1;
    for (int k = 0; k < static_cast<int>(links_.size()); ++k) {
      const InLink& l = links_[k];
      if (k == self || !l.live || (l.from != element.from && l.to != element.from)) continue;
      if (l.kind != LinkKind::PIPE) return -1;
      if (pump ? l.has_booster : l.has_prv) return -1;
      if (l.check && l.to != element.from) return -1;
      if (l.from == l.to) return -1;
      return k;
    }
    return -1;
  }

  // The element moves onto pipe k, whose end at the joining junction moves to the
  // element's TO node; the junction goes.
  void join(int k, InLink& element) {
    InLink& pipe = links_[k];
    const int junction = element.from;
    if (pipe.from == junction) {
      // The pipe ran from the junction: it now runs towards the element's TO node.
      pipe.from = pipe.to;
      std::reverse(pipe.vertices.begin(), pipe.vertices.end());
    }
    pipe.to = element.to;
    nodes_[junction].live = false;
    nodes_[junction].links = 0;
    nodes_[junction].merged_into = k;
    element.live = false;
    element.onto = k;
  }

  InLink& own_pipe(InLink& element, const char* what) {
    element.kind = LinkKind::PIPE;
    element.length = SHORT_PIPE_LENGTH;
    element.roughness = manning_ ? SHORT_PIPE_MANNING : SHORT_PIPE_HAZEN;
    if (!(element.diameter > 0.0)) {
      double widest = 0.0;
      for (const auto& l : links_)
        if (l.live && l.kind == LinkKind::PIPE && (l.from == element.from || l.to == element.from ||
                                                   l.from == element.to || l.to == element.to))
          widest = std::max(widest, l.diameter);
      element.diameter = widest > 0.0 ? widest : (u_.si ? 300.0 : 12.0);
    }
    element.own = true;
    say(element.given == LinkKind::PUMP ? PUMP_OWN_PIPE : VALVE_OWN_PIPE,
        std::string(" ") + what + " " + element.id + " IS PLACED ON A PIPE OF ITS OWN, OF LENGTH " +
            trim_number(SHORT_PIPE_LENGTH) + ".",
        element.id);
    return element;
  }

  // The one pipe that leaves the node a pump from a reservoir feeds, when the node joins
  // nothing else and the pipe can take a check valve facing away from it (it carries no
  // booster, and no check valve facing the node); -1 otherwise.
  int only_pipe_fed(const InLink& pump, int self) {
    const InNode& d = nodes_[pump.to];
    if (d.links != 2) return -1;
    for (int k = 0; k < static_cast<int>(links_.size()); ++k) {
      const InLink& l = links_[k];
      if (k == self || !l.live || (l.from != pump.to && l.to != pump.to)) continue;
      if (l.kind != LinkKind::PIPE || l.has_booster || l.from == l.to) return -1;
      if (l.check && l.from != pump.to) return -1;
      return k;
    }
    return -1;
  }

  // A pump cannot run backwards: the engine closes it. The pumps of a source at the node
  // they feed would let water back into the source at its shut-off grade, so the pipe
  // that carries their water on gets a check valve; so does the pipe of its own a pump
  // is placed on, which would otherwise let water back through the pump at its shut-off
  // head (a pump beside others that lift more than it can). (A source KORVAN wrote, its
  // reservoir marked SOURCE, comes back as it was.)
  void hold_forward(InLink& pipe, int leaving, const InLink& pump) {
    if (pipe.to == leaving) {
      std::swap(pipe.from, pipe.to);
      std::reverse(pipe.vertices.begin(), pipe.vertices.end());
    }
    if (!pipe.check)
      say(CHECK_ADDED,
          " PIPE " + pipe.id + " GETS A CHECK VALVE, FROM " + nodes_[leaving].id + ", SO THAT PUMP " + pump.id +
              " CANNOT RUN BACKWARDS.",
          pipe.id);
    pipe.check = true;
  }

  // Identical pumps side by side (the same nodes, curve and speed) are one station of as
  // many pumps in parallel, as KORVAN holds them, rather than pipes in parallel that
  // would each carry one.
  void parallel_pumps() {
    for (int k = 0; k < static_cast<int>(links_.size()); ++k) {
      InLink& first = links_[k];
      if (!first.live || first.kind != LinkKind::PUMP || first.from == first.to) continue;
      std::string merged;
      const double each = first.booster.count;
      for (int j = k + 1; j < static_cast<int>(links_.size()); ++j) {
        InLink& other = links_[j];
        if (!other.live || other.kind != LinkKind::PUMP || other.from != first.from ||
            other.to != first.to || other.curve != first.curve || other.speed != first.speed ||
            other.booster.count != each || other.booster.points != first.booster.points)
          continue;
        first.booster.count += other.booster.count;
        other.live = false;
        other.station = k;
        --nodes_[other.from].links;
        --nodes_[other.to].links;
        merged += ", " + other.id;
      }
      if (!merged.empty())
        say(" PUMPS " + first.id + merged + " IN PARALLEL BECOME ONE STATION OF" +
            layout::I(static_cast<int>(std::lround(first.booster.count)), 3) + " PUMPS.");
    }
  }

  void merge_pumps() {
    parallel_pumps();
    for (int k = 0; k < static_cast<int>(links_.size()); ++k) {
      InLink& pump = links_[k];
      if (!pump.live || pump.kind != LinkKind::PUMP) continue;
      InNode& u = nodes_[pump.from];
      InNode& d = nodes_[pump.to];
      const bool from_reservoir = u.kind != NodeKind::JUNCTION && u.links == 1 && pump.from != pump.to;
      const bool korvan_source = u.note.flags.count("SOURCE") != 0;
      const int fed = from_reservoir && !korvan_source ? only_pipe_fed(pump, k) : -1;
      if (from_reservoir && !u.kept && !d.kept && d.kind == NodeKind::JUNCTION && !d.source && no_demand(d) &&
          (korvan_source || fed >= 0)) {
        // The pumps of a source at the node they feed.
        if (fed >= 0) hold_forward(links_[fed], pump.to, pump);
        d.source = true;
        d.pumped = true;
        d.pump = pump.booster;
        d.source_head = u.head;
        d.order = u.order;
        d.note.values["FRAC"] = u.note.values.count("FRAC") ? u.note.values["FRAC"] : "0";
        u.live = false;
        u.links = 0;
        u.fed = pump.to;
        --d.links;
        pump.live = false;
        pump.source_at = pump.to;
        continue;
      }
      const int pipe = joining_pipe(pump, k, true);
      if (pipe >= 0) {
        links_[pipe].has_booster = true;
        links_[pipe].booster = pump.booster;
        join(pipe, pump);
        continue;
      }
      own_pipe(pump, "PUMP");
      hold_forward(pump, pump.from, pump);
    }
  }

  void merge_prvs() {
    for (int k = 0; k < static_cast<int>(links_.size()); ++k) {
      InLink& valve = links_[k];
      if (!valve.live || valve.kind != LinkKind::PRV) continue;
      const int pipe = joining_pipe(valve, k, false);
      if (pipe >= 0) {
        // The valve's data is copied because join() retires its own entry, which build() then
        // skips.
        links_[pipe].has_prv = true;
        links_[pipe].prv_setting = valve.prv_setting;
        links_[pipe].prv_minor = valve.prv_minor;
        links_[pipe].prv_source = valve.prv_source;
        join(pipe, valve);
        continue;
      }
      own_pipe(valve, "VALVE");
    }
  }

  void sources() {
    for (auto& n : nodes_) {
      if (!n.live) continue;
      if (n.kind != NodeKind::JUNCTION) {
        n.source = true;
        n.source_head = n.head;
        // A separate variable, because number() writes to its argument even when it fails; the
        // node's elevation changes only for a readable ELEV.
        double elevation = n.head;
        if (n.note.values.count("ELEV") && number(n.note.values["ELEV"], elevation)) n.elevation = elevation;
        // build() enters a reservoir with this flag as a pressure node, which holds neither a
        // supply fraction nor pumps.
        n.pressure = n.note.flags.count("PRES") != 0;
      }
      if (n.source) {
        double fraction = 0.0;
        if (n.note.values.count("FRAC") && number(n.note.values["FRAC"], fraction) && fraction >= 0.0)
          n.fraction = fraction;
      }
    }
  }

  bool within_limits() {
    int nodes = 0, pipes = 0, sources = 0, boosters = 0, prvs = 0, checks = 0;
    for (const auto& n : nodes_) {
      nodes += n.live ? 1 : 0;
      sources += n.live && n.source ? 1 : 0;
    }
    for (const auto& l : links_) {
      if (!l.live) continue;
      ++pipes;
      boosters += l.has_booster ? 1 : 0;
      prvs += l.has_prv ? 1 : 0;
      checks += l.check ? 1 : 0;
    }
    const NetworkLimits& lim = m_.limits;
    auto over = [&](int count, int limit, const char* what) {
      if (count <= limit) return;
      refuse(" THE NETWORK HAS" + layout::I_wide(count, 6) + " " + what + "; KORVAN HOLDS AT MOST" +
             layout::I_apart(limit, 5) + ".");
    };
    over(nodes, lim.max_nodes, "NODES");
    over(pipes, lim.max_pipes, "PIPES");
    over(sources, lim.max_reservoirs, "RESERVOIRS AND TANKS");
    over(boosters, lim.max_boosters, "BOOSTER PUMP STATIONS");
    over(prvs, lim.max_valves, "PRVS");
    over(checks, lim.max_valves, "CHECK VALVES");
    return ok_;
  }

  void names_and_numbers() {
    std::set<std::string> taken;
    for (auto& n : nodes_)
      if (n.live && usable_node_name(n.id) && taken.insert(n.id).second) n.name = n.id;
    for (auto& n : nodes_) {
      if (!n.live || !n.name.empty()) continue;
      std::string base;
      for (unsigned char c : n.id) base.push_back(c > 32 && c < 127 && c != ';' ? static_cast<char>(c) : '_');
      if (base.empty() || !usable_node_name(base.substr(0, std::min<std::size_t>(base.size(), 8))))
        base = "N" + base;
      std::string name = base.substr(0, std::min<std::size_t>(base.size(), NAME_LENGTH));
      for (int k = 1; taken.count(name) != 0 || !usable_node_name(name); ++k) {
        const std::string suffix = "~" + std::to_string(k);
        name = base.substr(0, std::min(base.size(), NAME_LENGTH - suffix.size())) + suffix;
      }
      taken.insert(name);
      n.name = name;
      n.renamed = true;
      say(RENAMED, " NODE ID " + n.id + " IS RENAMED " + name + ".", n.id + " AS " + name);
    }
    std::set<int> numbers;
    const int most = m_.limits.max_pipes;
    for (auto& l : links_) {
      if (!l.live) continue;
      const std::string& id = l.id;
      if (!id.empty() && id.size() <= 9 && std::all_of(id.begin(), id.end(), is_digit) && id[0] != '0') {
        const int v = std::atoi(id.c_str());
        if (v >= 1 && v <= most && numbers.insert(v).second) l.number = v;
      }
    }
    int next = 1;
    for (auto& l : links_) {
      if (!l.live || l.number != 0) continue;
      while (numbers.count(next) != 0) ++next;
      l.number = next;
      numbers.insert(next);
      l.renumbered = true;
      say(RENUMBERED, " LINK ID " + l.id + " BECOMES PIPE" + layout::I_wide(next, 4) + ".",
          l.id + " AS " + std::to_string(next));
    }
  }

  // The fitted law of a pump in the job's units.
  bool fitted(const std::string& id, const PumpPoints& p, PumpKind kind, PumpCurve& curve,
              std::array<float, 5>& coefficients) {
    const int n = std::min<int>(static_cast<int>(p.points.size()), CURVE_CAPACITY);
    curve.curve_point_count = static_cast<int32_t>(n);
    for (int k = 0; k < n; ++k) {
      curve.curve_flow[k] = real(p.points[k].first / u_.flow_factor, "PUMP " + id, "A FLOW");
      curve.curve_head[k] = real(p.points[k].second / u_.head_factor, "PUMP " + id, "A HEAD");
    }
    if (!ok_) return false;
    const CurveFit fit = fit_pump_curve(kind, curve.curve_head.data(), curve.curve_flow.data(), n);
    if (!fit.computed) {
      refuse(" THE HEAD CURVE OF PUMP " + id + " COULD NOT BE FITTED BY KORVAN.");
      return false;
    }
    if (fit.poor()) say(poor_fit_warning(fit) + " FOR PUMP " + id);
    coefficients = fit.coefficients;
    return true;
  }

  // A value as KORVAN's single-precision reals hold it. One beyond their range, or one so
  // small that it would become 0, is refused with its element and quantity (0 is given).
  float real(double value, const std::string& element, const char* quantity) {
    const bool large = !(std::fabs(value) <= static_cast<double>(FLT_MAX));
    const float f = large ? 0.0f : static_cast<float>(value);
    if (!large && (f != 0.0f || value == 0.0)) return f;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.6G", value);
    refuse(" " + element + " HAS " + quantity + " OF " + shown +
           (large ? ", BEYOND THE RANGE OF KORVAN'S REALS." : ", WHICH KORVAN'S REALS HOLD ONLY AS 0."));
    return 0.0f;
  }

  void build() {
    empty_network(m_);
    std::string title;
    const auto& t = section("[TITLE]");
    if (!t.empty()) {
      for (const auto& item : t.front().items) title += (title.empty() ? "" : " ") + item;
    }
    title.resize(TITLE_LENGTH, ' ');
    m_.network_title = title;
    m_.friction_formula = manning_ ? MANNING : HAZEN_WILLIAMS;
    m_.unit_codes = codes_;
    derive_unit_factors(m_);

    std::vector<int32_t>& slot = slots_;
    slot.assign(nodes_.size(), 0);
    int32_t next = 1;
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
      InNode& n = nodes_[k];
      if (!n.live) continue;
      NodeValues v;
      const std::string node = "NODE " + n.id;
      // A reservoir's elevation is its head, unless its KORVAN note gives one.
      v.elevation = real(n.elevation / u_.elevation_factor, node,
                         n.kind == NodeKind::RESERVOIR && n.elevation == n.head ? "A HEAD" : "AN ELEVATION");
      std::array<double, 4> demand{};
      for (std::size_t j = 0; j < n.demands.size(); ++j)
        demand[std::min<std::size_t>(j, 3)] += n.demands[j] * demand_multiplier_ / u_.flow_factor;
      for (std::size_t j = 0; j < demand.size(); ++j) v.demand[j] = real(demand[j], node, "A DEMAND");
      if (n.demands.size() > 4)
        warn_for("JUNCTIONS WITH MORE THAN FOUR DEMANDS HAVE THE REST ADDED TO DEMAND D", n.id);
      v.x = real(n.x, node, "A COORDINATE");
      v.y = real(n.y, node, "A COORDINATE");
      if (!ok_) return;
      if (!korvan::add_node(m_, next, name_field(n.name), v).done()) {
        refuse(" NODE " + n.id + " COULD NOT BE ENTERED.");
        return;
      }
      slot[k] = next++;
    }
    for (auto& l : links_) {
      if (!l.live) continue;
      Pipe p;
      p.pipe_from_node = slot[l.from];
      p.pipe_to_node = slot[l.to];
      const std::string pipe = "PIPE " + l.id;
      p.pipe_diameter = real(l.diameter / u_.diameter_factor, pipe, "A DIAMETER");
      p.pipe_rc = real(l.roughness, pipe, "A ROUGHNESS");
      p.pipe_length = real(l.length / u_.length_factor, pipe, "A LENGTH");
      const int n = static_cast<int>(l.vertices.size());
      const int kept = std::min(n, MAX_PSEUDO_NODES);
      if (n > MAX_PSEUDO_NODES)
        warn_for("PIPES WITH MORE THAN THREE VERTICES KEEP THREE OF THEM", l.id);
      for (int k = 0; k < kept; ++k) {
        const int from = kept == n ? k : static_cast<int>(std::lround((k + 1.0) * (n + 1) / (kept + 1))) - 1;
        p.pseudo_x[k] = real(l.vertices[std::clamp(from, 0, n - 1)].first, pipe, "A VERTEX");
        p.pseudo_y[k] = real(l.vertices[std::clamp(from, 0, n - 1)].second, pipe, "A VERTEX");
      }
      if (!ok_) return;
      p.pipe_pseudo_count = static_cast<int32_t>(kept);
      if (!add_pipe(m_, static_cast<int32_t>(l.number), p).done()) {
        refuse(" PIPE " + l.id + " COULD NOT BE ENTERED.");
        return;
      }
    }
    // Sources in the order of their reservoirs in the file.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < nodes_.size(); ++k)
      if (nodes_[k].live && nodes_[k].source) order.push_back(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return nodes_[a].order < nodes_[b].order; });
    for (std::size_t k : order) {
      const InNode& n = nodes_[k];
      const float hgl = real(n.source_head / u_.head_factor, "NODE " + n.id, "A HEAD");
      if (!ok_) return;
      const float elevation = m_.nodes[slot[k]].node_elevation;
      if (n.pressure) {
        if (!add_pressure_node(m_, slot[k], pressure_from_grade(m_, elevation, hgl)).done()) {
          refuse(" RESERVOIR " + n.id + " COULD NOT BE ENTERED.");
          return;
        }
        continue;
      }
      SourceValues v;
      v.hgl = hgl;
      v.fraction = real(n.fraction, "NODE " + n.id, "A SUPPLY FRACTION");
      if (n.pumped) {
        std::array<float, 5> c{};
        if (!fitted(n.id, n.pump, RESERVOIR_PUMP, v.curve, c)) return;
        std::copy_n(c.begin(), 4, v.coefficients.begin());
        v.pump_count = real(n.pump.count, "NODE " + n.id, "A PUMP COUNT");
      } else {
        v.curve.curve_point_count = 0;
      }
      if (!ok_) return;
      if (!add_reservoir(m_, slot[k], v).done()) {
        refuse(" RESERVOIR " + n.id + " COULD NOT BE ENTERED.");
        return;
      }
    }
    for (auto& l : links_) {
      if (!l.live) continue;
      const int32_t pipe = static_cast<int32_t>(l.number);
      if (l.has_booster) {
        BoosterValues b;
        if (!fitted(l.id, l.booster, BOOSTER_PUMP, b.curve, b.coefficients)) return;
        b.pump_count = real(l.booster.count, "PUMP " + l.id, "A PUMP COUNT");
        if (!ok_) return;
        if (!add_booster(m_, pipe, b).done()) {
          refuse(" THE BOOSTER ON PIPE " + l.id + " COULD NOT BE ENTERED.");
          return;
        }
      }
    }
    for (auto& l : links_) {
      if (!l.live || !l.has_prv) continue;
      // The setting as the grade the engine holds at the TO node, given as KORVAN's
      // pressure there.
      const InNode& b = nodes_[l.to];
      const double grade =
          (b.elevation + l.prv_setting / (u_.pressure_per_head * specific_gravity_)) / u_.head_factor;
      const float elevation = m_.nodes[slot[l.to]].node_elevation;
      PrvValues v;
      v.setting = pressure_from_grade(m_, elevation, real(grade, "VALVE " + l.id, "A SETTING"));
      if (!ok_) return;
      v.loss_coef = real(l.prv_minor, "VALVE " + l.id, "A MINOR LOSS COEFFICIENT");
      if (!ok_) return;
      const int source = l.prv_source.empty() ? -1 : node_of(l.prv_source);
      if (source >= 0 && nodes_[source].live && nodes_[source].source) v.reservoir_node = slot[source];
      if (!add_prv(m_, static_cast<int32_t>(l.number), v).done()) {
        refuse(" THE PRV ON PIPE " + l.id + " COULD NOT BE ENTERED.");
        return;
      }
    }
    for (auto& l : links_) {
      if (!l.live || !l.check) continue;
      if (!add_check_valve(m_, static_cast<int32_t>(l.number)).done()) {
        refuse(" THE CHECK VALVE OF PIPE " + l.id + " COULD NOT BE ENTERED.");
        return;
      }
    }
  }

  Model& m_;
  std::vector<std::string>& out_;
  std::vector<KindLine> kind_lines_;
  std::vector<std::string> closed_pipes_;  // the pipes of [PIPES] closed there, left out
  const InpImportOptions& options_;
  std::vector<int32_t> slots_;  // the KORVAN node of each node of the file
  std::vector<int> left_out_;   // the pumps given by their power left out, as links
  bool ok_ = true;
  std::map<std::string, std::vector<DataLine>> sections_;
  InpFlow flow_ = InpFlow::GPM;
  bool manning_ = false;
  double demand_multiplier_ = 1.0;
  double specific_gravity_ = 1.0;
  // The pattern of a demand that names none: the engine's default is pattern 1.
  std::string default_pattern_ = "1";
  std::array<int32_t, QUANTITY_COUNT> codes_{};
  InpUnits u_;
  bool patterns_warned_ = false;
  std::vector<Tally> warnings_;
  std::vector<Tally> unrepresentable_;
  std::set<std::string> unrepresented_;
  std::vector<InNode> nodes_;
  // Still lists IDs of retired nodes, so whoever looks one up after the merging must test `live`.
  std::map<std::string, int> node_index_;
  std::vector<InLink> links_;
  std::map<std::string, int> link_index_;
  std::map<std::string, std::vector<std::pair<double, double>>> curves_;
};

}  // namespace

bool usable_node_name(std::string_view id) {
  if (id.empty() || id.size() > static_cast<std::size_t>(NAME_LENGTH)) return false;
  for (unsigned char c : id)
    if (c <= 32 || c >= 127 || c == ';' || c == '"') return false;
  // The test covers the first four characters in either case, so "from12" is refused, while a
  // shorter ID such as "FRO" passes.
  const std::string four = upper(id.substr(0, std::min<std::size_t>(id.size(), 4)));
  return four != "CANC" && four != "ERRO" && four != "FROM";
}

bool import_inp(std::string_view text, Model& model, std::vector<std::string>& messages) {
  return import_inp(text, model, messages, InpImportOptions{}, nullptr);
}

bool import_inp(std::string_view text, Model& model, std::vector<std::string>& messages,
                const InpImportOptions& options, std::vector<PowerPumpPlace>* power_pumps,
                std::vector<InpIdRow>* ids) {
  Importer importer(model, messages, options);
  const bool built = importer.run(text);
  if (built && power_pumps != nullptr) *power_pumps = importer.power_pumps();
  if (ids != nullptr) *ids = built ? importer.id_rows() : std::vector<InpIdRow>{};
  return built;
}

}  // namespace korvan

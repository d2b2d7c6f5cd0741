// Long random scripts of editing commands, typed through the main command loop with
// wrong answers, CANCEL and ERROR at random points, RUN and LIST between them: after
// every command the model keeps its consistency rules, and at the end STORE then READ
// gives back the same network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "files/network_files.h"
#include "model/invariants.h"

namespace korvan {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// Names the scripts use: some exist from the start, the others may come and go.
const Lines NAMES = {"R1", "N1", "N2", "N3", "T4", "A7", "B12", "5", "Q-3", "LONGNAME"};
// Answers typed in place of the expected one, or put in front of it.
const Lines JUNK = {"ERROR", "CANCEL", "HELP", "FOO", "-1",  "0",  "99",
                    "DONE",  "YES",    "NO",   "X",   "2.5", "N9", "1234,5678"};

class ScriptWriter {
 public:
  explicit ScriptWriter(unsigned seed) : rng_(seed) {}

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  std::string number(int low, int high) { return std::to_string(pick(low, high)); }
  // Mostly the name of a live node or the number of a live pipe (or of one carrying a
  // PRV, booster or check valve), now and then any name or number.
  std::string name() {
    std::vector<std::string> live;
    for (int n = 1; n <= m_->node_slots; ++n)
      if (!is_blank(m_->nodes[n].node_name)) live.push_back(trimmed_name(m_->nodes[n].node_name));
    if (live.empty() || chance(25)) return any_name();
    return live[pick(0, static_cast<int>(live.size()) - 1)];
  }
  std::string any_name() { return NAMES[pick(0, static_cast<int>(NAMES.size()) - 1)]; }
  std::string pipe() {
    std::vector<int> live;
    for (int p = 1; p <= m_->pipe_slots; ++p)
      if (m_->pipes[p].pipe_from_node != 0) live.push_back(p);
    if (live.empty() || chance(20)) return number(1, 12);
    return std::to_string(live[pick(0, static_cast<int>(live.size()) - 1)]);
  }
  template <typename Rows, typename Pipe>
  std::string pipe_of(const Rows& rows, int count, Pipe pipe_field) {
    if (count == 0 || chance(30)) return pipe();
    return std::to_string(pipe_field(rows[pick(1, count)]));
  }
  std::string prv_pipe() {
    return pipe_of(m_->prvs, m_->prv_count, [](const Prv& v) { return v.prv_pipe; });
  }
  std::string booster_pipe() {
    return pipe_of(m_->boosters, m_->booster_count, [](const BoosterStation& b) { return b.booster_pipe; });
  }
  std::string check_pipe() {
    return pipe_of(m_->check_pipe, m_->check_count, [](int32_t p) { return p; });
  }
  static std::string trimmed_name(const std::string& name8) {
    return name8.substr(name8.find_first_not_of(' '));
  }

  // The lines of one command with its answers for the model as it stands, some of them
  // spoiled.
  Lines command(const Model& model) {
    m_ = &model;
    Lines t;
    switch (pick(0, 13)) {
      case 0:
      case 1:
        t = {"NODE", chance(15) ? "X" : any_name(), number(0, 1000), number(0, 1000),
             chance(10) ? number(0, 11) : number(1, 10), number(0, 300),
             chance(25) ? number(20, 60) : "0", number(0, 50), number(0, 9), "0", number(0, 5)};
        break;
      case 2:
      case 3:
        t = {"PIPE", chance(25) ? "X" : number(1, 12), name(), name(), number(6, 16), number(80, 140),
             chance(30) ? "0" : number(100, 2000)};
        if (chance(20)) {
          t.insert(t.end(), {"YES", number(0, 1000), number(0, 1000), "X"});
        } else {
          t.push_back("NO");
        }
        break;
      case 4:
        t = {"RESERVOIR", name(), number(200, 300)};
        if (chance(30)) t.insert(t.end(), {"FRACTION", "0.5"});
        t.push_back("DONE");
        break;
      case 5: t = {"PRV", pipe(), number(20, 60), "0.5", chance(50) ? "X" : name()}; break;
      case 6:
        t = {"BOOSTER", pipe(), "CURVE", "4", "50", "45", "40", "30", "0", "5", "10", "15"};
        if (chance(30)) t.insert(t.end(), {"PP", "2"});
        t.push_back("DONE");
        break;
      case 7: t = {"CHECK", pipe()}; break;
      case 8:
      case 9: t = deletion(); break;
      default: t = revision(); break;
    }
    spoil(t);
    return spread(t);
  }

 private:
  Lines deletion() {
    switch (pick(0, 5)) {
      case 0: return {"DELETE", "NODE", name(), yes_or_no()};
      case 1: return {"DELETE", "PIPE", pipe(), yes_or_no()};
      case 2: return {"DELETE", "RESERVOIR", name(), yes_or_no()};
      case 3: return {"DELETE", "PRV", prv_pipe(), yes_or_no()};
      case 4: return {"DELETE", "BOOSTER", booster_pipe(), yes_or_no()};
      default: return {"DELETE", "CHECK", check_pipe(), yes_or_no()};
    }
  }
  std::string yes_or_no() { return chance(80) ? "YES" : "NO"; }

  Lines revision() {
    switch (pick(0, 7)) {
      case 0:
      case 1:
      case 2: {
        Lines t = {"REVISE", "NODE", name()};
        for (int k = pick(1, 3); k > 0; --k) {
          switch (pick(0, 6)) {
            case 0: t.insert(t.end(), {"CLASS", number(0, 11)}); break;
            case 1: t.insert(t.end(), {"ELEV", number(0, 300)}); break;
            case 2: t.insert(t.end(), {"PRES", chance(40) ? "0" : number(20, 60)}); break;
            case 3: t.insert(t.end(), {"DEMAND", letter(), number(0, 40)}); break;
            case 4: t.insert(t.end(), {"DEMAND", number(0, 9), number(0, 9), "1", "2"}); break;
            case 5: t.insert(t.end(), {"NAME", any_name()}); break;
            default: t.insert(t.end(), {"COOR", number(0, 1000), number(0, 1000)}); break;
          }
        }
        t.push_back("DONE");
        return t;
      }
      case 3:
      case 4: {
        Lines t = {"REVISE", "PIPE", pipe()};
        for (int k = pick(1, 3); k > 0; --k) {
          switch (pick(0, 5)) {
            case 0: t.insert(t.end(), {"LENG", chance(40) ? "0" : number(-10, 2000)}); break;
            case 1: t.insert(t.end(), {"DIAM", number(-1, 16)}); break;
            case 2: t.insert(t.end(), {"RC", number(-1, 140)}); break;
            case 3: t.insert(t.end(), {chance(50) ? "FROM" : "TO", name()}); break;
            case 4: t.insert(t.end(), {"PSEU", number(0, 1000), number(0, 1000), "X"}); break;
            default: t.insert(t.end(), {"PSEU", "X"}); break;
          }
        }
        t.push_back("DONE");
        return t;
      }
      case 5: return {"REVISE", "RESERVOIR", name(), "HGLCON", number(200, 300), "DONE"};
      case 6: return {"REVISE", "PRV", prv_pipe(), "PRES", number(20, 60), "DONE"};
      default:
        return chance(50) ? Lines{"REVISE", "BOOSTER", booster_pipe(), "PP", "3", "DONE"}
                          : Lines{"REVISE", "CHECK", "CANCEL"};
    }
  }
  // The letter of one demand: A-D, now and then E.
  std::string letter() { return std::string(1, static_cast<char>('A' + pick(0, 4))); }

  // Replaces an answer by a wrong one, or puts ERROR, CANCEL or junk in front of it.
  // One command in three gets one or two of them. The sizes of a new pipe are left as
  // they are: PIPE stores a diameter or roughness of 0 or less once it is confirmed with
  // YES, and the file reader refuses such a pipe.
  void spoil(Lines& t) {
    if (!chance(33)) return;
    for (int n = pick(1, 2); n > 0; --n) {
      const std::size_t k = static_cast<std::size_t>(pick(1, static_cast<int>(t.size()) - 1));
      if (t[0] == "PIPE" && (k == 4 || k == 5)) continue;
      const std::string junk = JUNK[pick(0, static_cast<int>(JUNK.size()) - 1)];
      if (chance(50)) {
        t[k] = junk;
      } else {
        t.insert(t.begin() + static_cast<long>(k), junk);
      }
    }
  }
  // The tokens over one to three lines.
  Lines spread(const Lines& t) {
    Lines lines(1);
    for (const std::string& token : t) {
      if (!lines.back().empty() && chance(15) && lines.size() < 3) lines.emplace_back();
      if (!lines.back().empty()) lines.back() += ' ';
      lines.back() += token;
    }
    return lines;
  }

  std::mt19937 rng_;
  const Model* m_ = nullptr;
};

const Lines START = testing::with_fixed({
    "NODE 4", "1 R1 250 0 0 0 0 0 0", "1 N1 100 10 0 0 0 100 0", "2 N2 90 5 1 0 0 100 100",
    "1 T4 150 0 0 0 0 0 100", "PIPES 3", "1 R1 N1 12 100 1000", "2 N1 N2 10 100 800",
    "3 T4 N2 10 100 0", "RESE R1 250 0.6", "RESE T4 240 0.4"});

bool near(float a, float b) {
  return std::fabs(a - b) <= 0.01f + 2e-3f * std::max(std::fabs(a), std::fabs(b));
}

int32_t node_named(const Model& m, const std::string& name8) {
  for (int n = 1; n <= m.node_slots; ++n)
    if (m.nodes[n].node_name == name8) return static_cast<int32_t>(n);
  return 0;
}

// The node whose source a PRV takes its grade from in an analysis.
std::string prv_source(const Model& m, const Prv& v) {
  int32_t n = v.prv_reservoir_node;
  bool source = false;
  for (int r = 1; r <= m.reservoir_count; ++r) source = source || m.reservoirs[r].reservoir_node == n;
  if (!source) n = m.reservoir_count > 0 ? m.reservoirs[1].reservoir_node : 0;
  return n == 0 ? "" : m.nodes[n].node_name;
}

void expect_same_network(const Model& a, const Model& b) {
  ASSERT_EQ(a.node_count, b.node_count);
  ASSERT_EQ(a.pipe_count, b.pipe_count);
  ASSERT_EQ(a.reservoir_count, b.reservoir_count);
  ASSERT_EQ(a.prv_count, b.prv_count);
  ASSERT_EQ(a.booster_count, b.booster_count);
  ASSERT_EQ(a.check_count, b.check_count);
  for (int n = 1; n <= a.node_slots; ++n) {
    const Node& x = a.nodes[n];
    if (is_blank(x.node_name)) continue;
    SCOPED_TRACE("node " + x.node_name);
    const int32_t k = node_named(b, x.node_name);
    ASSERT_NE(k, 0);
    const Node& y = b.nodes[k];
    EXPECT_TRUE(near(x.node_elevation, y.node_elevation));
    EXPECT_EQ(x.node_class, y.node_class);
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(near(x.node_demand[d], y.node_demand[d])) << d;
    EXPECT_TRUE(near(x.node_x, y.node_x) && near(x.node_y, y.node_y));
    EXPECT_EQ(x.node_has_pressure, y.node_has_pressure);
    EXPECT_EQ(x.node_pipe_count, y.node_pipe_count);
  }
  for (int p = 1; p <= a.pipe_slots; ++p) {
    const Pipe& x = a.pipes[p];
    if (x.pipe_from_node == 0) continue;
    SCOPED_TRACE("pipe " + std::to_string(p));
    const Pipe& y = b.pipes[p];
    ASSERT_NE(y.pipe_from_node, 0);
    EXPECT_EQ(a.nodes[x.pipe_from_node].node_name, b.nodes[y.pipe_from_node].node_name);
    EXPECT_EQ(a.nodes[x.pipe_to_node].node_name, b.nodes[y.pipe_to_node].node_name);
    EXPECT_TRUE(near(x.pipe_length, y.pipe_length)) << x.pipe_length << " " << y.pipe_length;
    EXPECT_TRUE(near(x.pipe_diameter, y.pipe_diameter));
    // A Hazen-Williams C is written without decimals.
    EXPECT_LE(std::fabs(x.pipe_rc - y.pipe_rc), 0.5f) << x.pipe_rc << " " << y.pipe_rc;
    ASSERT_EQ(x.pipe_pseudo_count, y.pipe_pseudo_count);
    for (int k = 0; k < x.pipe_pseudo_count; ++k)
      EXPECT_TRUE(near(x.pseudo_x[k], y.pseudo_x[k]) && near(x.pseudo_y[k], y.pseudo_y[k]));
  }
  for (int r = 1; r <= a.reservoir_count; ++r) {
    const Reservoir& x = a.reservoirs[r];
    const std::string& name = a.nodes[x.reservoir_node].node_name;
    SCOPED_TRACE("source at " + name);
    const int32_t node = node_named(b, name);
    int32_t entry = 0;
    for (int s = 1; s <= b.reservoir_count; ++s)
      if (b.reservoirs[s].reservoir_node == node) entry = static_cast<int32_t>(s);
    ASSERT_NE(entry, 0);
    const Reservoir& y = b.reservoirs[entry];
    EXPECT_TRUE(near(x.reservoir_hgl, y.reservoir_hgl)) << x.reservoir_hgl << " " << y.reservoir_hgl;
    EXPECT_EQ(x.source_pump_count, y.source_pump_count);
    // A fixed-pressure node's share (RUN may set one) has no field in its file record.
    if (!a.nodes[x.reservoir_node].node_has_pressure) {
      EXPECT_TRUE(near(a.nodes[x.reservoir_node].node_supply_fraction,
                       b.nodes[node].node_supply_fraction));
    }
  }
  for (int v = 1; v <= a.prv_count; ++v) {
    SCOPED_TRACE("PRV " + std::to_string(v));
    const Prv& x = a.prvs[v];
    const Prv& y = b.prvs[v];
    EXPECT_EQ(x.prv_pipe, y.prv_pipe);
    EXPECT_TRUE(near(x.prv_setting, y.prv_setting) && near(x.prv_loss_coef, y.prv_loss_coef));
    EXPECT_EQ(prv_source(a, x), prv_source(b, y));
  }
  for (int s = 1; s <= a.booster_count; ++s) {
    SCOPED_TRACE("booster " + std::to_string(s));
    const BoosterStation& x = a.boosters[s];
    const BoosterStation& y = b.boosters[s];
    EXPECT_EQ(x.booster_pipe, y.booster_pipe);
    EXPECT_EQ(x.booster_pump_count, y.booster_pump_count);
    const PumpCurve& cx = a.curves[BOOSTER_CURVE][x.booster_curve_slot];
    const PumpCurve& cy = b.curves[BOOSTER_CURVE][y.booster_curve_slot];
    ASSERT_EQ(cx.curve_point_count, cy.curve_point_count);
    for (int k = 0; k < cx.curve_point_count; ++k)
      EXPECT_TRUE(near(cx.curve_head[k], cy.curve_head[k]) && near(cx.curve_flow[k], cy.curve_flow[k]));
  }
  for (int c = 1; c <= a.check_count; ++c) EXPECT_EQ(a.check_pipe[c], b.check_pipe[c]) << c;
}

class EditingScripts : public testing::WorkFolder, public ::testing::WithParamInterface<unsigned> {};

TEST_P(EditingScripts, KeepTheModelSoundAndComeBackThroughStoreAndRead) {
  const unsigned seed = GetParam();
  ScriptWriter writer(seed);
  Harness h;
  ASSERT_EQ(testing::read_network(h, START), testing::RETURNED) << testing::dump(h.records());
  Model& m = h.session.model;
  ASSERT_EQ(first_model_violation(m), "");
  Lines typed;  // the script so far, for the failure message
  int completed = 0;
  auto type = [&](Lines lines) {
    // A command takes the token after its last answer as the next main command: here the
    // one that keeps the mode as it is.
    lines.push_back(h.session.term.job.verbose_mode ? "VERBOSE" : "NOVERBOSE");
    typed.insert(typed.end(), lines.begin(), lines.end());
    h.take_records();
    h.type(lines);
    // The loop ends when the typed lines are used up, at the main prompt or inside a
    // dialogue that wanted more; either way only completed commands have stored.
    const int status = h.run([](Session& s) { command_loop(s); });
    ASSERT_TRUE(status == EXIT_NORMAL || status == EXIT_FATAL) << status;
    if (status == EXIT_NORMAL) ++completed;
    h.session.term.discard_line();
  };
  auto script = [&] {
    std::string text;
    for (std::size_t k = typed.size() > 40 ? typed.size() - 40 : 0; k < typed.size(); ++k)
      text += typed[k] + "\n";
    return "seed " + std::to_string(seed) + ", last lines typed:\n" + text;
  };

  for (int command = 1; command <= 120; ++command) {
    if (writer.chance(5)) type({writer.chance(50) ? "NOVERBOSE" : "VERBOSE"});
    type(writer.command(m));
    ASSERT_EQ(first_model_violation(m), "") << script();
    if (command % 30 == 0) {
      type({"RUN YES YES YES YES", "LIST OUTPUT NODE ALL", "LIST INPUT PIPE ALL"});
      ASSERT_EQ(first_model_violation(m), "") << script();
    }
  }

  type({"STORE copy.dat YES"});
  Harness back;
  ASSERT_EQ(testing::read_network(back, read_lines("copy.dat")), testing::RETURNED)
      << testing::dump(back.records());
  EXPECT_EQ(first_model_violation(back.session.model), "");
  expect_same_network(m, back.session.model);
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditingScripts, ::testing::Range(1u, 101u));

}  // namespace
}  // namespace korvan

// KORVAN and the EPANET engine on the same networks: every example and generated grids in
// every flow unit, exported and solved by both. With --match-korvan heads and flows agree
// within 0.05 %; without it within the difference of the two friction laws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "interchange/interchange_fixture.h"

namespace korvan {
namespace {

using testing::Agreement;
using testing::Harness;

// Heads relative to the span of grades, flows relative to the largest flow.
constexpr double MATCHED = 0.0005;
// KORVAN's friction constants and the engine's differ by up to 1.03 % in head loss (CFS),
// as the README states; heads, relative to their span, and flows stay within 1.1 %.
constexpr double UNMATCHED = 0.011;

struct Compared {
  Agreement agreement;
  bool ok = false;
  std::string why;
};

Compared solve_both(const std::string& system_file, bool match,
                    const Capacities& capacities = Capacities{}) {
  Compared c;
  Harness h({}, capacities);
  Session& s = h.session;
  s.term.job.batch_job = true;
  if (!read_named_system_file(s, system_file)) {
    c.why = "KORVAN could not read " + system_file;
    return c;
  }
  const testing::KorvanSolution k = testing::run_korvan(s);
  if (!k.converged) {
    c.why = "KORVAN's RUN did not converge on " + system_file;
    return c;
  }
  InpExportOptions options;
  options.match_korvan = match;
  options.reference_flows = &s.analysis.pipe_flow;
  const std::string inp = std::filesystem::path(system_file).stem().string() + (match ? "_m" : "") + ".inp";
  {
    std::ofstream out(inp);
    for (const auto& line : inp_file_lines(s.model, options)) out << line << '\n';
  }
  const testing::EngineSolution e = testing::solve_with_epanet(inp);
  if (!e.solved) {
    c.why = e.transcript;
    return c;
  }
  c.agreement = testing::compare(k, e, inp_units_for(s.model));
  c.ok = c.agreement.complete;
  if (!c.ok) c.why = "a node or pipe of KORVAN's is missing from the engine's solution";
  return c;
}

std::string report(const std::string& name, const Compared& c) {
  return name + ": heads " + std::to_string(c.agreement.head * 100) + " % (node " +
         c.agreement.worst_head + "), flows " + std::to_string(c.agreement.flow * 100) +
         " % (pipe " + c.agreement.worst_flow + ")";
}

class EpanetAgreement : public testing::WorkFolder {
 protected:
  static std::string example(const std::string& name) {
    return std::string(KORVAN_SOURCE_DIR) + "/examples/" + name;
  }
};

TEST_F(EpanetAgreement, EveryExampleAgreesWithinTheMatchedAndTheUnmatchedBounds) {
  for (const char* name : {"looped.dat", "pumped.dat", "metric.dat"}) {
    std::filesystem::copy_file(example(name), name);
    const Compared matched = solve_both(name, true);
    ASSERT_TRUE(matched.ok) << matched.why;
    EXPECT_LE(matched.agreement.head, MATCHED) << report(name, matched);
    EXPECT_LE(matched.agreement.flow, MATCHED) << report(name, matched);
    const Compared plain = solve_both(name, false);
    ASSERT_TRUE(plain.ok) << plain.why;
    EXPECT_LE(plain.agreement.head, UNMATCHED) << report(name, plain);
    EXPECT_LE(plain.agreement.flow, UNMATCHED) << report(name, plain);
    std::cout << report(std::string(name) + " matched", matched) << "\n"
              << report(std::string(name) + " as entered", plain) << "\n";
  }
}

// A looped grid of 4 x 4 nodes fed from one corner, in one flow unit; demands and sizes
// scaled so that every unit sees the same water.
std::vector<std::string> grid(int flow_code, const std::string& formula) {
  // Flow units per US GPM by code: IMP MGD, US MGD, CFS, IMP GPM, US GPM, L./SEC.
  constexpr double PER_GPM[] = {1.0 / 833.7, 1.0 / 694.44, 1.0 / 448.83, 1.0 / 1.20095, 1.0,
                                1.0 / 15.850};
  const bool manning = formula == "MANN";
  std::vector<std::string> lines = {"KORVAN", "GENERATED GRID", formula,
                                    "21" + std::to_string(flow_code) + "1111", "NODE"};
  lines.push_back("1 SOURCE 100 0 0 0 0 100 100");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const double demand = (40 + 15 * ((r * 4 + c) % 5)) * PER_GPM[flow_code - 1];
      lines.push_back("1 N" + std::to_string(r) + std::to_string(c) + " " + std::to_string(50 + 3 * c) +
                      " " + std::to_string(demand) + " 0 0 0 " + std::to_string(1000 + 1000 * c) +
                      " " + std::to_string(1000 + 1000 * r));
    }
  lines.push_back("PIPES");
  int number = 1;
  const std::string rc_big = manning ? "0.011" : "130";
  const std::string rc = manning ? "0.013" : "100";
  lines.push_back("1 SOURCE N00 16 " + rc_big + " 500");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const std::string here = "N" + std::to_string(r) + std::to_string(c);
      const std::string size = std::to_string(6 + 2 * ((r + c) % 3));
      if (c < 3)
        lines.push_back(std::to_string(++number) + " " + here + " N" + std::to_string(r) +
                        std::to_string(c + 1) + " " + size + " " + rc + " 1000");
      if (r < 3)
        lines.push_back(std::to_string(++number) + " " + here + " N" + std::to_string(r + 1) +
                        std::to_string(c) + " " + size + " " + rc + " 1000");
    }
  lines.push_back("RESE SOURCE 300 1.0");
  return lines;
}

TEST_F(EpanetAgreement, GeneratedGridsAgreeInEveryFlowUnitAndBothFormulas) {
  for (const std::string formula : {"HAZE", "MANN"})
    for (int code = 1; code <= 6; ++code) {
      const std::string name = "grid" + std::to_string(code) + formula + ".dat";
      write_lines(name, grid(code, formula));
      const Compared matched = solve_both(name, true);
      ASSERT_TRUE(matched.ok) << matched.why;
      EXPECT_LE(matched.agreement.head, MATCHED) << report(name, matched);
      EXPECT_LE(matched.agreement.flow, MATCHED) << report(name, matched);
      const Compared plain = solve_both(name, false);
      ASSERT_TRUE(plain.ok) << plain.why;
      EXPECT_LE(plain.agreement.head, UNMATCHED) << report(name, plain);
      EXPECT_LE(plain.agreement.flow, UNMATCHED) << report(name, plain);
      std::cout << report(name + " matched", matched) << "\n"
                << report(name + " as entered", plain) << "\n";
    }
}

// A city grid of side x side junctions, every fourth line a main, fed by reservoirs at
// three corners: its loops and pseudo-loops far beyond the band's reach.
std::vector<std::string> city_grid(int side) {
  const auto name = [](int r, int c) { return "N" + std::to_string(r) + "_" + std::to_string(c); };
  std::vector<std::string> lines = {"KORVAN", "GENERATED CITY GRID", "HAZE", "2151111", "NODE"};
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      lines.push_back("1 " + name(r, c) + " " + std::to_string(50 + (r * 7 + c * 3) % 40) + " " +
                      std::to_string(0.5 + 0.25 * ((r + 2 * c) % 7)) + " 0 0 0 " +
                      std::to_string(400 * c) + " " + std::to_string(400 * r));
  const int corner_r[] = {0, side - 1, 0};
  const int corner_c[] = {0, side - 1, side - 1};
  for (int k = 0; k < 3; ++k)
    lines.push_back("1 R" + std::to_string(k + 1) + " 150 0 0 0 0 " + std::to_string(400 * corner_c[k]) +
                    " " + std::to_string(400 * corner_r[k] - 400));
  lines.push_back("PIPES");
  int number = 0;
  for (int k = 0; k < 3; ++k)
    lines.push_back(std::to_string(++number) + " R" + std::to_string(k + 1) + " " +
                    name(corner_r[k], corner_c[k]) + " 20 130 400");
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      if (c + 1 < side)
        lines.push_back(std::to_string(++number) + " " + name(r, c) + " " + name(r, c + 1) +
                        (r % 4 == 0 ? " 12 " : " 8 ") + std::to_string(100 + 10 * ((r + c) % 4)) + " 400");
      if (r + 1 < side)
        lines.push_back(std::to_string(++number) + " " + name(r, c) + " " + name(r + 1, c) +
                        (c % 4 == 0 ? " 12 " : " 8 ") + std::to_string(100 + 10 * ((r * c) % 4)) + " 400");
    }
  lines.push_back("RESE R1 320 0.4");
  lines.push_back("RESE R2 315 0.3");
  lines.push_back("RESE R3 318 0.3");
  return lines;
}

// The sparse path, its order of elimination and its first-round slopes, against the
// engine: a grid of 2,500 junctions (2,401 loops and two pseudo-loops) within the
// matched bound.
TEST_F(EpanetAgreement, AGridOfThousandsOfLoopsAgreesOnTheSparsePath) {
  write_lines("city.dat", city_grid(50));
  const Compared matched = solve_both("city.dat", true, Capacities::of_size(5000));
  ASSERT_TRUE(matched.ok) << matched.why;
  EXPECT_LE(matched.agreement.head, MATCHED) << report("city.dat", matched);
  EXPECT_LE(matched.agreement.flow, MATCHED) << report("city.dat", matched);
  std::cout << report("city.dat matched", matched) << "\n";
}

// Junctions carry the demand RUN uses: class multipliers and PERC on positive demands,
// negative demands (inflows) as they are.
TEST_F(EpanetAgreement, DemandsWithClassMultipliersAndPercAgree) {
  write_lines("classes.dat",
              {"KORVAN", "CLASSES", "HAZE", "2151111", "PERC 1.2", "MULT 1 1 1 1 1",
               "MULT 2 1.5 0.5 2 1", "NODE", "1 R 100", "2 A 50 100 -40 30 0", "1 B 40 80 20",
               "2 C 45 60", "PIPES", "1 R A 12 120 1000", "2 A B 8 110 800", "3 B C 8 110 600",
               "4 C A 6 100 700", "RESE R 250"});
  Harness h;
  h.session.term.job.batch_job = true;
  ASSERT_TRUE(read_named_system_file(h.session, "classes.dat"));
  const std::string inp = [&] {
    std::string text;
    for (const auto& line : inp_file_lines(h.session.model, InpExportOptions{})) text += line + "\n";
    return text;
  }();
  // A: 100 x 1.5 x 1.2 - 40 + 30 x 2 x 1.2 = 212, in its three categories.
  EXPECT_NE(inp.find("\nA               50              212\n"), std::string::npos) << inp;
  EXPECT_NE(inp.find("\nA               180 ;A\nA               -40 ;B\nA               72 ;C\n"),
            std::string::npos);
  EXPECT_NE(inp.find("\nB               40              120\n"), std::string::npos);
  EXPECT_NE(inp.find("\nC               45              108\n"), std::string::npos);
  const Compared matched = solve_both("classes.dat", true);
  ASSERT_TRUE(matched.ok) << matched.why;
  EXPECT_LE(matched.agreement.head, MATCHED) << report("classes.dat", matched);
  EXPECT_LE(matched.agreement.flow, MATCHED) << report("classes.dat", matched);
}

// The engine's own report of an exported file lists the results of every node and link:
// the file's [REPORT] section asks for them.
TEST_F(EpanetAgreement, TheEnginesReportOfAnExportedFileShowsEveryNodeAndLink) {
  Harness h;
  Session& s = h.session;
  s.term.job.batch_job = true;
  ASSERT_TRUE(read_named_system_file(s, example("pumped.dat")));
  const std::vector<std::string> lines = inp_file_lines(s.model, InpExportOptions{});
  {
    std::ofstream out("net.inp");
    for (const auto& line : lines) out << line << '\n';
  }
  const std::string script = std::string(KORVAN_SOURCE_DIR) + "/tools/epanet/report.mjs";
  FILE* pipe = popen(("node '" + script + "' net.inp 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) report += buffer;
  ASSERT_EQ(pclose(pipe), 0) << report;
  const std::size_t nodes = report.find("Node Results:");
  const std::size_t links = report.find("Link Results:");
  ASSERT_NE(nodes, std::string::npos) << report;
  ASSERT_NE(links, std::string::npos) << report;
  // Every ID of a node or link section begins a line of its results.
  std::string section;
  int listed = 0;
  for (const auto& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line;
      continue;
    }
    const bool node = section == "[JUNCTIONS]" || section == "[RESERVOIRS]";
    const bool link = section == "[PIPES]" || section == "[PUMPS]" || section == "[VALVES]";
    if (!node && !link) continue;
    const std::string id = line.substr(0, line.find(' '));
    const std::size_t at = report.find("\n  " + id + " ", node ? nodes : links);
    EXPECT_TRUE(at != std::string::npos && (node ? at < links : at > links)) << id << "\n" << report;
    ++listed;
  }
  EXPECT_GT(listed, 20);
}

}  // namespace
}  // namespace korvan

// The generated towns of the large-network benchmarks run as a town's design would have
// them: every junction between 20 and 120 psi, on the band path and on the sparse one,
// with continuity at every node and every pipe's head equal to its loss.
#include <gtest/gtest.h>

#include <string>

#include "analysis/hydraulic_checks.h"
#include "files/file_fixture.h"
#include "large_networks.h"
#include "support/commands.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

class GeneratedTown : public testing::WorkFolder {};

TEST_F(GeneratedTown, EveryJunctionKeepsAServicePressure) {
  // 1,000 nodes: one reservoir, the band path; 20,000 nodes: nine, the sparse path.
  for (const int size : {1000, 20000}) {
    SCOPED_TRACE(size);
    write_bytes("town.dat", bench::town_system_file(size));
    testing::Harness h({}, Capacities::of_size(size + size / 10));
    h.type({"I", "town.dat"});
    ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
    h.take_records();
    h.type({"YES", "YES", "YES", "YES"});
    ASSERT_EQ(h.run([](Session& s) { run_command(s); }), testing::RETURNED);
    testing::expect_sound(h.session, {.head = 0.05});
    const Model& m = h.session.model;
    const AnalysisState& a = h.session.analysis;
    int junctions = 0;
    for (int n = 1; n <= m.node_slots; ++n) {
      const std::string name = m.nodes[n].node_name;
      if (name.find_first_not_of(' ') == std::string::npos || name.find('R') != std::string::npos) continue;
      ++junctions;
      // Water weighs 62.4 lb a cubic foot: a foot of head is 0.433 psi.
      const double psi = (a.node_hgl[n] - m.nodes[n].node_elevation) * 62.4 / 144.0;
      EXPECT_GT(psi, 20.0) << name;
      EXPECT_LT(psi, 120.0) << name;
    }
    EXPECT_GT(junctions, size * 9 / 10);
  }
}

}  // namespace
}  // namespace korvan

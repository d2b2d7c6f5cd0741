// Real networks imported and analysed as one steady state, against the engine reading the
// same file as KORVAN reads it with the friction constants matched (tests/interchange/
// networks holds the files and names their source).
#include <gtest/gtest.h>

#include "interchange/peer_reading.h"

namespace korvan {
namespace {

class PublicNetworks : public testing::WorkFolder {};

std::string network(const char* name) {
  return std::string(KORVAN_SOURCE_DIR) + "/tests/interchange/networks/" + name;
}

// A county network cut to 330 nodes (a reservoir, two tanks, a pump given by its power
// and one closed) and a city network cut to 300 (two tanks, a pump given by its power
// beside a pump with a head curve): every node's pressure and every pipe's flow within half
// a percent of the engine's, and each pump given by its power working, in the engine's
// solution, inside the flows its curve was sampled over.
TEST_F(PublicNetworks, PressuresAndFlowsAgreeWithTheEngineWithinHalfAPercent) {
  struct Case {
    const char* file;
    int nodes, links;  // compared, at least
  };
  for (const Case& c : {Case{"ky4_cut.inp", 320, 380}, Case{"net6_cut.inp", 290, 330}}) {
    SCOPED_TRACE(c.file);
    const testing::PeerAgreement a = testing::compare_with_peer(network(c.file), "peer.inp");
    ASSERT_TRUE(a.transcript.empty()) << a.transcript;
    EXPECT_GE(a.nodes, c.nodes);
    EXPECT_GE(a.links, c.links);
    testing::expect_within_half_a_percent(a, 1);
  }
}

// The whole county network, with tables for 5000 nodes: 958 nodes and 1,156 pipes
// compared, within half a percent, its pump given by its power inside its range.
TEST_F(PublicNetworks, AWholeCountyNetworkAgreesWithTheEngineWithinHalfAPercent) {
  const testing::PeerAgreement a =
      testing::compare_with_peer(network("ky4.inp"), "peer.inp", Capacities::of_size(5000));
  ASSERT_TRUE(a.transcript.empty()) << a.transcript;
  EXPECT_GE(a.nodes, 950);
  EXPECT_GE(a.links, 1150);
  testing::expect_within_half_a_percent(a, 1);
}

// The whole city network, with tables for 5000 nodes: 33 sources (32 tanks), pumps of
// different curves side by side, a pump given by its power beside one with a head curve,
// two PRVs: every node's pressure and every link's flow within half a percent of the
// engine's, the pump given by its power inside its range. Its equations are factored
// sparse, and it converges in RUN's first analysis: stations whose fitted curves rise
// near shut-off, on pipes with check valves, must not leave the equations unfactorable.
TEST_F(PublicNetworks, AWholeCityNetworkAgreesWithTheEngineWithinHalfAPercent) {
  const testing::PeerAgreement a =
      testing::compare_with_peer(network("Net6.inp"), "peer.inp", Capacities::of_size(5000));
  ASSERT_TRUE(a.transcript.empty()) << a.transcript;
  EXPECT_GE(a.nodes, 3300);
  EXPECT_GE(a.links, 3800);
  EXPECT_FALSE(a.repeated);
  testing::expect_within_half_a_percent(a, 1);
}

}  // namespace
}  // namespace korvan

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

// A county network cut to 330 nodes: a reservoir, two tanks, a pump given by its power
// (the other closed), every node's pressure and every pipe's flow within half a percent.
TEST_F(PublicNetworks, PressuresAndFlowsAgreeWithTheEngineWithinHalfAPercent) {
  const testing::PeerAgreement a = testing::compare_with_peer(network("ky4_cut.inp"), "peer.inp");
  ASSERT_TRUE(a.transcript.empty()) << a.transcript;
  EXPECT_GT(a.nodes, 300);
  EXPECT_GT(a.links, 350);
  EXPECT_LT(a.pressure, 0.005) << a.worst_node;
  EXPECT_LT(a.flow, 0.005) << a.worst_link;
  EXPECT_EQ(a.power_pumps_inside, 1);
  EXPECT_TRUE(a.power_pumps_outside.empty()) << a.power_pumps_outside.front();
}

}  // namespace
}  // namespace korvan

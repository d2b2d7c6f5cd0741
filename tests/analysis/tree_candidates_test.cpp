// The heap of the spanning-tree candidates chooses as a search of the whole list does,
// also once a weight that is not a number has come.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/tree_candidates.h"

namespace korvan {
namespace {

// Random additions, lighter pipes and removals of the lightest, on a heap and on a list
// searched in full, in step. Weights come from a few values (both zeros, infinities and
// negative values among them) so that equal weights, decided by position, are common.
TEST(TreeCandidates, HeapChoosesAsTheSearchedListOnRandomSequences) {
  const float infinity = std::numeric_limits<float>::infinity();
  const std::vector<float> weights = {0.0f, -0.0f, 0.5f, 1.0f, 1.0f, 2.5f, 3.0f,
                                      1e-30f, 1e30f, -1.5f, -2.0f, infinity, -infinity};
  std::mt19937 random(7);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 400; ++round) {
    TreeCandidates heap(NODE_CAPACITY);
    TreeCandidates list(NODE_CAPACITY, false);
    // Now and then a weight that is not a number comes; the heap then gives way to the
    // search.
    const bool with_nan = round % 8 == 7;
    int32_t next_node = 1;
    const int steps = 1 + below(3 * NODE_CAPACITY);
    // Some lists stay short, others grow long enough for the heap.
    const int add_weight = 1 + round % 3;
    for (int step = 0; step < steps; ++step) {
      const int draw = below(add_weight + 2);
      const int action = draw < add_weight ? 0 : draw - add_weight + 1;
      if (action == 0 && heap.count() < NODE_CAPACITY && next_node < 30000) {
        const float weight = with_nan && below(50) == 0
                                 ? std::numeric_limits<float>::quiet_NaN()
                                 : weights[below(static_cast<int>(weights.size()))];
        const Candidate c{static_cast<int32_t>(below(400) + 1), next_node++, weight};
        ASSERT_EQ(heap.add(c), list.add(c));
      } else if (action == 1 && heap.count() > 0) {
        const int position = 1 + below(heap.count());
        Candidate c = heap[position];
        const float lighter = weights[below(static_cast<int>(weights.size()))];
        if (!(lighter < c.weight)) continue;
        c.weight = lighter;
        c.pipe = static_cast<int32_t>(below(400) + 1);
        heap.lighten(position, c);
        list.lighten(position, c);
      } else {
        const int best = list.lightest();
        ASSERT_EQ(heap.lightest(), best) << "round " << round << " step " << step;
        if (best == 0) continue;
        heap.remove(best);
        list.remove(best);
      }
      ASSERT_EQ(heap.count(), list.count());
      for (int k = 1; k <= heap.count(); ++k) {
        ASSERT_EQ(heap[k].node, list[k].node) << "round " << round << " position " << k;
        ASSERT_EQ(heap[k].pipe, list[k].pipe);
      }
    }
    // Emptied lightest first, both give the same order.
    while (list.count() > 0) {
      const int best = list.lightest();
      ASSERT_EQ(heap.lightest(), best) << "round " << round;
      heap.remove(best);
      list.remove(best);
    }
    EXPECT_EQ(heap.lightest(), 0);
  }
}

}  // namespace
}  // namespace korvan

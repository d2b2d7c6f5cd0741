// The example networks: each loads without a warning, survives STORE and READ, and
// analyses to sensible hydraulics (every junction under positive pressure, moderate
// velocities).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "files/network_files.h"

namespace korvan {
namespace {

using testing::dump;
using testing::Harness;

// The counts are what the model must hold after the file is read. The rows of EXAMPLES fill the
// members by position, so the order here must match them, and sources is compared with the model's
// reservoir count.
struct Example {
  const char* file;
  int nodes, pipes, sources, prvs, boosters, checks;
};

const Example EXAMPLES[] = {
    {"looped.dat", 8, 9, 2, 0, 0, 0},
    {"pumped.dat", 10, 10, 2, 1, 1, 1},
    {"metric.dat", 7, 7, 2, 0, 0, 0},
};

class ExamplesTest : public testing::WorkFolder {
 protected:
  // Copies the example into the working folder first, since the start-up dialogue is given the
  // bare file name. A failed ASSERT returns from load alone, and the calling test goes on with its
  // next statement.
  static void load(Harness& h, const Example& e) {
    copy_example(e.file);
    h.type({"I", e.file});
    ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
  }
};

TEST_F(ExamplesTest, LoadWithoutAnyWarning) {
  for (const Example& e : EXAMPLES) {
    SCOPED_TRACE(e.file);
    Harness h;
    load(h, e);
    auto records = h.take_records();
    for (const std::string& r : records) {
      // The words are looked for anywhere in a record, so a longer word that contains one of them
      // counts too.
      for (const char* word : {"WARNING", "DISREGARDED", "TRUNCATED", "FATAL", "ERROR", "BAD"})
        EXPECT_EQ(r.find(word), std::string::npos) << r << "\n" << dump(records);
    }
    const Model& m = h.session.model;
    EXPECT_EQ(m.node_count, e.nodes);
    EXPECT_EQ(m.pipe_count, e.pipes);
    EXPECT_EQ(m.reservoir_count, e.sources);
    EXPECT_EQ(m.prv_count, e.prvs);
    EXPECT_EQ(m.booster_count, e.boosters);
    EXPECT_EQ(m.check_count, e.checks);
  }
}

TEST_F(ExamplesTest, StoreAndReadBackGiveTheSameFile) {
  for (const Example& e : EXAMPLES) {
    SCOPED_TRACE(e.file);
    Harness h;
    load(h, e);
    h.type({"copy.dat", "YES"});
    ASSERT_EQ(h.run([](Session& s) { store_command(s); }), testing::RETURNED);
    Harness again;
    // The answers are queued at once: the first two serve the start-up reading, STORE is the
    // command word, and the last two answer its dialogue.
    again.type({"I", "copy.dat", "STORE", "copy2.dat", "YES"});
    ASSERT_EQ(again.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
    // Takes the word STORE off the input, so that store_command finds copy2.dat as its next
    // answer.
    again.session.term.read_token(KEYWORD);
    ASSERT_EQ(again.run([](Session& s) { store_command(s); }), testing::RETURNED);
    // The two stored copies are compared with each other, not with the example, whose layout may
    // differ from what STORE writes.
    EXPECT_EQ(read_lines("copy.dat"), read_lines("copy2.dat"));
  }
}

TEST_F(ExamplesTest, AnalyseToSensibleHydraulics) {
  for (const Example& e : EXAMPLES) {
    SCOPED_TRACE(e.file);
    Harness h;
    load(h, e);
    h.type({"YES", "YES", "YES"});
    ASSERT_EQ(h.run([](Session& s) { run_command(s); }), testing::RETURNED) << dump(h.records());
    const Model& m = h.session.model;
    const AnalysisState& a = h.session.analysis;
    ASSERT_EQ(a.analysis_status, ANALYSIS_CONVERGED) << dump(h.records());
    for (int n = 1; n <= m.node_slots; ++n) EXPECT_GT(a.node_pressure[n], 0.0f) << m.nodes[n].node_name;
    for (int p = 1; p <= m.pipe_slots; ++p) {
      // Slots are numbered from 1, and a from-node of 0 marks a slot without a pipe.
      if (m.pipes[p].pipe_from_node == 0) continue;
      EXPECT_LT(std::fabs(a.pipe_velocity[p]), 3.0f) << "pipe " << p;
    }
  }
}

}  // namespace
}  // namespace korvan

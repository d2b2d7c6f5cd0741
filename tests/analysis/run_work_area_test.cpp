// RUN's work tables are made once, at start-up, and every RUN reuses them: a RUN after
// others, on networks larger and smaller than its own, with check valves, PRVs, boosters
// and several sources among them, gives exactly what a fresh program gives, on the band
// path and on the sparse one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/hydraulic_checks.h"
#include "files/file_fixture.h"
#include "files/start_up.h"
#include "support/commands.h"
#include "support/session_harness.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::RETURNED;

struct Outcome {
  int32_t status = 0;
  std::vector<float> flow;
  std::vector<float> grade;
  std::vector<std::string> records;
  bool operator==(const Outcome&) const = default;
};

// Reads `name` into the session and runs it as a batch job would.
Outcome read_and_run(Harness& h, const std::string& name) {
  EXPECT_EQ(h.run([&](Session& s) { EXPECT_EQ(read_system_file_named(s, name), FileRefusal::NONE); }),
            RETURNED);
  h.take_records();
  h.type({"YES", "YES", "YES", "YES"});
  EXPECT_EQ(h.run([](Session& s) { run_command(s); }), RETURNED);
  Outcome o;
  o.status = h.session.analysis.analysis_status;
  for (int p = 1; p <= h.session.model.pipe_slots; ++p) o.flow.push_back(h.session.analysis.pipe_flow[p]);
  for (int n = 1; n <= h.session.model.node_slots; ++n) o.grade.push_back(h.session.analysis.node_hgl[n]);
  o.records = h.take_records();
  return o;
}

class RunWorkArea : public testing::WorkFolder {};

TEST_F(RunWorkArea, ARunAfterOthersGivesWhatAFreshProgramGives) {
  const std::vector<std::string> names = {"pumped.dat", "looped.dat", "metric.dat"};
  for (const std::string& name : names) copy_example(name);
  for (const EquationMethod method : {EquationMethod::BAND, EquationMethod::SPARSE}) {
    SCOPED_TRACE(method == EquationMethod::BAND ? "band" : "sparse");
    std::vector<Outcome> fresh;
    for (const std::string& name : names) {
      Harness h({}, Capacities::of_size(5000));
      h.session.analysis.equation_method = method;
      fresh.push_back(read_and_run(h, name));
      EXPECT_EQ(fresh.back().status, ANALYSIS_CONVERGED) << name;
    }
    // Each network after every other, in both orders, and again after itself.
    Harness h({}, Capacities::of_size(5000));
    h.session.analysis.equation_method = method;
    for (const std::size_t k : {0, 1, 2, 2, 1, 0, 0}) {
      SCOPED_TRACE(names[k]);
      const Outcome again = read_and_run(h, names[k]);
      EXPECT_EQ(again.status, fresh[k].status);
      EXPECT_EQ(again.flow, fresh[k].flow);
      EXPECT_EQ(again.grade, fresh[k].grade);
      EXPECT_EQ(again.records, fresh[k].records);
    }
  }
}

}  // namespace
}  // namespace korvan

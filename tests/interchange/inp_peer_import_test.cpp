// INP files written for the EPANET engine, imported and analysed by KORVAN and solved by
// the engine as they are: where the import must change a network's form (a pump from a
// reservoir, links closed or fixed open at the start, a specific gravity) the two must
// still agree.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "files/record_writer.h"
#include "interchange/inp_import.h"
#include "interchange/interchange_fixture.h"
#include "model/node_names.h"

namespace korvan {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// An INP file imported, written as a system file, read back and analysed by KORVAN, and
// the file itself solved by the engine.
struct Imported {
  Lines messages;
  std::unique_ptr<Harness> h = std::make_unique<Harness>();
  testing::KorvanSolution korvan;
  testing::EngineSolution engine;

  bool says_part(const std::string& part) const {
    for (const auto& line : messages)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  double korvan_head(const std::string& id) const { return korvan.head.at(id); }
  double engine_head(const std::string& id) const { return engine.head.at(id); }
};

std::unique_ptr<Imported> import_and_solve(const Lines& inp) {
  auto r = std::make_unique<Imported>();
  testing::WorkFolder::write_lines("net.inp", inp);
  std::string text;
  for (const auto& line : inp) text += line + "\n";
  auto model = std::make_unique<Model>();
  EXPECT_TRUE(import_inp(text, *model, r->messages)) << testing::dump(r->messages);
  testing::WorkFolder::write_lines("net.dat", system_description_lines(*model));
  Session& s = r->h->session;
  s.term.job.batch_job = true;
  EXPECT_TRUE(read_named_system_file(s, "net.dat"));
  r->korvan = testing::run_korvan(s);
  EXPECT_TRUE(r->korvan.converged) << testing::dump(r->h->records());
  r->engine = testing::solve_with_epanet("net.inp");
  EXPECT_TRUE(r->engine.solved) << r->engine.transcript;
  return r;
}

class InpPeerImport : public testing::WorkFolder {};

// A one-point pump lifts 20 ft at 1000 GPM from a reservoir at 100 ft towards K, which a
// reservoir on the far side holds near its own level. At 150 ft the pump cannot deliver
// and the engine closes it; at 110 ft it delivers. The imported source's pipe gets a check
// valve, so that in both cases K's grade and the pipe flows agree with the engine.
TEST_F(InpPeerImport, APumpFromAReservoirNeverRunsBackwards) {
  for (const char* far : {"150", "110"}) {
    SCOPED_TRACE(far);
    const auto r = import_and_solve({"[JUNCTIONS]", "J 100 0", "K 100 50", "[RESERVOIRS]",
                                     "LOW 100", std::string("HIGH ") + far, "[PIPES]",
                                     "1 J K 1000 12 120", "2 K HIGH 1000 12 120", "[PUMPS]",
                                     "P LOW J HEAD C", "[CURVES]", "C 1000 20", "[END]"});
    if (HasFailure()) return;
    EXPECT_TRUE(r->says_part(" PIPE 1 GETS A CHECK VALVE, FROM J, SO THAT PUMP P CANNOT RUN BACKWARDS."))
        << testing::dump(r->messages);
    EXPECT_NEAR(r->korvan_head("K"), r->engine_head("K"), 0.05);
    for (int pipe : {1, 2})
      EXPECT_NEAR(r->korvan.flow.at(pipe), r->engine.flow.at(std::to_string(pipe)), 2.0) << pipe;
    if (std::string(far) == "150") {
      EXPECT_EQ(r->korvan.flow.at(1), 0.0);
    } else {
      EXPECT_GT(r->korvan.flow.at(1), 100.0);
    }
  }
}

}  // namespace
}  // namespace korvan

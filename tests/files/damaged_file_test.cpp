// Thousands of damaged system description files (bytes changed, inserted and removed,
// lines repeated, cut or made huge, numbers made enormous or negative) run through the
// reader: it must end every one of them normally or with a program stop, and leave a
// model whose tables hold together.
#include <gtest/gtest.h>

#include <random>

#include "files/network_files.h"
#include "model/invariants.h"

namespace korvan {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

const Lines BASE = {
    "KORVAN", "DAMAGED NETWORK", "HAZE", "2151111", "EPSILON 0.002", "PERC 1.5", "MULT 2 0.5 1.5 2 3",
    "AXES -1 1", "NODE 6", "1 R 200 0 0 0 0 100 250", "2 A 100 10.5 5 0 0.25 1234.5 6789.25", "0 B 90",
    "PRES 43.29", "C 80 7", "1 D 85 1", "1 E 70 3 0 0 0 10 10", "PIPES 7", "1 R A 12 130 1000",
    "2 R B 10 120 0", "3 A C 8 110 500 2", "10 20 30 40", "4 C D 12 130 500", "5 D E 6 100 1200",
    "6 B E 8 100 0 1", "5 5", "7 A D 8 100 300",
    "RESE R 250 0.75 4 2", "100 90 80 70", "0 10 20 30", "BOOS 4 4 3", "50 45 40 30", "0 5 10 15",
    "PRV 3 40 0.5 R", "PRV 6 30 0.2", "CHECK 1 5 7", "RESE E 150 0.25"};

std::string join(const Lines& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

std::string mutate(std::mt19937& rng, const std::string& base) {
  std::string text = base;
  // Keep the identification line most of the time, so the reader gets past it.
  const std::size_t protect = rng() % 4 == 0 ? 0 : 7;
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : rng() % n; };
  auto where = [&]() { return protect + pick(text.size() > protect ? text.size() - protect : 1); };
  static const char* pieces[] = {" ",  "\n", "-", ".", "E", "9999999999", "-32769", "1E38", "3.5E38",
                                 "PRES 1", "PIPES", "NODE", "RESE R 1 0 25", "BOOS 1 25", "CHECK 0",
                                 "PRV 1 1 1", "MULT 11", "AXES 2 2", "-1", "0", "400", "401", "\t",
                                 "\r", "1E-45", "NAN", "-0.0"};
  int edits = 1 + pick(6);
  for (int e = 0; e < edits && text.size() > protect; ++e) {
    switch (pick(7)) {
      case 0: text[where()] = static_cast<char>(rng()); break;
      case 1: text.insert(where(), pieces[pick(std::size(pieces))]); break;
      case 2: {
        std::size_t at = where();
        text.erase(at, pick(40));
        break;
      }
      case 3: text.insert(where(), std::string(1 + pick(300), static_cast<char>('0' + pick(10)))); break;
      case 4: {
        std::size_t at = where();
        std::size_t end = text.find('\n', at);
        if (end != std::string::npos) text.insert(at, text.substr(at, end - at + 1));
        break;
      }
      case 5: text.resize(protect + pick(text.size() - protect + 1)); break;
      default: {
        std::string bytes(1 + pick(20), ' ');
        for (char& c : bytes) c = static_cast<char>(rng());
        text.insert(where(), bytes);
        break;
      }
    }
  }
  return text;
}

// The model's own rules, and what the reader adds to them: it never stores a pipe whose
// two ends are one node, a booster without a curve of two points or more, or a curve
// away from its entry's own slot.
void expect_consistent(const Model& m) {
  ASSERT_EQ(first_model_violation(m), "");
  for (int p = 1; p <= m.pipe_slots; ++p) {
    const Pipe& pipe = m.pipes[p];
    if (pipe.pipe_from_node != 0) {
      ASSERT_NE(pipe.pipe_from_node, pipe.pipe_to_node);
    }
  }
  for (int r = 1; r <= m.reservoir_count; ++r) ASSERT_EQ(m.reservoirs[r].reservoir_curve_slot, r);
  for (int b = 1; b <= m.booster_count; ++b) {
    ASSERT_EQ(m.boosters[b].booster_curve_slot, b);
    ASSERT_GE(m.curves[BOOSTER_CURVE][b].curve_point_count, 2);
  }
}

class DamagedFileTest : public testing::WorkFolder {};

TEST_F(DamagedFileTest, EveryDamagedFileIsReadOrRefused) {
  std::mt19937 rng(20261222);
  const std::string base = join(BASE);
  int completed = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text = mutate(rng, base);
    write_bytes("f.dat", text);
    Harness h({"I", "f.dat"});
    int status = h.run([](Session& s) { read_system_file(s); });
    ASSERT_TRUE(status == testing::RETURNED || status == EXIT_FATAL) << "trial " << trial;
    if (status == testing::RETURNED) ++completed;
    expect_consistent(h.session.model);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "trial " << trial << " file:\n" << text;
      return;
    }
  }
  // Most damaged files still load, minus their bad records.
  EXPECT_GT(completed, 1500);
}

TEST_F(DamagedFileTest, TheUndamagedFileLoadsCompletely) {
  write_lines("f.dat", BASE);
  Harness h({"I", "f.dat"});
  ASSERT_EQ(h.run([](Session& s) { read_system_file(s); }), testing::RETURNED);
  const Model& m = h.session.model;
  EXPECT_EQ(m.node_count, 6);
  EXPECT_EQ(m.pipe_count, 7);
  EXPECT_EQ(m.reservoir_count, 3);
  EXPECT_EQ(m.booster_count, 1);
  EXPECT_EQ(m.prv_count, 2);
  EXPECT_EQ(m.check_count, 3);
  expect_consistent(m);
}

}  // namespace
}  // namespace korvan

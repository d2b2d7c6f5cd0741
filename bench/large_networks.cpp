// The large generated networks. Values vary from node to node by a fixed pseudo-random
// sequence, so that each size is always the same file.
#include "large_networks.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvan::bench {

namespace {

struct Writer {
  std::string text;
  void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
    text += '\n';
  }
};

// A fixed sequence of pseudo-random numbers (a 64-bit linear congruential generator).
class Sequence {
 public:
  explicit Sequence(uint64_t seed) : state_(seed) {}
  // 0 .. n - 1.
  int below(int n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

void header(Writer& w, const char* title, int nodes) {
  w.line("KORVAN");
  w.line("%s", title);
  w.line("HAZE");
  w.line("2151111");
  w.line("EPSILON 0.05");
  w.line("PERC 1.0");
  w.line("NODE %d", nodes);
}

}  // namespace

std::string city_grid_system_file(int nodes) {
  const int side = std::max(2, static_cast<int>(std::lround(std::sqrt(static_cast<double>(nodes)))));
  Sequence random(17);
  Writer w;
  char title[80];
  std::snprintf(title, sizeof title, "GENERATED CITY GRID %d X %d, FOUR RESERVOIRS", side, side);
  header(w, title, side * side + 4);
  const auto name = [](int r, int c) { return "G" + std::to_string(r) + "_" + std::to_string(c); };
  // Some 40 GPM of demand per 100 nodes in all, whatever the size, so that the mains
  // carry flows of the same order.
  const double scale = std::min(1.0, 2500.0 / (static_cast<double>(side) * side));
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      w.line("1 %s %.1f %.2f 0 0 0 %d %d", name(r, c).c_str(), 200.0 + 0.1 * random.below(601),
             scale * (2.0 + 0.05 * random.below(121)) + 0.01, c * 400, r * 400);
  const int corner_r[4] = {0, 0, side - 1, side - 1};
  const int corner_c[4] = {0, side - 1, 0, side - 1};
  for (int k = 0; k < 4; ++k)
    w.line("1 R%d 300 0 0 0 0 %d %d", k + 1, corner_c[k] * 400 + (corner_c[k] == 0 ? -400 : 400),
           corner_r[k] * 400);
  w.line("PIPES %d", 2 * side * (side - 1) + 4);
  int pipe = 0;
  for (int k = 0; k < 4; ++k)
    w.line("%d R%d %s 24 130 400", ++pipe, k + 1, name(corner_r[k], corner_c[k]).c_str());
  // Every fourth line of the grid is a larger main.
  for (int r = 0; r < side; ++r)
    for (int c = 0; c + 1 < side; ++c)
      w.line("%d %s %s %d %d 400", ++pipe, name(r, c).c_str(), name(r, c + 1).c_str(),
             r % 4 == 0 ? 16 : 8, 100 + 10 * random.below(4));
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c < side; ++c)
      w.line("%d %s %s %d %d 400", ++pipe, name(r, c).c_str(), name(r + 1, c).c_str(),
             c % 4 == 0 ? 16 : 8, 100 + 10 * random.below(4));
  for (int k = 0; k < 4; ++k) w.line("RESE R%d %d %.2f", k + 1, 420 - 3 * k, 0.25);
  return w.text;
}

std::string town_system_file(int nodes) {
  // Each trunk junction carries a tree of STREET_NODES street nodes.
  constexpr int STREET_NODES = 40;
  const int side =
      std::max(2, static_cast<int>(std::lround(std::sqrt(nodes / (STREET_NODES + 1.0)))));
  const int trunk = side * side;
  const int streets = trunk * STREET_NODES;
  const int sources = std::clamp((trunk + streets + 12500) / 25000, 1, 8);
  Sequence random(29);

  Writer w;
  char title[80];
  std::snprintf(title, sizeof title, "GENERATED TOWN, %d TRUNK JUNCTIONS WITH STREET TREES, %d RESERVOIRS",
                trunk, sources);
  header(w, title, trunk + streets + sources);
  const auto main_name = [](int r, int c) { return "M" + std::to_string(r) + "_" + std::to_string(c); };
  const double spacing = 3000.0;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c)
      w.line("1 %s %.1f 0 0 0 0 %.0f %.0f", main_name(r, c).c_str(), 210.0 + 0.1 * random.below(401),
             c * spacing, r * spacing);
  // The street trees: street node k of junction j hangs from an earlier node of the same
  // tree (mostly the one before it, so that streets run on), or from the junction.
  std::vector<int> parent(streets);
  std::vector<float> x(streets), y(streets);
  for (int j = 0; j < trunk; ++j) {
    const double jx = (j % side) * spacing;
    const double jy = (j / side) * spacing;
    for (int k = 0; k < STREET_NODES; ++k) {
      const int s = j * STREET_NODES + k;
      const int pick = random.below(10);
      if (k == 0 || pick == 0)
        parent[s] = -1 - j;  // the junction itself
      else if (pick < 7)
        parent[s] = s - 1;
      else
        parent[s] = j * STREET_NODES + random.below(k);
      const double px = parent[s] < 0 ? jx : x[parent[s]];
      const double py = parent[s] < 0 ? jy : y[parent[s]];
      x[s] = static_cast<float>(px + 60.0 * (random.below(5) - 2) + 100.0);
      y[s] = static_cast<float>(py + 60.0 * (random.below(5) - 2) + 100.0);
      w.line("1 S%d %.1f %.2f 0 0 0 %.0f %.0f", s + 1, 200.0 + 0.1 * random.below(601),
             0.5 + 0.05 * random.below(61), x[s], y[s]);
    }
  }
  // Reservoirs along the trunk's first row.
  std::vector<int> source_column(sources);
  for (int k = 0; k < sources; ++k) {
    source_column[k] = (2 * k + 1) * side / (2 * sources);
    w.line("1 R%d 300 0 0 0 0 %.0f %.0f", k + 1, source_column[k] * spacing, -spacing);
  }

  // A few streets join the next junction's tree: the last node of every tenth tree.
  int joins = 0;
  for (int j = 0; j + 1 < trunk; j += 10) ++joins;
  w.line("PIPES %d", sources + 2 * side * (side - 1) + streets + joins);
  int pipe = 0;
  for (int k = 0; k < sources; ++k)
    w.line("%d R%d %s 30 130 1000", ++pipe, k + 1, main_name(0, source_column[k]).c_str());
  for (int r = 0; r < side; ++r)
    for (int c = 0; c + 1 < side; ++c)
      w.line("%d %s %s %d 120 3000", ++pipe, main_name(r, c).c_str(), main_name(r, c + 1).c_str(),
             r % 3 == 0 ? 24 : 16);
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c < side; ++c)
      w.line("%d %s %s %d 120 3000", ++pipe, main_name(r, c).c_str(), main_name(r + 1, c).c_str(),
             c % 3 == 0 ? 24 : 16);
  for (int s = 0; s < streets; ++s) {
    const int j = s / STREET_NODES;
    const std::string from =
        parent[s] < 0 ? main_name(j / side, j % side) : "S" + std::to_string(parent[s] + 1);
    w.line("%d %s S%d %d %d %d", ++pipe, from.c_str(), s + 1, parent[s] < 0 ? 8 : 6,
           100 + 10 * random.below(3), 150 + 10 * random.below(20));
  }
  for (int j = 0; j + 1 < trunk; j += 10)
    w.line("%d S%d S%d 4 100 300", ++pipe, (j + 1) * STREET_NODES, (j + 1) * STREET_NODES + 1);
  const float fraction = 1.0f / static_cast<float>(sources);
  for (int k = 0; k < sources; ++k) w.line("RESE R%d %d %.4f", k + 1, 400 - 2 * k, fraction);
  return w.text;
}

}  // namespace korvan::bench

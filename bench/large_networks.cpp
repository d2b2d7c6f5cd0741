// The large generated networks. Values vary from node to node by a fixed pseudo-random
// sequence, so that each size is always the same file.
#include "large_networks.h"
#include "network_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace korvan::bench {

namespace {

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

namespace {

// The smallest of the usual pipe sizes (inches) that carries `gpm` at no more than
// `velocity` ft/s, and at least `smallest` inches.
int diameter_for(double gpm, double velocity, int smallest) {
  static constexpr int sizes[] = {4, 6, 8, 10, 12, 16, 20, 24, 30, 36, 42, 48, 54, 60, 72, 84, 96};
  const double cfs = gpm / 448.831;
  for (const int d : sizes) {
    const double feet = d / 12.0;
    if (d >= smallest && cfs <= velocity * 3.14159265 * feet * feet / 4.0) return d;
  }
  return sizes[std::size(sizes) - 1];
}

}  // namespace

std::string town_system_file(int nodes) {
  // Each trunk junction carries a tree of STREET_NODES street nodes.
  constexpr int STREET_NODES = 40;
  // The trunk grid is split into districts of about DISTRICT x DISTRICT junctions, each
  // fed by a reservoir at its middle junction, so that no junction is far from a source.
  constexpr int DISTRICT = 8;
  // The velocities the pipes are sized for: trunk mains and source mains, and streets.
  constexpr double MAIN_VELOCITY = 1.5;
  constexpr double STREET_VELOCITY = 2.0;
  const int side =
      std::max(2, static_cast<int>(std::lround(std::sqrt(nodes / (STREET_NODES + 1.0)))));
  const int trunk = side * side;
  const int streets = trunk * STREET_NODES;
  const int districts_across = std::max(1, static_cast<int>(std::lround(side / static_cast<double>(DISTRICT))));
  const int sources = districts_across * districts_across;
  Sequence random(29);

  Writer w;
  char title[120];
  std::snprintf(title, sizeof title, "GENERATED TOWN, %d TRUNK JUNCTIONS WITH STREET TREES, %d RESERVOIRS",
                trunk, sources);
  header(w, title, trunk + streets + sources);
  const auto main_name = [side](int j) { return "M" + std::to_string(j / side) + "_" + std::to_string(j % side); };
  const double spacing = 3000.0;
  for (int j = 0; j < trunk; ++j)
    w.line("1 %s %.1f 0 0 0 0 %.0f %.0f", main_name(j).c_str(), 210.0 + 0.1 * random.below(401),
           (j % side) * spacing, (j / side) * spacing);
  // The street trees: street node k of junction j hangs from an earlier node of the same
  // tree (mostly the one before it, so that streets run on), or from the junction.
  std::vector<int> parent(streets);
  std::vector<double> demand(streets);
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
      const double elevation = 200.0 + 0.1 * random.below(601);
      demand[s] = 0.5 + 0.05 * random.below(61);
      w.line("1 S%d %.1f %.2f 0 0 0 %.0f %.0f", s + 1, elevation, demand[s], x[s], y[s]);
    }
  }
  // The flow each street pipe carries: the demand of its node and of all below it
  // (a parent comes before its children), and the whole of a tree at its junction.
  std::vector<double> carried = demand;
  std::vector<double> junction_demand(trunk, 0.0);
  for (int s = streets - 1; s >= 0; --s) {
    if (parent[s] >= 0)
      carried[parent[s]] += carried[s];
    else
      junction_demand[-1 - parent[s]] += carried[s];
  }

  // One reservoir at the middle junction of each district, a little off the junction.
  std::vector<int> source_junction(sources);
  for (int k = 0; k < sources; ++k) {
    const auto middle = [&](int band) {
      return ((2 * band + 1) * side) / (2 * districts_across);
    };
    source_junction[k] = middle(k / districts_across) * side + middle(k % districts_across);
    const int j = source_junction[k];
    w.line("1 R%d 300 0 0 0 0 %.0f %.0f", k + 1, (j % side) * spacing - 400.0, (j / side) * spacing - 400.0);
  }

  // The trunk mains are sized for the flow a tree of them would carry: each junction is
  // fed from the nearest source along a breadth-first tree over the grid, and a main of
  // that tree carries the demand of every junction beyond it. The mains that close the
  // grid's loops take the smaller size of the two junctions they join.
  std::vector<int> feeder(trunk, -1);  // the junction each one is fed from; -2 at a source
  std::vector<int> order;
  order.reserve(trunk);
  for (const int j : source_junction) {
    feeder[j] = -2;
    order.push_back(j);
  }
  for (std::size_t head = 0; head < order.size(); ++head) {
    const int j = order[head];
    const int r = j / side, c = j % side;
    const int next[4] = {r > 0 ? j - side : -1, c + 1 < side ? j + 1 : -1, r + 1 < side ? j + side : -1,
                         c > 0 ? j - 1 : -1};
    for (const int n : next)
      if (n >= 0 && feeder[n] == -1) {
        feeder[n] = j;
        order.push_back(n);
      }
  }
  std::vector<double> fed = junction_demand;  // the demand at and beyond each junction
  for (std::size_t i = order.size(); i-- > 0;)
    if (feeder[order[i]] >= 0) fed[feeder[order[i]]] += fed[order[i]];
  std::vector<int> feeding_size(trunk);  // the size of the main feeding each junction
  for (int j = 0; j < trunk; ++j) feeding_size[j] = diameter_for(fed[j], MAIN_VELOCITY, 8);
  const auto main_size = [&](int a, int b) {
    if (feeder[b] == a) return feeding_size[b];
    if (feeder[a] == b) return feeding_size[a];
    return std::min(feeding_size[a], feeding_size[b]);
  };

  // A few streets join the next junction's tree: the last node of every tenth tree.
  int joins = 0;
  for (int j = 0; j + 1 < trunk; j += 10) ++joins;
  w.line("PIPES %d", sources + 2 * side * (side - 1) + streets + joins);
  int pipe = 0;
  for (int k = 0; k < sources; ++k)
    w.line("%d R%d %s %d 130 1000", ++pipe, k + 1, main_name(source_junction[k]).c_str(),
           diameter_for(fed[source_junction[k]], MAIN_VELOCITY, 8));
  for (int r = 0; r < side; ++r)
    for (int c = 0; c + 1 < side; ++c) {
      const int j = r * side + c;
      w.line("%d %s %s %d 120 3000", ++pipe, main_name(j).c_str(), main_name(j + 1).c_str(), main_size(j, j + 1));
    }
  for (int r = 0; r + 1 < side; ++r)
    for (int c = 0; c < side; ++c) {
      const int j = r * side + c;
      w.line("%d %s %s %d 120 3000", ++pipe, main_name(j).c_str(), main_name(j + side).c_str(),
             main_size(j, j + side));
    }
  for (int s = 0; s < streets; ++s) {
    const std::string from = parent[s] < 0 ? main_name(-1 - parent[s]) : "S" + std::to_string(parent[s] + 1);
    const int roughness = 100 + 10 * random.below(3);
    const int length = 150 + 10 * random.below(20);
    w.line("%d %s S%d %d %d %d", ++pipe, from.c_str(), s + 1,
           diameter_for(carried[s], STREET_VELOCITY, parent[s] < 0 ? 8 : 6), roughness, length);
  }
  for (int j = 0; j + 1 < trunk; j += 10)
    w.line("%d S%d S%d 4 100 300", ++pipe, (j + 1) * STREET_NODES, (j + 1) * STREET_NODES + 1);
  // No supply fractions: RUN shares the demand equally among the sources to start with.
  // (Fractions written to four decimals would not add up to 1 closely enough: at 36
  // sources 0.0278 each leaves the sources 0.08 % of the demand out of balance with it.)
  for (int k = 0; k < sources; ++k) w.line("RESE R%d %d", k + 1, 400 - k % 3);
  return w.text;
}

}  // namespace korvan::bench

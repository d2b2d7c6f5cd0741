// The generated benchmark networks, written as a system description file would be typed:
// names, reals with and without decimals, coordinates on every node.
#include "ladder_network.h"
#include "network_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace korvan::bench {

namespace {

constexpr int RAIL_NODES = 140;
constexpr int RUNGS = 101;
constexpr int PRV_ZONES = 3;
constexpr int PRV_ZONE_NODES = 4;
constexpr int HIGH_ZONE_NODES = 6;
// The column of the second main where the second reservoir (a tank beside the plant of
// the first) feeds it.
constexpr int SECOND_SOURCE_COLUMN = 1;

// A demand of 2 to 8 GPM in steps of 0.05 and an elevation of 200 to 260 FEET in
// tenths, varied along the mains without a pattern the solver could exploit.
float ladder_demand(int k) { return 2.0f + 0.05f * static_cast<float>((k * 37) % 121); }
float ladder_elevation(int k) { return 200.0f + 0.1f * static_cast<float>((k * 53) % 601); }

}  // namespace

std::string ladder_system_file() {
  Writer w;
  w.line("KORVAN");
  w.line("BENCHMARK LADDER: 300 NODES, 399 PIPES, TWO RESERVOIRS, PRV ZONES, A BOOSTER");
  w.line("HAZE");
  w.line("2151111");
  w.line("EPSILON 0.01");
  w.line("PERC 1.0");
  w.line("NODE 300");
  w.line("1 R1 380 0 0 0 0 -300 600");
  w.line("1 R2 375 0 0 0 0 %d -300", SECOND_SOURCE_COLUMN * 300);
  for (int rail = 0; rail < 2; ++rail) {
    for (int c = 1; c <= RAIL_NODES; ++c) {
      const int k = rail * RAIL_NODES + c;
      w.line("1 %c%d %.1f %.2f 0 0 0 %d %d", rail == 0 ? 'A' : 'B', c, ladder_elevation(k),
             ladder_demand(k), c * 300, rail == 0 ? 600 : 0);
    }
  }
  for (int z = 1; z <= PRV_ZONES; ++z)
    for (int k = 1; k <= PRV_ZONE_NODES; ++k)
      w.line("2 L%d%d %.1f 12.5 0 0 0 %d %d", z, k, 140.0f + 2.5f * k, z * 10000 + k * 250, 1200 + k * 250);
  for (int k = 1; k <= HIGH_ZONE_NODES; ++k)
    w.line("2 H%d %.1f 20 0 0 0 %d %d", k, 320.0f + 1.5f * k, 21000 + k * 200, -600 - k * 200);

  w.line("PIPES 399");
  int pipe = 0;
  w.line("%d R1 A1 16 130 800", ++pipe);
  w.line("%d R2 B%d 16 130 900", ++pipe, SECOND_SOURCE_COLUMN);
  for (int rail = 0; rail < 2; ++rail) {
    const char r = rail == 0 ? 'A' : 'B';
    for (int c = 1; c < RAIL_NODES; ++c)
      w.line("%d %c%d %c%d %d %d 300", ++pipe, r, c, r, c + 1, c % 10 < 5 ? 12 : 10,
             110 + 5 * (c % 4));
  }
  std::vector<int> rung_pipe;
  for (int k = 0; k < RUNGS; ++k) {
    const int c = 1 + (k * (RAIL_NODES - 1) + (RUNGS - 1) / 2) / (RUNGS - 1);
    w.line("%d A%d B%d 8 100 600", ++pipe, c, c);
    rung_pipe.push_back(pipe);
  }
  std::vector<int> prv_pipe;
  // Each zone hangs near the reservoir of its PRV, so that the paths from the PRVs to
  // their sources stay short (the analysis keeps them in one table of 200 entries).
  const char* zone_rail[PRV_ZONES] = {"A", "B", "A"};
  const int zone_column[PRV_ZONES] = {8, 14, 20};
  for (int z = 1; z <= PRV_ZONES; ++z) {
    w.line("%d %s%d L%d1 8 110 400", ++pipe, zone_rail[z - 1], zone_column[z - 1], z);
    prv_pipe.push_back(pipe);
    for (int k = 2; k <= PRV_ZONE_NODES; ++k) w.line("%d L%d%d L%d%d 6 100 350", ++pipe, z, k - 1, z, k);
  }
  w.line("%d B%d H1 8 120 500", ++pipe, RAIL_NODES / 2);
  const int booster_pipe = pipe;
  for (int k = 2; k <= HIGH_ZONE_NODES; ++k) w.line("%d H%d H%d 6 110 400", ++pipe, k - 1, k);

  w.line("RESE R1 420 0.55");
  w.line("RESE R2 410.5 0.45");
  for (int z = 0; z < PRV_ZONES; ++z)
    w.line("PRV %d %d 0.5 %s", prv_pipe[z], 55 + 5 * z, z == 1 ? "R2" : "R1");
  w.line("BOOS %d 5 1", booster_pipe);
  w.line("80 78 72 62 48");
  w.line("0 75 150 225 300");
  w.line("CHECK 1 %d %d", rung_pipe[RUNGS / 3], rung_pipe[2 * RUNGS / 3]);
  return w.text;
}

std::string grid_system_file(int rows, int columns) {
  Writer w;
  w.line("KORVAN");
  w.line("BENCHMARK GRID %d X %d", rows, columns);
  w.line("HAZE");
  w.line("2151111");
  w.line("NODE %d", rows * columns + 1);
  w.line("1 SOURCE 300 0 0 0 0 -500 -500");
  auto name = [](int r, int c) { return "N" + std::to_string(r) + "_" + std::to_string(c); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      w.line("1 %s %.1f %.2f 0 0 0 %d %d", name(r, c).c_str(), ladder_elevation(r * columns + c),
             ladder_demand(r * columns + c), c * 500, r * 500);
  w.line("PIPES");
  int pipe = 0;
  w.line("%d SOURCE %s 16 130 500", ++pipe, name(0, 0).c_str());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c)
      w.line("%d %s %s 8 110 500", ++pipe, name(r, c).c_str(), name(r, c + 1).c_str());
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < columns; ++c)
      w.line("%d %s %s 8 110 500", ++pipe, name(r, c).c_str(), name(r + 1, c).c_str());
  w.line("RESE SOURCE 420");
  return w.text;
}

}  // namespace korvan::bench

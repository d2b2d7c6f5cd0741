// Writes a generated benchmark network as a system description file, for the
// instruction count of a whole batch job run on the release executable.
// Usage: korvan_bench_network ladder FILE
//        korvan_bench_network grid ROWS COLUMNS FILE
//        korvan_bench_network city NODES FILE     (a grid fed at its four corners)
//        korvan_bench_network town NODES FILE     (trunk mains with street trees)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "../ladder_network.h"
#include "../large_networks.h"

int main(int argc, char** argv) {
  std::string text;
  const char* path = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "ladder") == 0) {
    text = korvan::bench::ladder_system_file();
    path = argv[2];
  } else if (argc == 5 && std::strcmp(argv[1], "grid") == 0) {
    text = korvan::bench::grid_system_file(std::atoi(argv[2]), std::atoi(argv[3]));
    path = argv[4];
  } else if (argc == 4 && std::strcmp(argv[1], "city") == 0 && std::atoi(argv[2]) > 0) {
    text = korvan::bench::city_grid_system_file(std::atoi(argv[2]));
    path = argv[3];
  } else if (argc == 4 && std::strcmp(argv[1], "town") == 0 && std::atoi(argv[2]) > 0) {
    text = korvan::bench::town_system_file(std::atoi(argv[2]));
    path = argv[3];
  } else {
    std::fputs("usage: korvan_bench_network ladder FILE\n"
               "       korvan_bench_network grid ROWS COLUMNS FILE\n"
               "       korvan_bench_network city NODES FILE\n"
               "       korvan_bench_network town NODES FILE\n", stderr);
    return 2;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  return 0;
}

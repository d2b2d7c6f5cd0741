// Fixed-capacity tables indexed from 1, as every table of the network model is.
// In checked builds an index outside 1..N stops the program at once with a message.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>

namespace korvan {

#if defined(KORVAN_CHECKED)
[[noreturn]] inline void table_index_fault(long index, long capacity) {
  std::fprintf(stderr, "internal error: table index %ld outside 1..%ld\n", index, capacity);
  std::abort();
}
#endif

template <typename T, int N>
class Table {
 public:
  static constexpr int capacity = N;

  T& operator[](long index) {
    check(index);
    return items_[index - 1];
  }
  const T& operator[](long index) const {
    check(index);
    return items_[index - 1];
  }
  void fill(const T& value) { items_.fill(value); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  static void check([[maybe_unused]] long index) {
#if defined(KORVAN_CHECKED)
    if (index < 1 || index > N) table_index_fault(index, N);
#endif
  }
  std::array<T, N> items_{};
};

}  // namespace korvan

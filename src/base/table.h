// Fixed-capacity tables indexed from 1, as every table of the network model is.
// In checked builds an index outside 1..N stops the program at once with a message.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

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

// A large table of plain values kept on the heap, all zero when made, like Table. The
// allocator hands out memory fresh from the system already zero, so making one costs
// nothing for the pages a job never touches (the long work tables of the analysis).
template <typename T, int N>
class HeapTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "a heap table holds plain values, zero when all bytes are zero");

 public:
  static constexpr int capacity = N;

  // Smaller blocks come from memory the allocator reuses and must clear; from this size on
  // it takes them straight from the system (the excess is never touched).
  static constexpr std::size_t SYSTEM_BLOCK = std::size_t{256} * 1024;
  static constexpr std::size_t BYTES = sizeof(T) * N;

  HeapTable()
      : items_(static_cast<T*>(std::calloc(1, BYTES < SYSTEM_BLOCK ? SYSTEM_BLOCK : BYTES))) {
    if (items_ == nullptr) throw std::bad_alloc();
  }
  ~HeapTable() { std::free(items_); }
  HeapTable(const HeapTable& other) : HeapTable() { *this = other; }
  HeapTable& operator=(const HeapTable& other) {
    if (this != &other) std::memcpy(items_, other.items_, BYTES);
    return *this;
  }

  T& operator[](long index) {
    check(index);
    return items_[index - 1];
  }
  const T& operator[](long index) const {
    check(index);
    return items_[index - 1];
  }
  void fill(const T& value) {
    for (int k = 0; k < N; ++k) items_[k] = value;
  }
  T* begin() { return items_; }
  T* end() { return items_ + N; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + N; }

 private:
  static void check([[maybe_unused]] long index) {
#if defined(KORVAN_CHECKED)
    if (index < 1 || index > N) table_index_fault(index, N);
#endif
  }
  T* items_;
};

}  // namespace korvan

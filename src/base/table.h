// Tables indexed from 1, as every table of the network model is: of a fixed size N, or
// (Table<T>) of a size chosen when the table is made, from the capacities the program
// starts with. In checked builds an index outside the table stops the program at once
// with a message.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <type_traits>

namespace korvan {

#if defined(KORVAN_CHECKED)
[[noreturn]] inline void table_index_fault(long index, long capacity) {
  std::fprintf(stderr, "internal error: table index %ld outside 1..%ld\n", index, capacity);
  std::abort();
}
#endif

template <typename T, int N = 0>
class Table {
 public:
  static constexpr int capacity = N;
  static constexpr long size() { return N; }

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

// A table of a size chosen when it is made, kept on the heap and all zero-valued when
// made, like Table. Plain values come from calloc, which takes large blocks straight from
// the system already zero, so the pages a job never touches cost nothing.
template <typename T>
class Table<T, 0> {
  static constexpr bool PLAIN = std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>;
  static constexpr std::size_t LONG_TABLE = std::size_t{16} * 1024;
  static constexpr std::size_t SYSTEM_BLOCK = std::size_t{256} * 1024;

 public:
  Table() = default;
  explicit Table(long size) : size_(size > 0 ? size : 0), items_(make(size_)) {}
  Table(const Table& other) : Table(other.size_) { copy_items(other); }
  Table(Table&& other) noexcept { swap(other); }
  Table& operator=(const Table& other) {
    if (this == &other) return *this;
    if (size_ != other.size_) {
      Table fresh(other.size_);
      swap(fresh);
    }
    copy_items(other);
    return *this;
  }
  Table& operator=(Table&& other) noexcept {
    swap(other);
    return *this;
  }
  ~Table() { release(items_, size_); }

  long size() const { return size_; }
  T& operator[](long index) {
    check(index);
    return items_[index - 1];
  }
  const T& operator[](long index) const {
    check(index);
    return items_[index - 1];
  }
  void fill(const T& value) {
    for (long k = 0; k < size_; ++k) items_[k] = value;
  }
  T* begin() { return items_; }
  T* end() { return items_ + size_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }
  T* data() { return items_; }
  const T* data() const { return items_; }

 private:
  static T* make(long size) {
    if (size == 0) return nullptr;
    if constexpr (PLAIN) {
      // Smaller blocks come from memory the allocator reuses and must clear; from
      // SYSTEM_BLOCK on it takes them straight from the system, already zero, so a long
      // table asks for at least that much (the excess is never touched).
      const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(size);
      T* items = static_cast<T*>(std::calloc(1, bytes >= LONG_TABLE && bytes < SYSTEM_BLOCK ? SYSTEM_BLOCK : bytes));
      if (items == nullptr) throw std::bad_alloc();
      return items;
    } else {
      return new T[static_cast<std::size_t>(size)]();
    }
  }
  static void release(T* items, [[maybe_unused]] long size) {
    if constexpr (PLAIN) {
      std::free(items);
    } else {
      delete[] items;
    }
  }
  void swap(Table& other) noexcept {
    std::swap(size_, other.size_);
    std::swap(items_, other.items_);
  }
  void copy_items(const Table& other) {
    if constexpr (PLAIN) {
      if (size_ > 0) std::memcpy(items_, other.items_, sizeof(T) * static_cast<std::size_t>(size_));
    } else {
      for (long k = 0; k < size_; ++k) items_[k] = other.items_[k];
    }
  }
  void check([[maybe_unused]] long index) const {
#if defined(KORVAN_CHECKED)
    if (index < 1 || index > size_) table_index_fault(index, size_);
#endif
  }
  long size_ = 0;
  T* items_ = nullptr;
};

// Whether index is a slot of the table.
template <typename TableT>
bool in_table(const TableT& table, long index) {
  return index >= 1 && index <= table.size();
}

}  // namespace korvan

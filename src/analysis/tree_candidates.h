// The candidates of the minimum spanning tree, kept so that the next one to join the
// tree is found without searching them all.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/table.h"
#include "model/network.h"

namespace korvan {

// A node next to the tree, the pipe that would join it to the tree, and its weight.
struct Candidate {
  int32_t pipe;
  int32_t node;
  float weight;
};

// The nodes next to the growing tree, each with its lightest pipe to the tree, at
// positions 1..count(). The tree takes the lightest next, the lowest position among
// equal weights, and the last candidate moves into the position it leaves. A short list
// is searched; once it grows long a heap ordered by weight, then position, finds that
// one instead, ordering one 64-bit key per candidate that holds both. Weights that are
// not numbers order nothing, so once one comes the list is searched again (it is kept
// the same either way), which is what decides the choice then.
class TreeCandidates {
 public:
  // Candidates beyond this many are worth a heap.
  static constexpr int HEAP_FROM = 24;

  // Not `ordered`: always searched, as a reference for the heap.
  explicit TreeCandidates(int nodes, bool ordered = true)
      : ordered_(ordered), items_(nodes), heap_(nodes), slot_(nodes) {}

  // No candidates, for a new tree; the tables are kept as they are.
  void restart(bool ordered = true) {
    ordered_ = ordered;
    heaped_ = false;
    count_ = 0;
    heap_count_ = 0;
    top_empty_ = false;
  }

  int count() const { return count_; }
  const Candidate& operator[](int position) const { return items_[position]; }

  // A new candidate at the next position; returns that position.
  int add(const Candidate& c) {
    items_[++count_] = c;
    if (std::isnan(c.weight)) ordered_ = heaped_ = false;
    if (heaped_) {
      const uint64_t k = key(c.weight, count_);
      if (top_empty_) {
        // The node that joins the tree next is often one just reached: it takes the
        // top at once.
        top_empty_ = false;
        put(1, k);
        sink(1);
      } else {
        put(++heap_count_, k);
        rise(heap_count_);
      }
    } else if (ordered_ && count_ > HEAP_FROM) {
      make_heap();
    }
    return count_;
  }
  // A lighter pipe for the candidate at `position` (its weight below the one it had).
  void lighten(int position, const Candidate& c) {
    items_[position] = c;
    if (std::isnan(c.weight)) ordered_ = heaped_ = false;
    if (heaped_) {
      const int s = slot_[position];
      heap_[s] = key(c.weight, position);
      rise(s);
    }
  }

  // The position of the lightest candidate; 0 when there is none.
  int lightest() {
    if (count_ == 0) return 0;
    if (heaped_) {
      if (top_empty_) fill_top();
      return position_of(heap_[1]);
    }
    int best = 1;
    for (int k = 2; k <= count_; ++k)
      if (items_[k].weight < items_[best].weight) best = k;
    return best;
  }

  // Takes out the candidate at `position`, the one lightest() gave; the last one moves
  // into its position.
  void remove(int position) {
    if (heaped_) {
      // The top stays empty until the next candidate or the next choice fills it.
      top_empty_ = true;
      if (position != count_) {
        // The last candidate keeps its weight and comes to a lower position.
        const int s = slot_[count_];
        heap_[s] = with_position(heap_[s], position);
        rise(s);
      }
    }
    if (position != count_) items_[position] = items_[count_];
    --count_;
  }

 private:
  // Weight in the high half, position in the low half: keys compare as (weight,
  // position) do. Weights map to integers in the same order, both zeros to one.
  static uint64_t key(float weight, int position) {
    const uint32_t bits = std::bit_cast<uint32_t>(weight == 0.0f ? 0.0f : weight);
    const uint32_t ordered = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(ordered) << 32) | static_cast<uint32_t>(position);
  }
  static int position_of(uint64_t k) { return static_cast<int>(k & 0xFFFFFFFFu); }
  static uint64_t with_position(uint64_t k, int position) {
    return (k & ~uint64_t{0xFFFFFFFFu}) | static_cast<uint32_t>(position);
  }

  void put(int s, uint64_t k) {
    heap_[s] = k;
    slot_[position_of(k)] = static_cast<int32_t>(s);
  }
  // Moves the key at slot s up to its place; below an empty top it stops short of it,
  // the heap under the top being in order all the same.
  void rise(int s) {
    const uint64_t moving = heap_[s];
    const int highest = top_empty_ ? 2 : 1;
    while (s / 2 >= highest && moving < heap_[s / 2]) {
      put(s, heap_[s / 2]);
      s /= 2;
    }
    put(s, moving);
  }
  void sink(int s) {
    const uint64_t moving = heap_[s];
    for (;;) {
      int child = 2 * s;
      if (child > heap_count_) break;
      if (child < heap_count_ && heap_[child + 1] < heap_[child]) ++child;
      if (!(heap_[child] < moving)) break;
      put(s, heap_[child]);
      s = child;
    }
    put(s, moving);
  }
  // The heap of all candidates, kept from now on.
  void make_heap() {
    heaped_ = true;
    top_empty_ = false;
    heap_count_ = count_;
    for (int k = 1; k <= count_; ++k) put(k, key(items_[k].weight, k));
    for (int k = count_ / 2; k >= 1; --k) sink(k);
  }
  // The last key goes to the empty top and sinks to its place.
  void fill_top() {
    top_empty_ = false;
    const uint64_t last = heap_[heap_count_--];
    if (heap_count_ == 0) return;
    put(1, last);
    sink(1);
  }

  bool ordered_;
  bool heaped_ = false;    // the heap is kept
  int count_ = 0;
  int heap_count_ = 0;     // slots in use, an empty top included
  bool top_empty_ = false;
  Table<Candidate> items_;
  Table<uint64_t> heap_;   // keys, lightest first
  Table<int32_t> slot_;    // the heap slot of each position
};

}  // namespace korvan

// The differential test of the one-pass reading (files/one_pass_records.h): node and pipe
// record lines in the usual form are taken in one pass along the file's block, every other
// line item by item. On random files of valid, nearly valid and damaged records the reading
// with the one-pass path and the reading item by item alone must leave the same network,
// write the same records and leave the field reader in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include "files/network_files.h"

namespace korvan {
namespace {

using testing::Harness;
using testing::read_network;
using testing::with_fixed;

// Every value of the network tables that a file reading sets, reals by their bits.
std::string model_state(const Model& m) {
  std::ostringstream out;
  auto bits = [&](float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    out << u << ' ';
  };
  out << m.node_count << ' ' << m.node_slots << ' ' << m.pipe_count << ' ' << m.pipe_slots << ' '
      << m.reservoir_count << ' ' << m.prv_count << ' ' << m.input_has_fatal_errors << '\n';
  for (int n = 1; n <= NODE_CAPACITY; ++n) {
    const Node& node = m.nodes[n];
    out << '[' << node.node_name << '|' << node.node_sort_key << "] " << node.node_class << ' '
        << node.node_has_pressure << ' ' << node.node_pipe_count << ' ';
    bits(node.node_elevation);
    for (float d : node.node_demand) bits(d);
    bits(node.node_x);
    bits(node.node_y);
    out << '\n';
  }
  for (int p = 1; p <= PIPE_CAPACITY; ++p) {
    const Pipe& pipe = m.pipes[p];
    out << pipe.pipe_from_node << ' ' << pipe.pipe_to_node << ' ' << pipe.pipe_pseudo_count << ' ';
    for (float f : {pipe.pipe_diameter, pipe.pipe_rc, pipe.pipe_length, pipe.pipe_resistance})
      bits(f);
    for (int k = 0; k < MAX_PSEUDO_NODES; ++k) {
      bits(pipe.pseudo_x[k]);
      bits(pipe.pseudo_y[k]);
    }
    out << '\n';
  }
  for (int slot = 1; slot <= HASH_TABLE_SIZE; ++slot) out << m.node_hash_table[slot] << ' ';
  for (int r = 1; r <= m.reservoir_count; ++r) {
    out << m.reservoirs[r].reservoir_node << ' ';
    bits(m.reservoirs[r].reservoir_hgl);
  }
  return out.str();
}

class RandomRecords {
 public:
  // Files of up to `most` node and pipe records each; long files have valid records only
  // (in various layouts), so that their reading does not stop at too many errors.
  explicit RandomRecords(uint64_t seed, int most = 25)
      : random_(seed), most_(most), valid_only_(most > 25) {}

  std::vector<std::string> file() {
    names_.clear();
    records_ = 0;
    pipes_ = 0;
    std::vector<std::string> body = {"NODE " + std::to_string(pick(40))};
    const int nodes = 1 + pick(most_);
    for (int k = 0; k < nodes; ++k) body.push_back(node_line());
    body.push_back(pick(6) == 0 ? "PIPE" : "PIPES " + std::to_string(pick(40)));
    const int pipes = pick(most_);
    for (int k = 0; k < pipes; ++k) {
      body.push_back(pipe_line());
      if (!valid_only_ && pick(8) == 0) body.push_back(join({number(), number(), number(), number()}));
    }
    if (!names_.empty()) body.push_back("RESE " + names_[pick(names_.size())] + " 100");
    return with_fixed(body);
  }

 private:
  int pick(std::size_t n) { return static_cast<int>(random_() % n); }
  bool one_in(int n) { return pick(static_cast<std::size_t>(n)) == 0; }

  std::string digits(int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d.push_back(static_cast<char>('0' + pick(10)));
    return d;
  }
  // Mostly plain decimals; now and then an exponent, a word, too many digits or a sign.
  std::string number() {
    static const char* others[] = {"1E2", "-2.5e-1", "7D1", "1.5+1", "ABC", "-", ".", "1.2.3",
                                   "+.5", "12345678", "0.000000000001", "1,5", "00000000001.5",
                                   "-0", "99999999999999999999", "3.4E39"};
    if (!valid_only_ && one_in(12)) return others[pick(sizeof others / sizeof others[0])];
    std::string n = !valid_only_ && one_in(6) ? (one_in(2) ? "-" : "+") : "";
    n += digits(1 + pick(4));
    if (one_in(2)) n += "." + digits(pick(4));
    return n;
  }
  std::string name() {
    if (valid_only_) {
      names_.push_back("N" + std::to_string(++records_));
      return names_.back();
    }
    if (!names_.empty() && one_in(5)) return names_[pick(names_.size())];
    static const char* shapes[] = {"A", "B", "AB", "N", "X-", "12"};
    std::string n = shapes[pick(sizeof shapes / sizeof shapes[0])];
    n += digits(pick(one_in(10) ? 9 : 3));
    names_.push_back(n.substr(0, 8));
    return n;
  }
  std::string separator() {
    if (one_in(10)) return "\t";
    if (one_in(20)) return std::string(30 + pick(60), ' ');  // items near column 100, or past it
    return std::string(1 + pick(2), ' ');
  }
  std::string join(const std::vector<std::string>& items) {
    std::string line = one_in(8) ? " " : "";
    for (std::size_t k = 0; k < items.size(); ++k) line += (k == 0 ? "" : separator()) + items[k];
    if (one_in(15)) line += std::string(pick(3), ' ');
    if (one_in(40)) line += "\r";
    return line;
  }
  std::string node_line() {
    if (valid_only_) {
      std::vector<std::string> items = {"1", name()};
      for (int k = 0; k < 7; ++k) items.push_back(number());
      return join(items);
    }
    if (one_in(12)) return "PRES " + number();
    if (one_in(30)) return "";
    static const char* classes[] = {"1", "2", "0", "10", "11", "-1", "+3", "40000", "A1"};
    std::vector<std::string> items;
    if (!one_in(10)) items.push_back(one_in(4) ? classes[pick(9)] : "1");
    items.push_back(name());
    const int values = one_in(3) ? pick(10) : 7;
    for (int k = 0; k < values; ++k) items.push_back(number());
    return join(items);
  }
  std::string pipe_line() {
    if (valid_only_) {
      std::vector<std::string> items = {std::to_string(++pipes_), names_[pick(names_.size())],
                                        names_[pick(names_.size())], "1" + number(), "1" + number()};
      if (one_in(2)) items.push_back(number());
      return join(items);
    }
    std::vector<std::string> items = {std::to_string(one_in(10) ? pick(500) : 1 + pick(30))};
    const int values = one_in(3) ? pick(9) : 5;
    for (int k = 0; k < 2; ++k) items.push_back(names_.empty() || one_in(15) ? "Q" : names_[pick(names_.size())]);
    for (int k = 0; k < values; ++k) items.push_back(k == 4 && one_in(2) ? std::to_string(pick(5)) : number());
    return join(items);
  }

  std::mt19937_64 random_;
  const int most_;
  const bool valid_only_;
  int records_ = 0;  // node records of the file so far, to name them
  int pipes_ = 0;
  std::vector<std::string> names_;
};

class OnePassRecordsTest : public testing::WorkFolder {
 protected:
  // Reads `count` files of `files` both ways; gives the length of the longest.
  std::size_t compare_readings(RandomRecords& files, int count) {
    std::size_t longest = 0;
    for (int k = 0; k < count; ++k) {
      const std::vector<std::string> lines = files.file();
      Harness one_pass, by_item;
      by_item.session.files.records_in_one_pass = false;
      const int a = read_network(one_pass, lines);
      const int b = read_network(by_item, lines);
      std::string text;
      for (const auto& line : lines) text += line + "\n";
      longest = std::max(longest, text.size());
      EXPECT_EQ(a, b) << text;
      EXPECT_EQ(one_pass.records(), by_item.records()) << text;
      EXPECT_EQ(model_state(one_pass.session.model), model_state(by_item.session.model)) << text;
      // The field reader stands where the item reads leave it.
      const FileState& f = one_pass.session.files;
      const FileState& g = by_item.session.files;
      EXPECT_EQ(std::make_tuple(f.field_start, f.field_end, f.field_length, f.field_pending,
                                f.field_new_line, f.field_status, f.field_line, f.field_line_used,
                                f.field_line_written),
                std::make_tuple(g.field_start, g.field_end, g.field_length, g.field_pending,
                                g.field_new_line, g.field_status, g.field_line, g.field_line_used,
                                g.field_line_written))
          << text;
      if (::testing::Test::HasFailure()) break;
    }
    return longest;
  }
};

TEST_F(OnePassRecordsTest, OnePassReadingAgreesWithTheItemByItemReading) {
  RandomRecords files(18);
  compare_readings(files, 400);
}

// Files longer than the block the file is read in: lines that go on into the next block,
// and lines read from the next block, are read the same.
TEST_F(OnePassRecordsTest, OnePassReadingAgreesAcrossTheBlocksOfALongFile) {
  RandomRecords files(29, 390);
  EXPECT_GT(compare_readings(files, 40), 2u * 16384u);
}

}  // namespace
}  // namespace korvan

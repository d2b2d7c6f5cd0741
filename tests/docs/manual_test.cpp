// Every example of the user manual runs here, so that the manual cannot go stale.
//
// docs/manual.md holds three kinds of fenced example block:
//   ```file NAME      a file the examples use; written into the example's folder
//   ```session        a console transcript, run through the program in-process
//   ```output NAME    a file as the session just before it left it
//   ```shell          commands typed at a shell prompt ("$ " lines), each followed by
//                     what it writes (standard output and standard error together); the
//                     commands run with the program on the PATH as `korvan`
// A session starts the program in a fresh folder holding every file block that stands
// before it in the manual (a later block of the same name replaces an earlier one).
// In a session block, a line beginning "I>" is a line the user types (the text after
// "I> "); every other line is expected output as the console shows it: the control
// column dropped, the bell characters left out, trailing blanks ignored. A line "..."
// stands for any number of lines. A session's info string may name its exit status
// ("```session exit=1"); without it the program must end with status 0.
// While the manual is being written, KORVAN_MANUAL_SCREENS=FOLDER keeps each session's
// screen in FOLDER/LINE.txt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "io/console.h"
#include "session/main_loop.h"
#include "session/session.h"

namespace {

namespace fs = std::filesystem;

const char* const MANUAL = "docs/manual.md";
const char* const SCRIPTING = "docs/scripting.md";

struct Block {
  std::string kind;  // "file", "session" or "output"
  std::string name;  // file name, or the session's info
  int line = 0;      // line of the opening fence in the document
  std::string document;  // the document it stands in, as the repository names it
  std::vector<std::string> lines;
};

std::vector<Block> manual_blocks(const std::string& document) {
  std::vector<Block> blocks;
  std::ifstream in(std::string(KORVAN_SOURCE_DIR) + "/" + document);
  std::string text;
  int number = 0;
  std::optional<Block> open;
  bool other_fence = false;
  while (std::getline(in, text)) {
    ++number;
    if (text.rfind("```", 0) == 0) {
      if (open) {
        blocks.push_back(*open);
        open.reset();
      } else if (other_fence) {
        other_fence = false;
      } else {
        std::istringstream info(text.substr(3));
        Block block;
        info >> block.kind;
        std::getline(info >> std::ws, block.name);
        block.line = number;
        block.document = document;
        if (block.kind == "file" || block.kind == "session" || block.kind == "output" ||
            block.kind == "shell")
          open = block;
        else
          other_fence = true;
      }
      continue;
    }
    if (open) open->lines.push_back(text);
  }
  return blocks;
}

std::string trimmed_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// A console that replays the typed lines of a session and keeps what the screen shows:
// a typed line stands after "I> " on the prompt's line; any other prompt stays on a
// line of its own, with the typed answer on the next.
class TranscriptConsole : public korvan::Console {
 public:
  explicit TranscriptConsole(std::vector<std::string> typed) : typed_(std::move(typed)) {}

  std::optional<std::string> read_line() override {
    if (next_ == typed_.size()) return std::nullopt;
    const std::string& line = typed_[next_++];
    if (prompt_ && *prompt_ != "I>") screen_.push_back(*prompt_);
    prompt_.reset();
    screen_.push_back("I> " + line);
    return line;
  }
  void write_record(std::string_view record) override {
    flush_prompt();
    std::string text = korvan::render_record(record);
    text.pop_back();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      screen_.push_back(shown(text.substr(start, end - start)));
    screen_.push_back(shown(text.substr(start)));
  }
  void write_prompt(std::string_view prompt) override {
    flush_prompt();
    std::string text = korvan::render_record(prompt);
    text.pop_back();
    prompt_ = shown(text);
  }
  std::vector<std::string> screen() {
    flush_prompt();
    return screen_;
  }

 private:
  static std::string shown(const std::string& line) {
    std::string out;
    for (char c : line)
      if (c != '\a' && c != '\f') out.push_back(c);
    return trimmed_right(out);
  }
  void flush_prompt() {
    if (prompt_) screen_.push_back(*prompt_);
    prompt_.reset();
  }
  std::vector<std::string> typed_;
  std::size_t next_ = 0;
  std::vector<std::string> screen_;
  std::optional<std::string> prompt_;
};

// Compares the screen with the expected lines of a block, "..." skipping lines.
// Returns an empty string on a match, else a description of the first difference.
std::string compare(const std::vector<std::string>& expected, const std::vector<std::string>& seen) {
  // Matching with skips: a simple backtracking walk (the blocks are short).
  std::function<bool(std::size_t, std::size_t)> match = [&](std::size_t e, std::size_t s) {
    if (e == expected.size()) return s == seen.size();
    if (expected[e] == "...") {
      for (std::size_t k = s; k <= seen.size(); ++k)
        if (match(e + 1, k)) return true;
      return false;
    }
    return s < seen.size() && trimmed_right(expected[e]) == seen[s] && match(e + 1, s + 1);
  };
  if (match(0, 0)) return "";
  // Report the first line that differs when the lines are walked without skips.
  std::ostringstream why;
  std::size_t s = 0;
  for (std::size_t e = 0; e < expected.size(); ++e) {
    if (expected[e] == "...") {
      why << "(a skip at expected line " << e + 1 << " could not be matched)\n";
      break;
    }
    if (s >= seen.size() || trimmed_right(expected[e]) != seen[s]) {
      why << "expected line " << e + 1 << ": [" << expected[e] << "]\n"
          << "seen:            [" << (s < seen.size() ? seen[s] : "<end>") << "]\n";
      break;
    }
    ++s;
  }
  why << "--- whole screen ---\n";
  for (const auto& line : seen) why << line << "\n";
  return why.str();
}

struct Example {
  Block session;  // a session or a shell block
  std::vector<Block> files;    // the file blocks before it
  std::vector<Block> outputs;  // the output blocks right after it
};

std::vector<Example> manual_examples(const std::string& document) {
  std::vector<Example> examples;
  std::vector<Block> files;
  for (const Block& block : manual_blocks(document)) {
    if (block.kind == "file") {
      std::erase_if(files, [&](const Block& f) { return f.name == block.name; });
      files.push_back(block);
    } else if (block.kind == "session" || block.kind == "shell") {
      examples.push_back({block, files, {}});
    } else if (!examples.empty()) {
      examples.back().outputs.push_back(block);
    }
  }
  return examples;
}

void PrintTo(const Example& example, std::ostream* os) {
  *os << "the " << example.session.kind << " block at " << example.session.document << ":" << example.session.line;
}

class ManualExample : public ::testing::TestWithParam<Example> {};

// Runs the commands of a shell block in `folder`; gives what the screen shows.
std::vector<std::string> run_shell_block(const Block& block, const fs::path& folder) {
  std::vector<std::string> screen;
  const std::string path = fs::path(KORVAN_BINARY).parent_path().string();
  for (const auto& line : block.lines) {
    if (line.rfind("$ ", 0) != 0) continue;
    screen.push_back(line);
    const std::string command = "cd '" + folder.string() + "' && PATH='" + path + "':\"$PATH\" && { " +
                                line.substr(2) + " ; } > shell_output.txt 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    std::ifstream in(folder / "shell_output.txt");
    for (std::string text; std::getline(in, text);) {
      std::erase(text, '\a');
      screen.push_back(trimmed_right(text));
    }
  }
  return screen;
}

// Compares the files an example left with its output blocks.
void check_outputs(const Example& example, const fs::path& folder) {
  for (const Block& output : example.outputs) {
    std::ifstream in(folder / output.name, std::ios::binary);
    ASSERT_TRUE(in) << output.name << " not written (" << output.document << ":" << output.line << ")";
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      std::string kept;
      for (char c : line)
        if (c != '\f') kept.push_back(c);
      lines.push_back(trimmed_right(kept));
    }
    EXPECT_EQ(compare(output.lines, lines), "") << "output " << output.name << " at " << output.document << ":" << output.line;
  }
}

TEST_P(ManualExample, RunsAsShown) {
  const Example& example = GetParam();
  const fs::path folder = fs::temp_directory_path() /
                          ("korvan_manual_" + std::to_string(getpid()) + "_" +
                           fs::path(example.session.document).stem().string() + "_" +
                           std::to_string(example.session.line));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const Block& file : example.files) {
    std::ofstream out(folder / file.name, std::ios::binary);
    for (const auto& line : file.lines) out << line << "\n";
  }

  if (example.session.kind == "shell") {
    const std::vector<std::string> screen = run_shell_block(example.session, folder);
    EXPECT_EQ(compare(example.session.lines, screen), "") << "shell block at " << example.session.document << ":" << example.session.line;
    check_outputs(example, folder);
    fs::remove_all(folder);
    return;
  }

  std::vector<std::string> typed, expected;
  for (const auto& line : example.session.lines) {
    if (line.rfind("I>", 0) == 0) {
      typed.push_back(line.size() > 2 && line[2] == ' ' ? line.substr(3) : line.substr(2));
    }
    expected.push_back(line.rfind("I>", 0) == 0 ? trimmed_right("I> " + typed.back()) : line);
  }
  int expected_status = korvan::EXIT_NORMAL;
  if (example.session.name.rfind("exit=", 0) == 0) expected_status = std::stoi(example.session.name.substr(5));

  const fs::path before = fs::current_path();
  fs::current_path(folder);
  TranscriptConsole console(typed);
  int status = korvan::EXIT_NORMAL;
  {
    korvan::Session session(console);
    try {
      korvan::main_command_loop(session);
    } catch (const korvan::ProgramExit& stop) {
      status = stop.status;
    }
  }
  fs::current_path(before);

  std::vector<std::string> screen = console.screen();
  // When writing the manual: KORVAN_MANUAL_SCREENS names a folder that receives each
  // session's screen as it is, in LINE.txt.
  if (const char* keep = std::getenv("KORVAN_MANUAL_SCREENS")) {
    std::ofstream out(fs::path(keep) / (std::to_string(example.session.line) + ".txt"));
    for (const auto& line : screen) out << line << "\n";
  }
  EXPECT_EQ(compare(expected, screen), "") << "session at " << example.session.document << ":" << example.session.line;
  EXPECT_EQ(status, expected_status) << "session at " << example.session.document << ":" << example.session.line;

  check_outputs(example, folder);
  fs::remove_all(folder);
}

std::string example_name(const ::testing::TestParamInfo<Example>& info) {
  return "line_" + std::to_string(info.param.session.line);
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualExample, ::testing::ValuesIn(manual_examples(MANUAL)), example_name);
INSTANTIATE_TEST_SUITE_P(Scripting, ManualExample, ::testing::ValuesIn(manual_examples(SCRIPTING)), example_name);

// The manual must hold examples at all: a renamed or emptied manual would pass silently.
std::string document_text(const std::string& document) {
  std::ifstream in(std::string(KORVAN_SOURCE_DIR) + "/" + document);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Manual, HasExamplesAndIsLinkedFromTheReadme) {
  EXPECT_FALSE(manual_examples(MANUAL).empty());
  EXPECT_NE(document_text("README.md").find("docs/manual.md"), std::string::npos);
}

TEST(Manual, TheScriptingPageHasExamplesAndIsLinkedFromTheReadmeAndTheManual) {
  EXPECT_FALSE(manual_examples(SCRIPTING).empty());
  EXPECT_NE(document_text("README.md").find("docs/scripting.md"), std::string::npos);
  EXPECT_NE(document_text(MANUAL).find("scripting.md"), std::string::npos);
}

}  // namespace

// Program entry: reads the command line by the option table, sets up the console and the
// session and runs the main command loop, or the command-line job the options name.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "session/interchange_jobs.h"
#include "session/main_loop.h"
#include "session/network_map_job.h"
#include "session/scripted_job.h"
#include "session/session.h"

#ifndef KORVAN_VERSION
#define KORVAN_VERSION "unknown"
#endif

namespace {

// A command-line status for wrong options, apart from the program's own statuses.
constexpr int EXIT_USAGE = 2;

// What the program is asked to do: the dialogue, or one of the command-line jobs.
// RESULTS: --json or --csv without --batch, the system file the one bare argument.
enum class Job : unsigned { SESSION = 1, MAP = 2, EXPORT = 4, IMPORT = 8, BATCH = 16, RESULTS = 32 };
constexpr unsigned operator|(Job a, Job b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr unsigned operator|(unsigned a, Job b) { return a | static_cast<unsigned>(b); }
constexpr unsigned ANY_JOB = 0;  // an option that goes with every job, or with none
constexpr unsigned SCRIPTED = Job::BATCH | Job::RESULTS;

// The command line as the option rows fill it in.
struct CommandLine {
  Job job = Job::SESSION;
  const char* job_option = nullptr;
  std::vector<std::string> files;  // the job's operands
  std::vector<std::string> bare;   // arguments that are no option's
  bool digitizer = false;
  korvan::Capacities capacities;
  bool match_korvan = false;
  bool overwrite = false;          // an existing output file may be replaced
  std::string ids;                 // --ids: the ID list of --import-inp ("-": standard output)
  korvan::ScriptedJob scripted;    // --batch, --json, --csv and the settings they take
  bool results = false;            // --json or --csv given
  bool help = false;
  bool version = false;
  korvan::MapOptions map;
  std::string error;  // why the command line is wrong; empty when it is right
};

using Operands = std::span<char* const>;

// One row of the option table. A job option starts its job with its operands as the
// job's files; any other option goes with the jobs it names (`jobs`, ANY_JOB for all)
// and sets what it stands for. The usage and --help are written from the rows.
struct Option {
  const char* name;
  const char* operands;  // the operands as the usage names them; "" for none
  int operand_count;
  bool starts_job;       // a job option: `jobs` is its job
  unsigned jobs;
  bool repeatable;
  const char* help;
  // Takes the operands; sets `error` when they are not acceptable.
  void (*take)(CommandLine& line, Operands operands);
  bool info = false;     // --help, --version: shown on the last usage line, run alone
};

// --capacity N: digits alone, from the capacity without a choice to the largest.
void take_capacity(CommandLine& line, Operands operands) {
  long nodes = 0;
  const char* text = operands[0];
  bool digits = *text != '\0';
  for (const char* c = text; *c != '\0' && digits; ++c) {
    digits = *c >= '0' && *c <= '9';
    if (digits) nodes = std::min<long>(nodes * 10 + (*c - '0'), korvan::Capacities::LARGEST + 1L);
  }
  if (!digits || nodes < korvan::Capacities{}.nodes || nodes > korvan::Capacities::LARGEST) {
    line.error = "--capacity takes a number of nodes from " + std::to_string(korvan::Capacities{}.nodes) +
                 " to " + std::to_string(korvan::Capacities::LARGEST);
    return;
  }
  line.capacities = korvan::Capacities::of_size(static_cast<int>(nodes));
}

template <Job J>
void start_job(CommandLine& line, Operands operands) {
  line.job = J;
  line.files.assign(operands.begin(), operands.end());
}

// A real operand, the whole of it a finite number.
bool real_operand(const char* text, float& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtof(text, &end);
  return end != text && *end == '\0' && errno == 0 && std::isfinite(value);
}

// Sets `target` from the operand, or the error that names it.
void take_real(CommandLine& line, const char* option, const char* operand, std::optional<float>& target,
               bool positive) {
  float v = 0.0f;
  if (!real_operand(operand, v) || (positive ? v <= 0.0f : v < 0.0f))
    line.error = std::string(option) + " needs a " + (positive ? "positive" : "non-negative") +
                 " number, not " + operand;
  else
    target = v;
}

void take_multipliers(CommandLine& line, Operands operands) {
  korvan::SettingOverrides::ClassFactors entry;
  float node_class = 0.0f;
  if (!real_operand(operands[0], node_class) || node_class != std::floor(node_class) || node_class < 1.0f ||
      node_class > korvan::MAX_CLASSES) {
    line.error = std::string("--mult needs a node class from 1 to ") + std::to_string(korvan::MAX_CLASSES) +
                 ", not " + operands[0];
    return;
  }
  entry.node_class = static_cast<int32_t>(node_class);
  for (int d = 0; d < 4; ++d)
    if (!real_operand(operands[d + 1], entry.factors[d])) {
      line.error = std::string("--mult needs four numbers after the class, not ") + operands[d + 1];
      return;
    }
  line.scripted.overrides.multipliers.push_back(entry);
}

constexpr Option OPTIONS[] = {
    {"--digitizer", "", 0, false, static_cast<unsigned>(Job::SESSION), false,
     "declare a digitizer attached, which makes SCALE available",
     [](CommandLine& line, Operands) { line.digitizer = true; }},
    {"--map", "SYSTEM_FILE OUT.SVG", 2, true, static_cast<unsigned>(Job::MAP), false,
     "analyse SYSTEM_FILE as a batch job would and draw it as SVG", start_job<Job::MAP>},
    {"--colour", "QUANTITY", 1, false, static_cast<unsigned>(Job::MAP), true,
     "with --map: junctions by pressure, hgl or demand; pipes by headloss, velocity or flow",
     [](CommandLine& line, Operands operands) {
       if (!korvan::set_map_colour(line.map, operands[0]))
         line.error = std::string("--colour takes pressure, hgl, demand, headloss, velocity or flow, not ") +
                      operands[0];
     }},
    {"--min-pressure", "P", 1, false, SCRIPTED | Job::MAP, false,
     "mark (--map) and warn of the junctions whose pressure is below P (the file's pressure unit)",
     [](CommandLine& line, Operands operands) {
       char* end = nullptr;
       const double p = std::strtod(operands[0], &end);
       if (end == operands[0] || *end != '\0' || !std::isfinite(p) || std::fabs(p) > 1e30) {
         line.error = std::string("--min-pressure takes a number, not ") + operands[0];
         return;
       }
       line.map.marks_low_pressure = true;
       line.map.min_pressure = static_cast<float>(p);
       line.scripted.limits.min_pressure = static_cast<float>(p);
     }},
    {"--export-inp", "SYSTEM_FILE OUT.INP", 2, true, static_cast<unsigned>(Job::EXPORT), false,
     "write SYSTEM_FILE as an EPANET INP file", start_job<Job::EXPORT>},
    {"--match-korvan", "", 0, false, static_cast<unsigned>(Job::EXPORT), false,
     "with --export-inp: roughness that reproduces KORVAN's friction law",
     [](CommandLine& line, Operands) { line.match_korvan = true; }},
    {"--import-inp", "IN.INP|- OUT_FILE", 2, true, static_cast<unsigned>(Job::IMPORT), false,
     "write an EPANET INP file (- for standard input) as a system description file", start_job<Job::IMPORT>},
    {"--ids", "FILE|-", 1, false, static_cast<unsigned>(Job::IMPORT), false,
     "with --import-inp: what became of every INP ID (its KORVAN name or pipe number) as CSV in FILE"
     " (- for standard output, the messages then on standard error)",
     [](CommandLine& line, Operands o) { line.ids = o[0]; }},
    {"--batch", "SYSTEM_FILE REPORT|-", 2, true, static_cast<unsigned>(Job::BATCH), false,
     "the batch job with no questions: SYSTEM_FILE analysed, its report written to REPORT (- for standard output)",
     start_job<Job::BATCH>},
    {"--overwrite", "", 0, false, (Job::BATCH | Job::IMPORT) | Job::EXPORT | Job::MAP, false,
     "with --batch, --import-inp, --export-inp or --map: replace an existing REPORT, OUT_FILE (and --ids FILE),"
     " OUT.INP or OUT.SVG",
     [](CommandLine& line, Operands) { line.overwrite = true; }},
    {"--json", "FILE|-", 1, false, SCRIPTED, false,
     "the results as JSON in FILE (- for standard output); without --batch, of SYSTEM_FILE alone",
     [](CommandLine& line, Operands o) {
       line.scripted.json = o[0];
       line.results = true;
     }},
    {"--csv", "PREFIX", 1, false, SCRIPTED, false,
     "the results as CSV tables PREFIX-nodes.csv, -pipes, -sources, -boosters, -prvs, -warnings",
     [](CommandLine& line, Operands o) {
       line.scripted.csv_prefix = o[0];
       line.results = true;
     }},
    {"--perc", "P", 1, false, SCRIPTED, false, "PERC for this job in place of the file's",
     [](CommandLine& line, Operands o) { take_real(line, "--perc", o[0], line.scripted.overrides.perc, false); }},
    {"--epsi", "E", 1, false, SCRIPTED, false, "EPSI for this job in place of the file's",
     [](CommandLine& line, Operands o) { take_real(line, "--epsi", o[0], line.scripted.overrides.epsi, true); }},
    {"--mult", "CLASS A B C D", 5, false, SCRIPTED, true,
     "the demand multipliers of a node class for this job (repeatable)", take_multipliers},
    {"--max-velocity", "V", 1, false, SCRIPTED, false,
     "warn of the pipes whose velocity is above V (the file's velocity unit)",
     [](CommandLine& line, Operands o) {
       std::optional<float> v;
       take_real(line, "--max-velocity", o[0], v, false);
       line.scripted.limits.max_velocity = v;
     }},
    {"--capacity", "N", 1, false,
     (Job::SESSION | Job::MAP) | static_cast<unsigned>(Job::EXPORT) | static_cast<unsigned>(Job::IMPORT) | SCRIPTED, false,
     "tables for N nodes and N pipes (400 to 500000), the other limits by the manual's rule",
     take_capacity},
    {"--help", "", 0, false, ANY_JOB, false, "show this text",
     [](CommandLine& line, Operands) { line.help = true; }, true},
    {"--version", "", 0, false, ANY_JOB, false, "show the version of the program",
     [](CommandLine& line, Operands) { line.version = true; }, true},
};

const Option* option_named(const char* name) {
  for (const Option& o : OPTIONS)
    if (std::strcmp(o.name, name) == 0) return &o;
  return nullptr;
}

std::string with_operands(const Option& o) {
  return *o.operands != '\0' ? std::string(o.name) + " " + o.operands : std::string(o.name);
}

// The options that go with `job` (not starting it), each in brackets.
std::string modifiers_of(Job job) {
  std::string text;
  for (const Option& o : OPTIONS)
    if (!o.starts_job && !o.info && (o.jobs & static_cast<unsigned>(job)) != 0)
      text += " [" + with_operands(o) + "]";
  return text;
}

// One line per job: the dialogue first, then each job option in the table's order, and
// the informational options last.
std::string usage_text() {
  std::string text = "usage: korvan" + modifiers_of(Job::SESSION) + "\n";
  for (const Option& o : OPTIONS)
    if (o.starts_job) text += "       korvan " + with_operands(o) + modifiers_of(static_cast<Job>(o.jobs)) + "\n";
  text += "       korvan" + modifiers_of(Job::RESULTS) + " SYSTEM_FILE\n";
  std::string info;
  for (const Option& o : OPTIONS)
    if (o.info) info += (info.empty() ? "" : " | ") + std::string(o.name);
  return text + "       korvan " + info + "\n";
}

std::string help_text() {
  std::size_t width = 16;
  for (const Option& o : OPTIONS) width = std::max(width, with_operands(o).size());
  std::string text = "options:\n";
  for (const Option& o : OPTIONS) {
    std::string name = with_operands(o);
    name.resize(width + 2, ' ');
    text += "  " + name + o.help + "\n";
  }
  return text;
}

// The n-th operand's name as the usage gives it ("SYSTEM_FILE", "OUT.SVG").
std::string operand_name(const char* operands, std::size_t n) {
  std::string names = operands;
  for (; n > 0 && names.find(' ') != std::string::npos; --n) names.erase(0, names.find(' ') + 1);
  return names.substr(0, names.find(' '));
}

// "-" stands for standard input or output where a job can use it: the INP file that
// --import-inp reads, the report of --batch and the document of --json. Anywhere else
// it is refused with the reason, rather than taken as a file named "-".
std::string dash_refusal(const CommandLine& line) {
  if (line.job == Job::SESSION) return "";
  const std::string job = line.job_option != nullptr ? line.job_option
                          : line.scripted.json.empty()  ? "--csv"
                                                        : "--json";
  const Option* job_row = line.job_option != nullptr ? option_named(line.job_option) : nullptr;
  for (std::size_t k = 0; k < line.files.size(); ++k) {
    if (line.files[k] != "-") continue;
    const std::string name = job_row != nullptr ? operand_name(job_row->operands, k) : "SYSTEM_FILE";
    if (k == 0 && line.job == Job::IMPORT) continue;
    if (k == 1 && line.job == Job::BATCH) {
      if (line.scripted.json == "-") return "the report and --json cannot both be - (standard output)";
      continue;
    }
    if (k == 0) return job + " reads " + name + " by its name, not from standard input (-)";
    return job + " cannot write " + name + " to standard output (-), which carries the job's messages";
  }
  if (line.scripted.csv_prefix == "-")
    return "--csv writes six tables to files named from PREFIX, not to standard output (-)";
  return "";
}

// Reads the arguments by the table; line.error says what is wrong, if anything.
CommandLine parse(int argc, char** argv) {
  CommandLine line;
  std::vector<const Option*> given;
  for (int i = 1; i < argc && line.error.empty(); ++i) {
    const Option* o = option_named(argv[i]);
    if (o == nullptr) {
      if (argv[i][0] == '-' && argv[i][1] != '\0') {
        line.error = std::string("unknown option ") + argv[i];
        break;
      }
      line.bare.push_back(argv[i]);
      continue;
    }
    if (!o->repeatable && std::find(given.begin(), given.end(), o) != given.end()) {
      line.error = std::string(o->name) + " given twice";
      break;
    }
    if (o->starts_job && line.job_option != nullptr) {
      line.error = std::string(o->name) + " and " + line.job_option + " are two jobs";
      break;
    }
    if (i + o->operand_count >= argc) {
      line.error = std::string(o->name) + " needs " + o->operands;
      break;
    }
    given.push_back(o);
    if (o->starts_job) line.job_option = o->name;
    o->take(line, Operands(argv + i + 1, static_cast<std::size_t>(o->operand_count)));
    i += o->operand_count;
  }
  if (!line.error.empty() || line.help || line.version) return line;
  // --json or --csv alone analyse the one file named; any other bare argument is wrong.
  if (line.job == Job::SESSION && line.results && line.bare.size() == 1) {
    line.job = Job::RESULTS;
    line.files = line.bare;
  } else if (line.job == Job::SESSION && line.results) {
    line.error = "--json and --csv without --batch need one SYSTEM_FILE";
    return line;
  } else if (!line.bare.empty()) {
    line.error = line.job == Job::SESSION
                     ? line.bare[0] + ": a system file is given with --batch SYSTEM_FILE REPORT, or at the start-up question"
                     : "unexpected argument " + line.bare[0];
    return line;
  }
  for (const Option* o : given)
    if (!o->starts_job && o->jobs != ANY_JOB && (o->jobs & static_cast<unsigned>(line.job)) == 0) {
      // The job is named as it was asked for: its option, the results alone, or the dialogue.
      const char* job = line.job_option != nullptr ? line.job_option
                        : line.job == Job::RESULTS ? "--json or --csv alone"
                                                   : "the dialogue";
      line.error = std::string(o->name) + " does not go with " + job;
      return line;
    }
  line.error = dash_refusal(line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = parse(argc, argv);
  if (!line.error.empty()) {
    std::fprintf(stderr, "korvan: %s\n", line.error.c_str());
    std::fputs(usage_text().c_str(), stderr);
    return EXIT_USAGE;
  }
  if (line.help) {
    std::fputs(usage_text().c_str(), stdout);
    std::fputs(help_text().c_str(), stdout);
    return korvan::EXIT_NORMAL;
  }
  if (line.version) {
    std::printf("korvan %s\n", KORVAN_VERSION);
    return korvan::EXIT_NORMAL;
  }
  // A file-size limit then makes a write fail, which is reported, instead of killing
  // the program half-way through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  // From here on standard input and output are used only through the console's streams,
  // which then keep buffers of their own instead of passing every write to the C library.
  // The console flushes its output before every read, and main at the end.
  std::ios_base::sync_with_stdio(false);
  // A prompt-free job keeps its standard output for what it is asked to write there:
  // when its report or document goes there, the dialogue's other console remarks (records
  // that the report holds, a stop that the job's reason line names) are not shown.
  const bool prompt_free = line.job == Job::BATCH || line.job == Job::RESULTS;
  std::ostream unshown(nullptr);
  std::unique_ptr<korvan::Console> console;
  if (prompt_free) {
    const bool document_out = line.scripted.json == "-" || (line.job == Job::BATCH && line.files[1] == "-");
    console = std::make_unique<korvan::JobConsole>(std::cin, document_out ? unshown : std::cout, std::cerr);
  } else {
    // An import whose ID list goes to standard output says its messages on standard error.
    const bool ids_out = line.job == Job::IMPORT && line.ids == "-";
    console = std::make_unique<korvan::StdConsole>(std::cin, ids_out ? std::cerr : std::cout, isatty(STDIN_FILENO) != 0);
  }
  // The session is large (every table of the network, the analysis and the listings):
  // it lives on the heap, not on main's stack. Tables for the largest capacities need
  // more memory than a small machine may grant: the program then says so and ends.
  std::unique_ptr<korvan::Session> session_owner;
  try {
    session_owner = std::make_unique<korvan::Session>(*console, line.capacities);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "korvan: not enough memory for the tables of %d nodes and %d pipes%s\n",
                 line.capacities.nodes, line.capacities.pipes,
                 line.capacities.nodes > korvan::NODE_CAPACITY ? "; a smaller --capacity needs less" : "");
    return korvan::EXIT_FATAL;
  }
  korvan::Session& session = *session_owner;
  session.term.job.digitizer_attached = line.digitizer;
  int status = korvan::EXIT_NORMAL;
  try {
    switch (line.job) {
      case Job::MAP:
        status = korvan::network_map_job(session, line.files[0], line.files[1], line.map, line.overwrite);
        // The map is drawn whatever the outcome; its status tells the outcome.
        if (status == korvan::EXIT_NORMAL && !session.analysis.outcome.converged()) {
          std::cerr << "KORVAN MAP: ANALYSIS NOT SUCCESSFUL: "
                    << korvan::outcome_line(session.model, session.analysis.outcome) << "\n";
          status = korvan::EXIT_NOT_ANALYSED;
        }
        break;
      case Job::EXPORT:
        status = korvan::export_inp_job(session, line.files[0], line.files[1], line.match_korvan, line.overwrite);
        break;
      case Job::IMPORT:
        status = korvan::import_inp_job(session, line.files[0], line.files[1], line.overwrite, line.ids, &std::cout);
        break;
      case Job::BATCH:
      case Job::RESULTS: {
        korvan::ScriptedJob job = line.scripted;
        job.system_file = line.files[0];
        if (line.job == Job::BATCH) job.report = line.files[1];
        job.overwrite = line.overwrite;
        status = korvan::scripted_job(session, job, std::cout, std::cerr);
        break;
      }
      case Job::SESSION:
        korvan::main_command_loop(session);
        break;
    }
  } catch (const korvan::ProgramExit& stop) {
    status = stop.status;
    // A batch job writes nothing else on the console: the reason goes to standard error.
    const std::string notice = korvan::batch_stop_notice(session, stop);
    if (!notice.empty()) std::cerr << notice << '\n';
  } catch (const std::bad_alloc&) {
    // The analysis of a very large network (its sparse factor) may need more memory than
    // is left: the job ends as failed, with the reason.
    std::cerr << "korvan: not enough memory to go on" << std::endl;
    status = korvan::EXIT_FATAL;
  }
  status = session.term.close_outputs(status, std::cerr);
  std::cout.flush();
  // A prompt-free job that failed has named its one reason already.
  if (!std::cout && !(prompt_free && status != korvan::EXIT_NORMAL)) {
    std::cerr << "korvan: cannot write standard output" << std::endl;
    if (status == korvan::EXIT_NORMAL) status = korvan::EXIT_FATAL;
  }
  return status;
}

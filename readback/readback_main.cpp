/*
 * Runs one morv_inspect command: finds its entry in kCommands by name, parses the remaining
 * arguments into Options, loads the output set and passes both to the entry's run function.
 * Parsing is steered by the list of options in the entry. The index file is read only after the
 * command line has parsed, so step and variable numbers are checked against it later, in
 * choose_step and run_render. What the run function returns becomes the exit status.
 */
#include "readback/readback_main.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "readback/balance.h"
#include "readback/export_vtm.h"
#include "readback/output_set.h"
#include "readback/render.h"
#include "readback/summary.h"
#include "readback/verify.h"
#include "io/filter_message.h"

namespace morv {

namespace {

const char kUsage[] = "usage: morv_inspect COMMAND [OPTIONS] OUT_DIR/PREFIX.qvi\n";

const char kHelp[] =
    "\n"
    "Reads the output set that morv_filter wrote into OUT_DIR under PREFIX, as its\n"
    "index file PREFIX.qvi describes it (PREFIX.qvi.part while a run is writing it).\n"
    "\n"
    "  summary  the index file as a report: mesh, layout, steps, sub-volume counts,\n"
    "           balance and value ranges\n"
    "  verify   checks every file of the output set against the index file\n"
    "  export   one step as a VTK XML multiblock data set, for ParaView\n"
    "  render   one step as a PNG picture, rendered offscreen by VTK\n"
    "\n"
    "morv_inspect COMMAND --help gives the options of a command, morv_inspect\n"
    "--version the version.\n"
    "\n"
    "Exit status: 0 success; 1 a failed check, a damaged or incomplete output set,\n"
    "or a failed export or render; 255 a wrong command line.\n";

// Kept apart from the help texts in kCommands because export and render share it;
// print_command_help appends it for a command that takes --node-major.
const char kNodeMajorHelp[] =
    "  --node-major  the value files hold every kind node after node (a conversion\n"
    "                with a component at or past the number of components); they are\n"
    "                read kind after kind otherwise. Layout 2 is always kind after kind.\n";

struct Options {
  std::string index;
  bool json = false;
  std::string svg;
  // 0 can be a real step number, so the default of step can not stand for an option that was not
  // given.
  bool step_given = false;
  // Held in 64 bits so that a number too large for a step reaches the range check in choose_step
  // whole.
  int64_t step = 0;
  // -1 stands for no --variable. parse_options refuses negative numbers, so it can not come from
  // the command line.
  int64_t variable = -1;
  bool node_major = false;
  std::string output;
};

struct Command {
  const char* name;
  const char* usage;
  const char* help;
  const char* options;  // the options it takes, each followed by a blank
  // Called with a loaded output set; the return value is the exit status of the program.
  int (*run)(const Options& options, const OutputSet& set);
};

int run_summary(const Options& options, const OutputSet& set) {
  if (options.json) {
    print_summary_json(stdout, set);
  } else {
    print_summary(stdout, set);
  }
  // The report is already printed at this point, so a chart that can not be written changes only
  // the exit status.
  if (!options.svg.empty() && !write_balance_svg(set, options.svg)) return kInspectFailed;
  return 0;
}

int run_verify(const Options&, const OutputSet& set) { return verify_output_set(stdout, set); }

// The step of an export or a render: the first unless one is given.
bool choose_step(const Options& options, const OutputSet& set, int32_t& step) {
  step = set.index.start_step;
  if (!options.step_given) return true;
  // Both ends are included: with steps 10 to 14, 14 passes and 15 does not. The check comes before
  // the cast below, so that narrowing keeps the value.
  if (options.step < set.index.start_step || options.step > set.index.end_step) {
    filter_message(kErrorLog, "--step %lld: the steps of %s are %d to %d.\n", static_cast<long long>(options.step),
                   set.index_path.c_str(), set.index.start_step, set.index.end_step);
    return false;
  }
  step = static_cast<int32_t>(options.step);
  return true;
}

int run_export(const Options& options, const OutputSet& set) {
  int32_t step = 0;
  // A step outside the index counts as a wrong command line, although it is found only after
  // loading. What fails after this line gives kInspectFailed.
  if (!choose_step(options, set, step)) return kInspectUsageError;
  ValueLayout layout;
  if (!value_layout(set, options.node_major, layout)) return kInspectFailed;
  return export_vtm(set, step, layout, options.output) ? 0 : kInspectFailed;
}

int run_render(const Options& options, const OutputSet& set) {
  RenderRequest request;
  if (!choose_step(options, set, request.step)) return kInspectUsageError;
  if (!value_layout(set, options.node_major, request.layout)) return kInspectFailed;
  // per_node is known only after value_layout, so parse_options can not make this check. With 3
  // values per node, 0 to 2 pass, and so does the -1 of an absent option.
  if (options.variable >= request.layout.per_node) {
    filter_message(kErrorLog, "--variable %lld: the value files of %s hold %lld values per node.\n",
                   static_cast<long long>(options.variable), set.index_path.c_str(),
                   static_cast<long long>(request.layout.per_node));
    return kInspectUsageError;
  }
  request.variable = options.variable;
  request.path = options.output;
  return render_png(set, request) ? 0 : kInspectFailed;
}

// An option added to an entry needs a branch in parse_options too, because the last branch there
// reads whatever reaches it as --variable. Listing -o makes an output file mandatory for the
// command.
const Command kCommands[] = {
    {"summary", "usage: morv_inspect summary [--json] [--svg FILE] OUT_DIR/PREFIX.qvi\n",
     "\n"
     "The index file as a report: mesh totals, layout, steps, sub-volume count and\n"
     "bounding box, nodes and elements per sub-volume (smallest, median, largest,\n"
     "empty sub-volumes), the balance of the decomposition as a histogram of elements\n"
     "per sub-volume, and the value range of every step and kind.\n"
     "\n"
     "  --json      the same as one JSON object, with every sub-volume's counts and box\n"
     "  --svg FILE  writes the histogram as an SVG chart too\n",
     "--json --svg ", run_summary},
    {"verify", "usage: morv_inspect verify OUT_DIR/PREFIX.qvi\n",
     "\n"
     "Checks the whole output set against its index file: the index is complete\n"
     "(a run that stopped early leaves only PREFIX.qvi.part, or no value ranges) and\n"
     "its counts agree; every file of the layout is there with the size its counts\n"
     "imply; every connectivity entry lies below its sub-volume's node count; every\n"
     "KVSML descriptor is the one the index implies and names the files beside it.\n"
     "Each problem is a line on standard error; the outcome is the last line on\n"
     "standard output. Exit status 0 only when everything holds.\n",
     "", run_verify},
    {"export", "usage: morv_inspect export [--step S] [--node-major] -o FILE.vtm OUT_DIR/PREFIX.qvi\n",
     "\n"
     "Writes the sub-volumes of one step as a VTK XML multiblock data set: FILE.vtm\n"
     "and its pieces in the folder FILE. Block \"sub-volumes\" holds one unstructured\n"
     "grid per sub-volume, with its number as the cell data \"sub-volume\" and its\n"
     "values as point data (\"kind_K\", or \"value_J\" when the files hold one\n"
     "component); block \"leaf boxes\" holds the sub-volume boxes of the index as\n"
     "outlines.\n"
     "\n"
     "  --step S  the step (a step number of the index); the first by default\n"
     "  -o FILE   the .vtm file to write\n",
     "--step --node-major -o ", run_export},
    {"render", "usage: morv_inspect render [--step S] [--variable K] [--node-major] -o FILE.png OUT_DIR/PREFIX.qvi\n",
     "\n"
     "Renders the mesh surface of one step, coloured by sub-volume number or by a\n"
     "value, with the sub-volume boxes as outlines, a colour bar and the prefix and\n"
     "step as title, offscreen, into a PNG file. VTK renders through an X server\n"
     "here: without a display, run it under xvfb-run -a (Debian package xvfb).\n"
     "\n"
     "  --step S      the step (a step number of the index); the first by default\n"
     "  --variable K  colour by value K of each node instead of the sub-volume number\n"
     "  -o FILE       the PNG file to write\n",
     "--step --variable --node-major -o ", run_render},
};

bool takes(const Command& command, const std::string& option) {
  // The blanks on both sides make the match end where a listed option ends: --st is not found in
  // the list that has --step. This is why each option in a list, the last one too, needs its
  // trailing blank.
  return (" " + std::string(command.options)).find(" " + option + " ") != std::string::npos;
}

bool parse_number(const char* text, int64_t& number) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, number);
  // from_chars accepts a minus sign but no leading blank or plus, and reports a number past 64
  // bits as an error. It must also stop at the end of the text, which refuses 12x; number is
  // already 12 by then, so callers go by the result.
  return result.ec == std::errc() && result.ptr == end && end != text;
}

int usage_error(const Command& command) {
  // Standard error, whereas --help prints the same line to standard output.
  std::fputs(command.usage, stderr);
  return kInspectUsageError;
}

void print_command_help(const Command& command) {
  std::fputs(command.usage, stdout);
  std::fputs(command.help, stdout);
  if (takes(command, "--node-major")) std::fputs(kNodeMajorHelp, stdout);
}

// Parses the arguments after the command name. Returns -1 to go on, or the
// exit status.
int parse_options(const Command& command, int argc, char** argv, Options& options) {
  // argv[1] is the command name, which readback_main has already matched.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      // Ends the parsing at once: what follows --help is not looked at, but a wrong argument
      // before it has already returned the usage error.
      print_command_help(command);
      return 0;
    }
    if (arg.empty() || arg[0] != '-') {
      // One index file per call: a second name is an error, whereas a repeated option replaces its
      // earlier value.
      if (!options.index.empty()) return usage_error(command);
      options.index = arg;
      continue;
    }
    if (!takes(command, arg)) return usage_error(command);
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg == "--node-major") {
      options.node_major = true;
      continue;
    }
    // From here on the options take a value. The next argument is used as it stands, even with a
    // leading dash, so --step -5 asks for step -5 and choose_step decides on it.
    if (i + 1 >= argc) return usage_error(command);
    const char* value = argv[++i];
    if (arg == "--svg") {
      options.svg = value;
    } else if (arg == "-o") {
      options.output = value;
    } else if (arg == "--step") {
      options.step_given = true;
      if (!parse_number(value, options.step)) return usage_error(command);
    } else if (!parse_number(value, options.variable) || options.variable < 0) {
      return usage_error(command);
    }
  }
  // These can be judged only after the loop, as options and the index name may come in any order.
  if (options.index.empty() || (takes(command, "-o") && options.output.empty())) return usage_error(command);
  return -1;
}

}  // namespace

int readback_main(int argc, char** argv) {
  // Without arguments the name is empty, matches no command and ends at the usage text with the
  // error status.
  const std::string name = argc > 1 ? argv[1] : "";
  if (name == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("morv_inspect %s\n", MORV_VERSION);
    return 0;
  }
  for (const Command& command : kCommands) {
    if (name != command.name) continue;
    Options options;
    const int status = parse_options(command, argc, argv, options);
    // --help returns 0, which ends the program as well, so only a negative status goes on. The
    // exit statuses must therefore not be negative.
    if (status >= 0) return status;
    // An inspection reads an output set and keeps no log of its own.
    set_errors_to_stderr(true);
    OutputSet set;
    // load_output_set reports through filter_message, so the errors have to be directed to
    // standard error before it.
    if (!load_output_set(options.index, set)) return kInspectFailed;
    return command.run(options, set);
  }
  std::fputs(kUsage, stderr);
  return kInspectUsageError;
}

}  // namespace morv

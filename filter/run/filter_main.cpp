/*
 * Turns a command line into one conversion run and its exit status. The arguments are checked
 * first, then the process group is formed and the logs are set up for this process, so that
 * messages about the parameter file already go where they belong. The parameters lead to an output
 * folder and a reader, which go to filter_convert together with the group that will share the
 * steps. Every process of a run passes through here, so steps that involve the whole group must be
 * reached by all its members in the same order.
 */
#include "run/filter_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/notice.h"
#include "io/text_format.h"
#include "run/filter_convert.h"
#include "run/log_texts.h"
#include "run/parameter_file.h"
#include "run/process_group.h"
#include "run/progress.h"
#include "run/reader_table.h"

namespace morv {

namespace {

void print_help() {
  std::fputs(kUsageText, stdout);
  std::fputs(
      "\n"
      "Cuts a mesh and its time steps into the sub-volumes of an octree and writes\n"
      "their geometry, their values per step, KVSML descriptors and a .qvi index file.\n"
      "\n"
      "  --quiet    no progress line, no summary line; notices go to the run log only\n"
      "  --help     this text (-h as well)\n"
      "  --version  the version\n"
      "\n"
      "PARAMFILE holds key = value lines; a line whose first non-blank character is\n"
      "\"#\" is a comment; blanks in a value are dropped unless it is in double quotes.\n"
      "Keys, defaults and meanings:\n",
      stdout);
  write_key_table(stdout);
  std::fputs(
      "\n"
      "Logs: FILTER_LOGFILE (default ./morv_filter.log) and FILTER_ERRFILE (default\n"
      "./morv_filter.err), each followed by .0000. OMP_NUM_THREADS sets the threads.\n"
      "\n"
      "Exit status: 0 the conversion succeeded; 1 it failed (see the error log);\n"
      "255 a wrong command line or a bad parameter file.\n",
      stdout);
}

// Makes `dir` and its missing parents. False after a line naming it.
bool make_directories(const std::string& dir) {
  // The search starts at index 1, so a leading slash never yields an empty path: "/a/b" tries
  // "/a", then "/a/b", where find returns npos and the loop ends. An existing folder counts as
  // made, which also lets several processes create the same path at once.
  std::string path;
  size_t at = 0;
  while (at != std::string::npos) {
    at = dir.find('/', at + 1);
    path = dir.substr(0, at);
    if (path.empty() || mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) continue;
    filter_message(kErrorLog, kOutputFolderError, dir.c_str(), std::strerror(errno));
    return false;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so only this check proves
  // that the path is a folder. An empty `dir` skips mkdir and fails here.
  struct stat info;
  if (stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  filter_message(kErrorLog, kOutputFolderNotFolderError, dir.c_str());
  return false;
}

// The reader of the data set, once the output folder is there; null after
// the line that says why not.
std::unique_ptr<Reader> make_input_reader(const FilterParam& param) {
  if (!make_directories(param.out_dir)) return nullptr;
  return make_reader(param);
}

// Blocks that share their sub-volumes are converted one after another into
// the same files, so process 0 converts such a data set on its own (and
// says so) and the other processes of the run have nothing to do: true on
// those.
bool stays_idle(const Reader& reader, const ProcessGroup& everyone) {
  if (!reader.blocks_share_subvolumes() || everyone.size() == 1) return false;
  if (everyone.rank() != 0) return true;
  const std::string line = text_format(kSharedBlocksNotice, everyone.size() - 1);
  filter_message(kRunLog, "%s", line.c_str());
  std::fputs(line.c_str(), stderr);
  return false;
}

int convert(const FilterParam& param, const std::string& param_file, const ProcessGroup& everyone,
            Progress& progress) {
  std::unique_ptr<Reader> reader = make_input_reader(param);
  // The processes agree here before any of them uses its reader: one null reader ends the run on
  // all.
  if (!everyone.all_ok(reader != nullptr)) return kConversionFailed;
  if (stays_idle(*reader, everyone)) return 0;
  // The idle processes have already returned, so process 0 must go on in a group of its own; a
  // joint step over `everyone` would wait for them.
  const ProcessGroup group = reader->blocks_share_subvolumes() ? ProcessGroup::alone() : everyone;
  if (!filter_convert(param, param_file, *reader, group, progress)) return kConversionFailed;
  const WrittenTotals written = written_totals();
  // The totals are summed on every process, including those whose progress is quiet, files before
  // bytes.
  progress.summary({group.total(written.files), group.total(written.bytes)});
  return 0;
}

}  // namespace

int filter_main(int argc, char** argv) {
  bool quiet = false;
  const char* param_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      print_help();
      return 0;
    }
    if (arg == "--version") {
      std::printf(kVersionLine, MORV_VERSION);
      return 0;
    }
    // Accepted only ahead of the parameter file; after it, "--quiet" falls through to the usage
    // error, as does a second file name.
    if (arg == "--quiet" && param_file == nullptr) {
      quiet = true;
    } else if (param_file == nullptr && (arg.empty() || arg[0] != '-')) {
      param_file = argv[i];
    } else {
      std::fputs(kUsageText, stderr);
      return kUsageError;
    }
  }
  if (param_file == nullptr) {
    std::fputs(kUsageText, stderr);
    return kUsageError;
  }
  const ProcessGroup everyone = ProcessGroup::everyone();
  set_log_process(everyone.rank());
  set_error_echo(true);
  set_notice_echo(!quiet && everyone.rank() == 0);
  FilterParam param;
  const ParamFileStatus read = read_filter_param(param_file, param);
  if (read == ParamFileStatus::kCannotOpen) return kUsageError;
  if (read != ParamFileStatus::kRead) {
    filter_message(kErrorLog, kReadFilterParamError);
    return kUsageError;
  }
  if (!param.input_named) {
    filter_message(kErrorLog, kNoInputError);
    filter_message(kErrorLog, kReadFilterParamError);
    return kUsageError;
  }
  filter_message(kRunLog, kEndianReport, kLittleEndian);
  // One process alone shows progress, so the lines of a parallel run don't mix.
  Progress progress(quiet || everyone.rank() != 0);
  return convert(param, param_file, everyone, progress);
}

}  // namespace morv

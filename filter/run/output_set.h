// The output set of a run: every file it writes or removes, held as one
// from before the first of them is touched to the end of the run.
//   - No name of the set takes the place of a file the run reads: the data
//     set's files, the parameter file and the logs. A run that would is
//     refused before it touches anything.
//   - One run at a time writes a set: process 0 holds an exclusive lock on
//     the part name of every index file of the set, which the kernel drops
//     when the process ends, so a killed run leaves no stale lock.
//   - No index file carries its final name before every pass is done, and
//     a run that stops before its end (a failure, SIGINT, SIGTERM or
//     SIGHUP) leaves no index part file it wrote and none of
//     the split's per-type files.
#pragma once

#include <string>
#include <vector>

#include "mesh/parameters.h"
#include "readers/reader.h"
#include "run/process_group.h"
#include "writers/layouts.h"

namespace morv {

class OutputSet {
 public:
  // `param_file`: the run's parameter file. Process 0 of `group` checks
  // and locks.
  OutputSet(std::string param_file, const ProcessGroup& group);
  // Before the end: removes the part files held and the per-type files.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  bool formed() const { return formed_; }

  // Takes the set of the passes `passes` and the split's per-type files
  // `type_files`, before any of them is written, for the data set of
  // `reader` over the step range of `param`. On process 0: a name that is
  // one of the run's input files, or a link to one, is refused with a line
  // naming both; the part file of every index is opened without emptying
  // it and locked, and a lock that another run holds is refused with
  // "another run is writing OUT_DIR/PREFIX."; then the final index files of
  // an earlier run are removed. A refused run leaves every file as it was.
  // On every process the removal of the files above is armed. Every
  // process of the group calls it at the same point; false on all of them
  // after the line.
  [[nodiscard]] bool form(const FilterParam& param, const Reader& reader, const std::vector<PassNames>& passes,
                          const std::vector<std::string>& type_files);

  // The locked descriptor of the part name of the index file of the pass
  // under `prefix`, on process 0; -1 on the others.
  int index_part_fd(const std::string& prefix) const;

  // Every pass is done: process 0 gives the index files their final names,
  // one after another, and the set is released. Called by every process of
  // the group; false on all of them after the line (the index files renamed
  // before the failure are removed again).
  [[nodiscard]] bool finish();

 private:
  // A part file locked by this run: its descriptor, and whether this run
  // made it.
  struct HeldPart {
    std::string prefix;
    std::string path;
    std::string final_path;
    int fd;
    bool created;
  };

  bool names_spare_inputs(const FilterParam& param, const Reader& reader, const std::vector<PassNames>& passes,
                          const std::vector<std::string>& type_files) const;
  bool lock_parts(const std::vector<PassNames>& passes);
  // Unlocks the part files; with `remove_made`, those this run made are
  // removed first, so that a refused run leaves the folder as it was.
  void release_parts(bool remove_made);

  std::string param_file_;
  ProcessGroup group_;
  bool formed_ = false;
  std::vector<HeldPart> parts_;
};

}  // namespace morv

#include "readers/vtk/vtk_trial_read.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vtkAlgorithm.h>
#include <vtkObject.h>

#include <cerrno>
#include <cstdio>

namespace {

// The child's read, silent: its messages, and a sanitizer's report of its
// death, would repeat or confuse what the filter's own read reports.
[[noreturn]] void read_in_child(vtkAlgorithm& reader) {
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
  }
  vtkObject::GlobalWarningDisplayOff();
  try {
    reader.Update();
  } catch (...) {  // memory VTK asked for and did not get: the filter's read says so
  }
  _exit(0);
}

}  // namespace

bool vtk_read_survives(vtkAlgorithm& reader) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) read_in_child(reader);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An index file that is complete only when the whole output set is: under
// construction it has its part name, which is removed when the run stops
// before the end, on a failure, an exit() or SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <string>

class IndexFileGuard {
 public:
  explicit IndexFileGuard(std::string part_path);
  ~IndexFileGuard();
  IndexFileGuard(const IndexFileGuard&) = delete;
  IndexFileGuard& operator=(const IndexFileGuard&) = delete;

  // The file has been completed and renamed: nothing to remove.
  void release();

 private:
  std::string part_path_;
  bool released_ = false;
};

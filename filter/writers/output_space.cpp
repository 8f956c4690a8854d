#include "writers/output_space.h"

#include <sys/statvfs.h>

#include "io/filter_message.h"
#include "writers/log_texts.h"

namespace morv {

bool output_fits(const std::string& dir, const OutputPlan& plan) {
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0 || fs.f_frsize == 0) return true;
  const unsigned long long block = fs.f_frsize;
  // Every file may end in a block of its own.
  const unsigned long long blocks =
      (static_cast<unsigned long long>(plan.bytes) + block - 1) / block +
      static_cast<unsigned long long>(plan.files);
  // Some file systems keep no count of inodes and report none.
  const bool inodes_fit = fs.f_files == 0 || static_cast<unsigned long long>(plan.files) <= fs.f_favail;
  if (inodes_fit && blocks <= fs.f_bavail) return true;
  // The bytes compared are those of whole blocks on both sides.
  const unsigned long long most = ~0ull;
  filter_message(kErrorLog, kOutputSpaceError, static_cast<long long>(plan.files),
                 blocks > most / block ? most : blocks * block, block, static_cast<long long>(plan.bytes), dir.c_str(),
                 static_cast<unsigned long long>(fs.f_files == 0 ? plan.files : fs.f_favail),
                 static_cast<unsigned long long>(fs.f_bavail) * block);
  return false;
}

}  // namespace morv

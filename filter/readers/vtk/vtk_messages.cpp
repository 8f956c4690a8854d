#include "readers/vtk/vtk_messages.h"

#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>

#include <algorithm>
#include <string>

#include "io/filter_message.h"
#include "readers/vtk/log_texts.h"

namespace morv {

namespace {

int64_t error_count = 0;

// A log record holds 255 characters, the line end included.
const size_t kMaxVtkText = 200;

// VTK's texts read "ERROR: In <source file>, line <n>\n<class> (<address>):
// <message>\n\n", the message at times followed by more lines: the log
// keeps the message's first line, cut to fit one log record.
void log_vtk_text(int kind, const char* text) {
  std::string line = text == nullptr ? "" : text;
  const size_t header_end = line.find('\n');
  if (header_end != std::string::npos && line.find(": In ") < header_end) line.erase(0, header_end + 1);
  line = line.substr(0, std::min(line.find_first_of("\r\n"), kMaxVtkText));
  line.erase(line.find_last_not_of(' ') + 1);
  filter_message(kind, kVtkMessage, line.c_str());
}

class LogWindow : public vtkOutputWindow {
 public:
  static LogWindow* New();
  vtkTypeMacro(LogWindow, vtkOutputWindow);

  void DisplayText(const char* text) override { log_vtk_text(kRunLog, text); }
  void DisplayErrorText(const char* text) override {
    ++error_count;
    log_vtk_text(kErrorLog, text);
  }
  void DisplayWarningText(const char* text) override { log_vtk_text(kRunLog, text); }
  // The legacy readers report a file that ends early or holds malformed
  // numbers this way, then go on with what they have.
  void DisplayGenericWarningText(const char* text) override { DisplayErrorText(text); }
  void DisplayDebugText(const char*) override {}

 protected:
  LogWindow() = default;
};

vtkStandardNewMacro(LogWindow);

}  // namespace

void route_vtk_messages() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  // VTK's logger would write every message to standard error as well.
  vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
  vtkNew<LogWindow> window;
  vtkOutputWindow::SetInstance(window);
}

int64_t vtk_error_count() { return error_count; }

// GCC says __SANITIZE_ADDRESS__, clang __has_feature(address_sanitizer).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MORV_ADDRESS_SANITIZER)
// VTK 9.1's legacy readers leak what they have made so far (cell arrays,
// data arrays, field data, lookup tables) when a file is malformed. VTK is
// built without frame pointers, so those stacks end inside VTK's own
// libraries; the conversion holds every VTK object it makes in a smart
// pointer.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vtkUnstructuredGridReader::ReadMeshSimple\nleak:libvtkCommonCore\n"
         "leak:libvtkCommonDataModel\nleak:libvtkIOLegacy\n";
}
#endif

}  // namespace morv

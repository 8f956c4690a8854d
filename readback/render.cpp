#include "readback/render.h"

#include <X11/Xlib.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkDataArray.h>
#include <vtkCompositeDataGeometryFilter.h>
#include <vtkLookupTable.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkWindowToImageFilter.h>
#include <vtkXOpenGLRenderWindow.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "readback/vtk_blocks.h"
#include "io/filter_message.h"
#include "io/text_format.h"

namespace morv {

namespace {

const int kWidth = 800;
const int kHeight = 600;

// Colours by sub-volume number: neighbouring numbers get distant hues, so
// that adjacent sub-volumes stand apart.
void number_colours(vtkLookupTable* table, int32_t nvolumes) {
  // Entry s is the colour of sub-volume s + 1, because the range starts at 1. With 8 sub-volumes,
  // number 1 falls on entry 0, and number 8, the end of the range, on entry 7.
  table->SetNumberOfTableValues(nvolumes);
  table->SetTableRange(1, nvolumes);
  for (int32_t s = 0; s < nvolumes; ++s) {
    // Entries 0 to 3 get the hues 0, 0.382, 0.764 and 0.146; fmod drops the whole turns.
    const double hue = std::fmod(s * 0.381966, 1.0);  // steps of the golden angle
    double rgb[3];
    vtkMath::HSVToRGB(hue, 0.65, 0.95, rgb, rgb + 1, rgb + 2);
    table->SetTableValue(s, rgb[0], rgb[1], rgb[2]);
  }
  // VTK does not recompute a table whose entries were set after its last build, so the colours
  // above stay.
  table->Build();
}

// The range of a value at a step: the index's range of that kind when the
// files hold every kind, else the range of the data.
void value_range(const OutputSet& set, const RenderRequest& request, vtkPolyData* surface, double range[2]) {
  const int64_t nkinds = set.index.nkinds;
  // The variable counts kinds only when the files hold all of them; otherwise it counts the values
  // in the file and can not index the ranges.
  if (request.layout.per_node == nkinds && !set.index.ranges.empty()) {
    // Ranges are pairs of minimum and maximum, kind after kind within a step. With 3 kinds and
    // start step 10, variable 1 at step 12 is pair 2 * 3 + 1 = 7, at entries 14 and 15.
    const size_t at = 2 * static_cast<size_t>((request.step - set.index.start_step) * nkinds + request.variable);
    range[0] = set.index.ranges[at];
    range[1] = set.index.ranges[at + 1];
    // A reversed range, or one with a NaN, fails this comparison and the data decides instead.
    if (range[0] <= range[1]) return;
  }
  // These limits stand when the surface has no array of that name.
  range[0] = 0;
  range[1] = 1;
  // An empty surface has no arrays.
  if (vtkDataArray* values = surface->GetPointData()->GetArray(value_array_name(set, request.layout, request.variable).c_str()))
    values->GetRange(range);
}

// A missing display is an error line instead of VTK's abort: the display
// is opened here. It stays open to the end of the process: closing it
// unloads the GL driver, whose allocations LeakSanitizer would then count
// as lost.
bool open_display(vtkRenderWindow* window) {
  vtkXOpenGLRenderWindow* x_window = vtkXOpenGLRenderWindow::SafeDownCast(window);
  if (x_window == nullptr) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    filter_message(kErrorLog,
                   "no display to render on (DISPLAY %s%s%s): this VTK renders offscreen through an X "
                   "server. Run it under xvfb-run -a (Debian package xvfb).\n",
                   name == nullptr ? "is not set" : "is \"", name == nullptr ? "" : name,
                   name == nullptr ? "" : "\" and can not be opened");
    return false;
  }
  x_window->SetDisplayId(display);
  return true;
}

// The array the surfaces are coloured by: the sub-volume number or the
// requested value.
std::string colour_array(const OutputSet& set, const RenderRequest& request) {
  return request.variable < 0 ? kSubVolumeArray : value_array_name(set, request.layout, request.variable);
}

// The mesh surface of every sub-volume, coloured through `colours` by the
// sub-volume numbers of its cells or by the requested value at its nodes.
vtkSmartPointer<vtkActor> coloured_surfaces(const OutputSet& set, const RenderRequest& request,
                                            vtkCompositeDataGeometryFilter* surface, vtkLookupTable* colours) {
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(surface->GetOutputPort());
  mapper->SetLookupTable(colours);
  mapper->SetScalarVisibility(1);
  mapper->SetColorModeToMapScalars();
  const std::string array = colour_array(set, request);
  if (request.variable < 0) {
    number_colours(colours, set.index.nvolumes);
    mapper->SetScalarModeToUseCellFieldData();
    mapper->SelectColorArray(array.c_str());
    mapper->SetScalarRange(1, set.index.nvolumes);
  } else {
    double range[2];
    value_range(set, request, surface->GetOutput(), range);
    colours->SetHueRange(0.667, 0.0);
    colours->Build();
    mapper->SetScalarModeToUsePointFieldData();
    mapper->SelectColorArray(array.c_str());
    mapper->SetScalarRange(range);
  }
  vtkNew<vtkActor> mesh;
  mesh->SetMapper(mapper);
  return mesh;
}

vtkSmartPointer<vtkActor> box_outlines(const OutputSet& set) {
  vtkNew<vtkPolyDataMapper> box_mapper;
  box_mapper->SetInputData(leaf_box_outlines(set.index));
  box_mapper->SetScalarVisibility(0);
  vtkNew<vtkActor> boxes;
  boxes->SetMapper(box_mapper);
  boxes->GetProperty()->SetColor(0.85, 0.85, 0.85);
  return boxes;
}

vtkSmartPointer<vtkScalarBarActor> colour_bar(vtkLookupTable* colours, const std::string& title) {
  vtkNew<vtkScalarBarActor> bar;
  bar->SetLookupTable(colours);
  bar->SetTitle(title.c_str());
  bar->SetNumberOfLabels(5);
  bar->SetMaximumWidthInPixels(90);
  bar->UnconstrainedFontSizeOn();
  bar->GetTitleTextProperty()->SetFontSize(16);
  bar->GetLabelTextProperty()->SetFontSize(14);
  bar->GetLabelTextProperty()->SetItalic(0);
  bar->GetTitleTextProperty()->SetItalic(0);
  return bar;
}

// "PREFIX  step N" in the upper left corner.
vtkSmartPointer<vtkTextActor> picture_title(const OutputSet& set, int32_t step) {
  vtkNew<vtkTextActor> title;
  title->SetInput(text_format("%s  step %d", set.names.prefix.c_str(), step).c_str());
  title->GetTextProperty()->SetFontSize(20);
  title->SetDisplayPosition(12, kHeight - 34);
  return title;
}

// Looks at the whole mesh from above and to the side.
void frame_view(vtkRenderer* renderer) {
  renderer->SetBackground(0.12, 0.13, 0.16);
  renderer->ResetCamera();
  renderer->GetActiveCamera()->Azimuth(30);
  renderer->GetActiveCamera()->Elevation(25);
  renderer->ResetCamera();
}

// Renders the window and writes what it shows; false after an error line.
bool write_picture(vtkRenderWindow* window, vtkRenderer* renderer, const std::string& path) {
  window->SetSize(kWidth, kHeight);
  window->AddRenderer(renderer);
  window->Render();
  vtkNew<vtkWindowToImageFilter> image;
  image->SetInput(window);
  vtkNew<vtkPNGWriter> writer;
  writer->SetFileName(path.c_str());
  writer->SetInputConnection(image->GetOutputPort());
  writer->Write();
  if (writer->GetErrorCode() == 0) return true;
  filter_message(kErrorLog, "can not write %s.\n", path.c_str());
  return false;
}

}  // namespace

bool render_png(const OutputSet& set, const RenderRequest& request) {
  vtkNew<vtkRenderWindow> window;
  window->SetOffScreenRendering(1);
  if (!open_display(window)) return false;

  vtkNew<vtkMultiBlockDataSet> subvolumes;
  if (!read_subvolume_blocks(set, request.step, request.layout, subvolumes)) return false;
  vtkNew<vtkCompositeDataGeometryFilter> surface;
  surface->SetInputData(subvolumes);
  surface->Update();

  vtkNew<vtkLookupTable> colours;
  vtkNew<vtkRenderer> renderer;
  renderer->AddActor(coloured_surfaces(set, request, surface, colours));
  renderer->AddActor(box_outlines(set));
  renderer->AddActor2D(colour_bar(colours, colour_array(set, request)));
  renderer->AddActor2D(picture_title(set, request.step));
  frame_view(renderer);
  return write_picture(window, renderer, request.path);
}

}  // namespace morv

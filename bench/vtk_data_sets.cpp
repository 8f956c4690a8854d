// The VTK side of the conversion benchmark (bench/conversion.sh):
//   vtk_data_sets write FILE CELLS
//     writes the benchmark's hexahedra (vtk_hexahedra.h), CELLS per axis.
//   vtk_data_sets read FILE
//     VTK alone reading FILE with every attribute array, as the conversion
//     asks VTK to read it; prints the cell and point counts.
#include <vtkDataSet.h>
#include <vtkDataSetReader.h>
#include <vtkSmartPointer.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vtk_every_attribute.h"
#include "vtk_hexahedra.h"

namespace {

int read(const char* path) {
  auto reader = vtkSmartPointer<vtkDataSetReader>::New();
  reader->SetFileName(path);
  read_every_attribute(reader);
  reader->Update();
  vtkDataSet* data = reader->GetOutput();
  if (data == nullptr || data->GetNumberOfCells() == 0) return 1;
  std::printf("%lld cells, %lld points\n", static_cast<long long>(data->GetNumberOfCells()),
              static_cast<long long>(data->GetNumberOfPoints()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "write" && argc == 4) return write_hexahedra(argv[2], std::atoi(argv[3])) ? 0 : 1;
  if (what == "read" && argc == 3) return read(argv[2]);
  std::fprintf(stderr, "usage: %s write FILE CELLS\n       %s read FILE\n", argv[0], argv[0]);
  return 2;
}

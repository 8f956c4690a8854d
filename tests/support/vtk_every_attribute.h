// VTK's legacy readers keep only the first array of each attribute kind
// unless asked for all: the tests and benchmarks read every array, as the
// conversion does.
#pragma once

#include <vtkDataArray.h>
#include <vtkDataReader.h>
#include <vtkDataSet.h>
#include <vtkDataSetAttributes.h>
#include <vtkDataSetReader.h>
#include <vtkSmartPointer.h>

#include <string>
#include <vector>

inline void read_every_attribute(vtkDataReader* reader) {
  reader->ReadAllScalarsOn();
  reader->ReadAllVectorsOn();
  reader->ReadAllNormalsOn();
  reader->ReadAllTensorsOn();
  reader->ReadAllColorScalarsOn();
  reader->ReadAllTCoordsOn();
  reader->ReadAllFieldsOn();
}

// A data set as VTK reads it with every attribute.
inline vtkSmartPointer<vtkDataSet> read_with_vtk(const std::string& path) {
  auto reader = vtkSmartPointer<vtkDataSetReader>::New();
  reader->SetFileName(path.c_str());
  read_every_attribute(reader);
  reader->Update();
  return reader->GetOutput();
}

// The numeric arrays of `attributes` with `tuples` tuples, in order: those
// the conversion turns into value kinds.
inline std::vector<vtkDataArray*> numeric_arrays(vtkDataSetAttributes* attributes, vtkIdType tuples) {
  std::vector<vtkDataArray*> arrays;
  for (int i = 0; i < attributes->GetNumberOfArrays(); ++i) {
    vtkDataArray* array = attributes->GetArray(i);
    if (array != nullptr && array->GetNumberOfTuples() == tuples) arrays.push_back(array);
  }
  return arrays;
}

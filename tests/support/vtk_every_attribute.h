// VTK's legacy readers keep only the first array of each attribute kind
// unless asked for all: the tests and benchmarks read every array, as the
// conversion does.
#pragma once

#include <vtkDataReader.h>

inline void read_every_attribute(vtkDataReader* reader) {
  reader->ReadAllScalarsOn();
  reader->ReadAllVectorsOn();
  reader->ReadAllNormalsOn();
  reader->ReadAllTensorsOn();
  reader->ReadAllColorScalarsOn();
  reader->ReadAllTCoordsOn();
  reader->ReadAllFieldsOn();
}

/*
 * Builds a two-block VTK tree, the sub-volume grids of one step and the outlines of their boxes,
 * and writes it once all the grids have been read.
 */
#include "readback/export_vtm.h"

#include <vtkCompositeDataSet.h>
#include <vtkInformation.h>
#include <vtkNew.h>
#include <vtkXMLMultiBlockDataWriter.h>

#include "readback/vtk_blocks.h"
#include "io/filter_message.h"

namespace morv {

bool export_vtm(const OutputSet& set, int32_t step, const ValueLayout& layout, const std::string& path) {
  vtkNew<vtkMultiBlockDataSet> subvolumes;
  if (!read_subvolume_blocks(set, step, layout, subvolumes)) return false;
  vtkNew<vtkMultiBlockDataSet> root;
  root->SetBlock(0, subvolumes);
  // The suffix u selects the overload by block number: a plain 0 would also convert to the null
  // pointer of the iterator overload.
  root->GetMetaData(0u)->Set(vtkCompositeDataSet::NAME(), "sub-volumes");
  root->SetBlock(1, leaf_box_outlines(set.index));
  root->GetMetaData(1u)->Set(vtkCompositeDataSet::NAME(), "leaf boxes");

  vtkNew<vtkXMLMultiBlockDataWriter> writer;
  writer->SetFileName(path.c_str());
  writer->SetInputData(root);
  if (writer->Write() != 1 || writer->GetErrorCode() != 0) {
    filter_message(kErrorLog, "can not write %s.\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace morv

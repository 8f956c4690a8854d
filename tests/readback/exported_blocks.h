// A .vtm file of morv_inspect export, read back by VTK's own XML reader.
#pragma once

#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkXMLMultiBlockDataReader.h>

#include <string>

struct ExportedBlocks {
  vtkNew<vtkXMLMultiBlockDataReader> reader;  // owns the blocks
  vtkMultiBlockDataSet* subvolumes = nullptr;
  vtkPolyData* boxes = nullptr;
};

// The two blocks of `path`; null where the file does not have them.
inline void read_exported(const std::string& path, ExportedBlocks& blocks) {
  blocks.reader->SetFileName(path.c_str());
  blocks.reader->Update();
  auto* root = vtkMultiBlockDataSet::SafeDownCast(blocks.reader->GetOutput());
  if (root == nullptr || root->GetNumberOfBlocks() != 2) return;
  blocks.subvolumes = vtkMultiBlockDataSet::SafeDownCast(root->GetBlock(0));
  blocks.boxes = vtkPolyData::SafeDownCast(root->GetBlock(1));
}

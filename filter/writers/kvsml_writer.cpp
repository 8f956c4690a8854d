/*
 * Builds the XML descriptor of a sub-volume at a step and writes it to a file of its own. Files
 * are written during the last block, when the counts of the earlier blocks in `totals` can be
 * added to those of the current one. The counts must stay until the descriptors of the last step
 * are written; end_kvsml_xmls then empties them.
 */
#include "writers/kvsml_writer.h"

#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/text_format.h"
#include "writers/log_texts.h"

namespace morv {

const char* kvsml_cell_type(int element_type) {
  // A type without a case, such as kPoint, gives "unknown", so a descriptor is still produced for
  // it.
  switch (element_type) {
    case kTriangle: return "triangle";
    case kQuadrilateral: return "quadratic";
    case kTetrahedron: return "tetrahedra";
    case kPyramid: return "pyramid";
    case kPrism: return "prism";
    case kHexahedron: return "hexahedra";
    case kTriangle2: return "triangle2";
    case kQuadrilateral2: return "quadratic2";
    case kTetrahedron2: return "quadratic tetrahedra";
    case kHexahedron2: return "quadratic hexahedra";
    default: return "unknown";
  }
}

std::string kvsml_descriptor(const OutputNames& names, int element_type, int32_t step, int32_t number,
                             int32_t nvolumes, int64_t ncells, int64_t nnodes, int64_t veclen) {
  std::string xml;
  xml += "<?xml version=\"1.0\" ?>\n";
  xml += "<KVSML>\n";
  xml += "    <Object type=\"UnstructuredVolumeObject\">\n";
  xml += text_format("        <UnstructuredVolumeObject cell_type=\"%s\">\n", kvsml_cell_type(element_type));
  xml += text_format("            <Node nnodes=\"%lld\">\n", static_cast<long long>(nnodes));
  xml += text_format("                <Value veclen=\"%lld\">\n", static_cast<long long>(veclen));
  // The value file's name depends on the step; the coordinate and connectivity names below do not,
  // so the descriptors of all steps share one geometry.
  xml += text_format(
      "                    <DataArray type=\"float\" file=\"%s\" format=\"binary\" />\n",
      names.value_name(step, number, nvolumes).c_str());
  xml += "                </Value>\n";
  xml += "                <Coord>\n";
  xml += text_format(
      "                    <DataArray type=\"float\" file=\"%s\" format=\"binary\" />\n",
      names.coord_name(number, nvolumes).c_str());
  xml += "                </Coord>\n";
  xml += "            </Node>\n";
  xml += text_format("            <Cell ncells=\"%lld\">\n", static_cast<long long>(ncells));
  xml += "                <Connection>\n";
  xml += text_format(
      "                    <DataArray type=\"uint\"  file=\"%s\" format=\"binary\" />\n",
      names.connect_name(number, nvolumes).c_str());
  xml += "                </Connection>\n";
  xml += "            </Cell>\n";
  xml += "        </UnstructuredVolumeObject>\n";
  xml += "    </Object>\n";
  xml += "</KVSML>\n";
  return xml;
}

bool write_kvsml_xmls(const PassOutput& out, const BlockTotals& totals, int32_t step, int32_t number,
                      int32_t nvolumes, int64_t ncells, int64_t nnodes) {
  if (!totals.last_block()) return true;
  const OutputNames& names = out.names;
  // The number of values per node that the value file holds.
  const int64_t veclen = out.variables.component_kinds(out.component).count;
  // `number` counts from 1 and the stored counts from 0, hence number - 1.
  const std::string xml = kvsml_descriptor(names, out.mesh.m_element_type, step, number, nvolumes,
                                           totals.all_elems(number - 1, ncells), totals.all_nodes(number - 1, nnodes),
                                           veclen);
  BinaryWriter file;
  // The close is part of the result, so an error that shows up only then still makes the call
  // fail.
  return file.open(names.path(names.kvsml_name(step, number, nvolumes))) && file.write(xml.data(), xml.size()) &&
         file.close();
}

void end_kvsml_xmls(const PassOutput& out, BlockTotals& totals, int32_t step) {
  // Any other step or block leaves the counts alone, because later descriptors still read them.
  // The end step therefore has to be the last one written.
  if (!totals.last_block() || step != out.end_step) return;
  totals.mesh.nodes = {};
  totals.mesh.elems = {};
  if (totals.shared) filter_message(kRunLog, kDescriptorsFreedReport);
}

}  // namespace morv

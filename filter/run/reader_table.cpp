/*
 * Chooses a reader by walking a table of test and factory pairs and calling the factory of the
 * first match. Row order matters for input format 0: a structured grid wins over a non-empty
 * ucd_inp, and the UCD binary row takes whatever is left, so it must stay last of the three.
 */
#include "run/reader_table.h"

#include "readers/avs_field/avs_field.h"
#include "readers/plot3d/plot3d_reader.h"
#include "readers/stl/stl_reader.h"
#include "readers/ucd_ascii/ucd_ascii.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "readers/vtk/vtk_reader.h"

namespace {

struct ReaderRow {
  bool (*takes)(const FilterParam& param);
  std::unique_ptr<Reader> (*make)(const FilterParam& param);
};

// Tried in this order; the first row that takes the parameters decides.
const ReaderRow kReaders[] = {
    {[](const FilterParam& p) { return p.input_format == 2; }, make_stl_ascii_reader},
    {[](const FilterParam& p) { return p.input_format == 3; }, make_stl_binary_reader},
    {[](const FilterParam& p) { return p.input_format == 4; }, make_plot3d_reader},
    {[](const FilterParam& p) { return p.input_format == 5; }, make_vtk_reader},
    {[](const FilterParam& p) { return p.input_format == 0 && p.struct_grid != 0; },
     make_avs_field_reader},
    {[](const FilterParam& p) { return p.input_format == 0 && !p.ucd_inp.empty(); },
     make_ucd_ascii_reader},
    {[](const FilterParam& p) { return p.input_format == 0; }, make_ucd_binary_reader},
};

}  // namespace

std::unique_ptr<Reader> make_reader(const FilterParam& param) {
  for (const ReaderRow& row : kReaders) {
    if (row.takes(param)) return row.make(param);
  }
  // Reached for a format without a row, such as 1 or 6; the caller must check for null.
  return nullptr;
}

#include "run/parameter_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/filter_message.h"
#include "io/text_format.h"

namespace {

// The atoi rule: leading white space skipped, digits up to the first other
// character, 0 when there are none. (atoi itself has no defined result for
// numbers out of range; this is what glibc's atoi returns for them.)
int atoi_rule(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

bool contains(const char* line, const char* key) { return std::strstr(line, key) != nullptr; }

// The text after the first "=" up to the line end, without blanks.
std::string blank_free_value(const char* after_equals) {
  std::string value;
  for (const char* p = after_equals; *p != '\0' && *p != '\r' && *p != '\n'; ++p) {
    if (*p != ' ') value += *p;
  }
  return value;
}

struct Named {
  bool field_file = false;
  bool geom_file = false;
};

// Applies one setting line. The key is found by substring search over the
// whole line, value included, in a fixed order; the first match decides.
void apply_setting(const char* line, FilterParam& p, Named& named) {
  const char* equals = std::strchr(line, '=');
  if (equals == nullptr) return;
  const char* raw = equals + 1;
  std::string value = blank_free_value(raw);

  if (contains(line, "stl_ascii_file")) {
    p.geom_file = value;
    p.input_format = 2;
  } else if (contains(line, "stl_bin_file")) {
    p.geom_file = value;
    p.input_format = 3;
  } else if (contains(line, "plot3d_config_file")) {
    p.plot3d_config_file = value;
    p.input_format = 4;
  } else if (contains(line, "vtk_file")) {
    p.field_file = value;
    p.input_format = 5;
  } else if (contains(line, "vtk_in_prefix")) {
    p.in_prefix = value;
    p.input_format = 5;
  } else if (contains(line, "vtk_in_suffix")) {
    p.in_suffix = value;
    p.input_format = 5;
  } else if (contains(line, "in_prefix")) {
    p.in_prefix = value;
  } else if (contains(line, "in_suffix")) {
    p.in_suffix = value;
  } else if (contains(line, "out_prefix")) {
    if (!value.empty() && value.back() == '.') value.pop_back();
    p.out_prefix = value;
  } else if (contains(line, "out_suffix")) {
    if (!value.empty() && value.front() == '.') value.erase(0, 1);
    p.out_suffix = value;
  } else if (contains(line, "format")) {
    p.format = value;
  } else if (contains(line, "in_dir")) {
    if (!value.empty()) p.in_dir = value;
  } else if (contains(line, "out_dir")) {
    if (!value.empty()) p.out_dir = value;
  } else if (contains(line, "field_file")) {
    p.field_file = value;
    named.field_file = true;
  } else if (contains(line, "geom_file")) {
    p.geom_file = value;
    named.geom_file = true;
  } else if (contains(line, "ucd_inp")) {
    p.ucd_inp = value;
  } else if (contains(line, "start_step")) {
    p.start_step = atoi_rule(raw);
  } else if (contains(line, "end_step")) {
    p.end_step = atoi_rule(raw);
  } else if (contains(line, "n_layer") || contains(line, "layer_number")) {
    p.n_layer = atoi_rule(raw);
    p.n_layer_set = 1;
  } else if (contains(line, "element_average") || contains(line, "ave_element")) {
    p.elem_ave = atoi_rule(raw);
  } else if (contains(line, "file_number") || contains(line, "output_number")) {
    p.out_num = atoi_rule(raw);
  } else if (contains(line, "file_type") || contains(line, "output_type")) {
    p.file_type = static_cast<int8_t>(atoi_rule(raw));
  } else if (contains(line, "component")) {
    p.component = atoi_rule(raw);
  } else if (contains(line, "nodesearch")) {
    p.nodesearch = static_cast<int8_t>(atoi_rule(raw));
  } else if (contains(line, "headfoot")) {
    p.headfoot = static_cast<int8_t>(atoi_rule(raw));
  } else if (contains(line, "avsucd")) {
    p.avsucd = static_cast<int8_t>(atoi_rule(raw));
  } else if (contains(line, "mpi_volume_div")) {
    filter_message(kRunLog, "paramter (mpi_volume_div) is ignored.\n");
  } else if (contains(line, "mpi_step_div")) {
    filter_message(kRunLog, "paramter (mpi_step_div) is ignored.\n");
  } else if (contains(line, "mpi_div")) {
    filter_message(kRunLog, "paramter (mpi_div) is ignored.\n");
  } else if (contains(line, "multi_element_type")) {
    p.mult_element_type = static_cast<int8_t>(atoi_rule(raw));
  } else if (contains(line, "temp_delete")) {
    p.temp_delete = static_cast<int8_t>(atoi_rule(raw));
  } else if (contains(line, "blocksize")) {
    p.blocksize = atoi_rule(raw);
  }
}

void report(const FilterParam& p) {
  filter_message(kRunLog, "NEW:param->input_format     : %i\n", p.input_format);
  filter_message(kRunLog, "param->in_dir     : %s\n", p.in_dir.c_str());
  filter_message(kRunLog, "param->in_prefix  : %s\n", p.in_prefix.c_str());
  filter_message(kRunLog, "param->in_suffix  : %s\n", p.in_suffix.c_str());
  filter_message(kRunLog, "param->out_dir    : %s\n", p.out_dir.c_str());
  filter_message(kRunLog, "param->out_prefix : %s\n", p.out_prefix.c_str());
  filter_message(kRunLog, "param->out_suffix : %s\n", p.out_suffix.c_str());
  filter_message(kRunLog, "param->tmp_dir    : %s\n", p.tmp_dir.c_str());
  filter_message(kRunLog, "param->format     : %s\n", p.format.c_str());
  filter_message(kRunLog, "param->start_step : %lld\n", static_cast<long long>(p.start_step));
  filter_message(kRunLog, "param->end_step   : %lld\n", static_cast<long long>(p.end_step));
  filter_message(kRunLog, "param->n_layer    : %lld\n", static_cast<long long>(p.n_layer));
  filter_message(kRunLog, "param->elem_ave   : %lld\n", static_cast<long long>(p.elem_ave));
  filter_message(kRunLog, "param->file_type  : %d\n", p.file_type);
  filter_message(kRunLog, "param->out_num    : %lld\n", static_cast<long long>(p.out_num));
  filter_message(kRunLog, "param->field_file : %s\n", p.field_file.c_str());
  filter_message(kRunLog, "param->ucd_inp    : %s\n", p.ucd_inp.c_str());
  filter_message(kRunLog, "param->geom_file  : %s\n", p.geom_file.c_str());
  filter_message(kRunLog, "param->avsucd     : %d\n", p.avsucd);
  filter_message(kRunLog, "param->mpi_div          : %d\n", p.mpi_div);
  filter_message(kRunLog, "param->mpi_volume_div   : %d\n", p.mpi_volume_div);
  filter_message(kRunLog, "param->mpi_step_div     : %d\n", p.mpi_step_div);
  filter_message(kRunLog, "param->mult_element_type: %d\n", p.mult_element_type);
  filter_message(kRunLog, "param->temp_delete      : %d\n", p.temp_delete);
  filter_message(kRunLog, "param->blocksize        : %lld\n", static_cast<long long>(p.blocksize));
}

}  // namespace

int read_filter_param(const char* path, FilterParam& param) {
  param = FilterParam();
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::printf("can not open %s .\n", path);
    return 255;
  }
  Named named;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (line[0] == '\n' || line[0] == '#') continue;
    apply_setting(line, param, named);
  }
  std::fclose(file);

  param.tmp_dir = param.out_dir;
  report(param);
  if (param.n_layer > 8) {
    param.n_layer = 8;
    filter_message(kRunLog, "The value of specified n_layer exceeded the limit value.\n");
  }
  param.struct_grid = (named.field_file || named.geom_file) ? 1 : 0;
  filter_message(kRunLog, "param->struct_grid      : %d\n", param.struct_grid);

  param.nstep = param.end_step - param.start_step + 1;
  if (param.end_step < param.start_step) {
    filter_message(kErrorLog, "The laege and small relation is wrong.\n");
    return 255;
  }
  // The format is applied to step numbers in file names: it must not be able
  // to read arguments that are not there.
  if (!is_step_format(param.format)) {
    filter_message(kErrorLog,
                   "format = %s is not a step number format: it needs exactly one integer "
                   "conversion such as %%05d.\n",
                   param.format.c_str());
    return 255;
  }
  return 0;
}

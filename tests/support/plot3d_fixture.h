// PLOT3D data sets written by code: grid, solution (Q) and function files
// in every encoding (text or binary, either byte order, float32 or float64,
// with or without byte counts and block count, iblanks), and configuration
// file sections. Written from the format alone, without the reader's code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Plot3dEncoding {
  bool text = false;
  bool big_endian = false;
  bool doubles = true;
  bool byte_counts = true;
  bool block_count = true;
  bool iblanks = false;  // grid files only
};

struct Plot3dFixtureBlock {
  int32_t i = 1;
  int32_t j = 1;
  int32_t k = 1;
  std::vector<double> x, y, z;
  std::vector<int32_t> iblank;                 // written when the encoding has iblanks
  std::array<double, 4> header = {0.5, 1.5, 1000.0, 2.25};  // mach, alpha, reyn, time
  std::vector<std::vector<double>> q;          // five arrays
  std::vector<std::vector<double>> f;          // the function variables
};

// Blocks of the given dimensions. Point p of block b: x = p % i + 0.25 b,
// y = (p / i) % j * 0.5 - b, z = p / (i j) * 2 + 0.125; iblank 1 - p % 2;
// q_v = plot3d_q_value(step, b, v, p); f_v = plot3d_f_value(step, b, v, p)
// for `nfunction` variables.
std::vector<Plot3dFixtureBlock> plot3d_blocks(const std::vector<std::array<int32_t, 3>>& dims, int nfunction,
                                              int step);
// Exactly representable in float32, so every precision reads the same.
double plot3d_q_value(int step, int block, int v, int64_t p);
double plot3d_f_value(int step, int block, int v, int64_t p);

std::string plot3d_grid_bytes(const std::vector<Plot3dFixtureBlock>& blocks, const Plot3dEncoding& encoding);
std::string plot3d_solution_bytes(const std::vector<Plot3dFixtureBlock>& blocks, const Plot3dEncoding& encoding);
std::string plot3d_function_bytes(const std::vector<Plot3dFixtureBlock>& blocks, const Plot3dEncoding& encoding);

// The configuration lines of one section ("coordinate", "solution" or
// "function") for files <prefix>.<suffix> in the encoding.
std::string plot3d_config_lines(const std::string& section, const std::string& prefix, const std::string& suffix,
                                const Plot3dEncoding& encoding);

// A data set of the fixture blocks in `dir`: grid.xyz, and per step
// q<number>.q and f<number>.f, the step number as "%06lld" (none when
// start_step + end_step is 0), with its configuration file `config_name`.
struct Plot3dFiles {
  std::vector<std::array<int32_t, 3>> dims = {{3, 2, 2}, {2, 3, 4}};
  Plot3dEncoding grid;
  Plot3dEncoding solution;
  Plot3dEncoding function;
  bool with_solution = true;
  bool with_function = true;
  int nfunction = 2;
  std::string extra_config;  // more configuration lines
};
void write_plot3d_data_set(const std::string& dir, const std::string& config_name, const Plot3dFiles& files,
                           int64_t start_step, int64_t end_step);

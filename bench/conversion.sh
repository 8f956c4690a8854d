#!/usr/bin/env bash
# End-to-end conversion benchmark: converts generated data sets with
# morv_filter and compares each run with the I/O floor measured in the same
# run: reading the input with cat, writing as many bytes as the conversion
# wrote with dd into the same folder. A second floor writes those bytes as
# as many files as the conversion made, since creating a file costs more
# than filling it. The VTK case compares the conversion with VTK alone
# reading the same file, both whole processes, in the same run.
# The split case sets a mesh of three element types, which the element-type
# split and one pass per type convert, beside one type of as many elements.
#   bench/conversion.sh [ucd|field|plot3d|split|vtk|all]   (BENCH_DIR: where the data go, default /tmp)
# Every timed command starts after a sync, with nothing left to write back
# from the commands before.
# On a machine busy with other jobs, OMP_WAIT_POLICY=passive keeps the idle
# threads of the conversion from spinning against them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
build=$root/build
"$root/scripts/build" "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
work=$(mktemp -d "${BENCH_DIR:-/tmp}/morv_bench_XXXXXX")
trap 'rm -rf "$work"' EXIT
runs=3

calc() { awk "BEGIN {print $*}"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Wall seconds (to the millisecond: /usr/bin/time gives hundredths), peak
# resident kilobytes and exit status of one command.
timed() {
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %x" -o "$work/time.txt" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$(calc "$end - $start") $(tail -n 1 "$work/time.txt")"
}

# bench NAME INPUT_DIR BASE_BYTES PARAM_LINES...
bench() {
  local name=$1 input=$2 base=$3
  shift 3
  local out=$work/out
  printf '%s\n' "in_dir=$input" "out_dir=$out" "$@" > "$work/param.txt"
  local times=() peak=0 bytes=0 files=0 floors=() file_floors=()
  for _ in $(seq $runs); do
    rm -rf "$out" && mkdir -p "$out" && sync
    read -r seconds kb status < <(FILTER_LOGFILE=$work/log FILTER_ERRFILE=$work/err timed "$build/morv_filter" "$work/param.txt")
    if [ "$status" != 0 ]; then cat "$work/err.0000"; exit 1; fi
    rm -f "$work/log.0000" "$work/err.0000"
    times+=("$seconds")
    [ "$kb" -gt "$peak" ] && peak=$kb
    bytes=$(du -sb "$out" | cut -f1)
    files=$(find "$out" -type f | wc -l)
    rm -rf "$out" && mkdir -p "$out" && sync
    local start end
    start=$(date +%s.%N)
    cat "$input"/* > /dev/null
    dd if=/dev/zero of="$out/floor.bin" bs=1M count=$(( (bytes + 1048575) / 1048576 )) status=none
    end=$(date +%s.%N)
    floors+=("$(calc "$end - $start")")
    rm -rf "$out" && mkdir -p "$out" && sync
    start=$(date +%s.%N)
    cat "$input"/* > /dev/null
    "$build/bench/make_data_sets" files "$out" "$bytes" "$files"
    end=$(date +%s.%N)
    file_floors+=("$(calc "$end - $start")")
  done
  local t f ff
  t=$(printf '%s\n' "${times[@]}" | median)
  f=$(printf '%s\n' "${floors[@]}" | median)
  ff=$(printf '%s\n' "${file_floors[@]}" | median)
  last_time=$t
  printf '%-34s %8.3f s %8.3f s %6.2fx %7d %8.3f s %6.2fx %8.1f MB %8.1f MB %6.2fx\n' "$name" "$t" "$f" \
    "$(calc "$t / $f")" "$files" "$ff" "$(calc "$t / $ff")" "$(calc "$peak / 1024")" \
    "$(calc "$base / 1048576")" "$(calc "$peak * 1024 / $base")"
}

header() {
  printf '%-34s %10s %10s %7s %7s %10s %7s %11s %11s %7s\n' case conversion floor ratio files \
    "files floor" ratio "peak mem" "base mem" ratio
}

if [ "$what" = ucd ] || [ "$what" = all ]; then
  # 1,000,000 tetrahedra, 3 node variables, 2 steps.
  nx=100 ny=100 nz=20
  mkdir -p "$work/ucd"
  "$build/bench/make_data_sets" ucd "$work/ucd" $nx $ny $nz 2 3
  nodes=$(( (nx + 1) * (ny + 1) * (nz + 1) ))
  conns=$(( 20 * nx * ny * nz ))
  base=$(( 12 * nodes + 4 * conns + 4 * 3 * nodes ))
  echo "AVS UCD binary, $(( 5 * nx * ny * nz )) tetrahedra, $nodes nodes, 3 node variables, 2 steps"
  header
  for layer in 2 4; do
    for type in 0 1 2; do
      bench "file_type $type, n_layer $layer" "$work/ucd" $base in_prefix=data_ in_suffix=.inp \
        out_prefix=run start_step=0 end_step=1 n_layer=$layer file_type=$type
    done
  done
  rm -rf "$work/ucd"
fi

if [ "$what" = field ] || [ "$what" = all ]; then
  n=256
  nodes=$(( n * n * n ))
  cells=$(( (n - 1) * (n - 1) * (n - 1) ))
  base=$(( 12 * nodes + 4 * nodes + 4 * cells ))
  echo "AVS field, $n^3 float grid, one variable, 2 steps"
  header
  for kind in rectilinear irregular; do
    mkdir -p "$work/field"
    "$build/bench/make_data_sets" field "$work/field" $n 2 $kind
    bench "$kind, file_type 2, n_layer 3" "$work/field" $base field_file=grid.fld out_prefix=grid \
      start_step=0 end_step=1 n_layer=3 file_type=2
    rm -rf "$work/field"
  done
fi

if [ "$what" = plot3d ] || [ "$what" = all ]; then
  # 8 blocks of 64^3 points (2,097,152 in all), Q and a 3-variable function
  # file per step, 2 steps; every block is cut into the same 512 sub-volumes.
  blocks=8 n=64
  nodes=$(( blocks * n * n * n ))
  # The grid kept as float64, one block's coordinates and 8 values as float32.
  base=$(( 24 * nodes + (12 + 4 * 8) * nodes / blocks ))
  echo "PLOT3D, $blocks blocks of $n^3 points, big-endian float64 with byte counts, Q + 3 functions, 2 steps"
  header
  mkdir -p "$work/plot3d"
  "$build/bench/make_data_sets" plot3d "$work/plot3d" $blocks $n
  settings=(plot3d_config_file=plot3d.cfg out_prefix=p3d start_step=1 end_step=2 n_layer=3 file_type=0)
  bench "file_type 0, n_layer 3" "$work/plot3d" $base "${settings[@]}"
  # Every kind node after node: the blocks append to the value files
  # directly, without the temporary file per kind of the case above.
  bench "file_type 0, n_layer 3, component 8" "$work/plot3d" $base "${settings[@]}" component=8
  rm -rf "$work/plot3d"
fi

if [ "$what" = split ] || [ "$what" = all ]; then
  # 1,000,000 elements, 3 node variables, 2 steps: 625,000 tetrahedra,
  # 125,000 hexahedra and 250,000 prisms in layers, split by type and
  # converted type by type, beside 1,000,000 elements of one type: the
  # tetrahedra of fewer nodes than the mixed mesh, the prisms of more.
  mkdir -p "$work/tetra" "$work/prisms" "$work/mixed"
  "$build/bench/make_data_sets" ucd "$work/tetra" 100 100 20 2 3
  "$build/bench/make_data_sets" prisms "$work/prisms" 100 100 50 2 3
  "$build/bench/make_data_sets" mixed "$work/mixed" 125 100 30 2 3
  tetra_nodes=$(( 101 * 101 * 21 ))
  prism_nodes=$(( 101 * 101 * 51 ))
  mixed_nodes=$(( 126 * 101 * 31 ))
  tetra_base=$(( 24 * tetra_nodes + 4 * 4000000 ))
  prism_base=$(( 24 * prism_nodes + 4 * 6000000 ))
  mixed_base=$(( 24 * mixed_nodes + 4 * (4 * 625000 + 8 * 125000 + 6 * 250000) ))
  echo "AVS UCD binary, 1,000,000 elements, 3 node variables, 2 steps: tetrahedra ($tetra_nodes nodes)," \
    "prisms ($prism_nodes nodes), or three types ($mixed_nodes nodes) split by type"
  header
  steps=(in_prefix=data_ in_suffix=.inp out_prefix=run start_step=0 end_step=1 n_layer=2)
  for type in 0 1 2; do
    bench "tetrahedra, file_type $type" "$work/tetra" $tetra_base "${steps[@]}" file_type=$type
    tetra_time=$last_time
    bench "prisms, file_type $type" "$work/prisms" $prism_base "${steps[@]}" file_type=$type
    prism_time=$last_time
    bench "split + 3 passes, file_type $type" "$work/mixed" $mixed_base "${steps[@]}" file_type=$type \
      multi_element_type=1
    printf '%-34s %8.2fx tetrahedra %6.2fx prisms\n' "split + passes / one type" \
      "$(calc "$last_time / $tetra_time")" "$(calc "$last_time / $prism_time")"
  done
  rm -rf "$work/tetra" "$work/prisms" "$work/mixed"
fi

if [ "$what" = vtk ] || [ "$what" = all ]; then
  # 1,000,000 hexahedra: 8,000,000 nodes once every corner is a node of its own.
  mkdir -p "$work/vtk"
  file=$work/vtk/hexahedra.vtk
  "$build/bench/vtk_data_sets" write "$file" 100
  echo "VTK legacy binary unstructured grid, $("$build/bench/vtk_data_sets" read "$file"), 3 point arrays," \
    "1 step; target: the conversion in at most 3x the time VTK alone reads the file"
  printf '%-34s %10s %10s %7s %12s %7s %11s\n' case conversion "vtk read" ratio "read+write" ratio "peak mem"
  out=$work/out
  printf '%s\n' "in_dir=$work/vtk" "out_dir=$out" vtk_file=hexahedra.vtk out_prefix=hex n_layer=3 \
    file_type=2 > "$work/param.txt"
  # Wall time from the clock, to the millisecond: VTK reads the file in a
  # tenth of a second. The floor beside it: VTK's read and, with dd, as many
  # bytes written as the conversion wrote.
  times=() reads=() floors=() peak=0
  for _ in $(seq 5); do
    rm -rf "$out" && mkdir -p "$out" && sync
    start=$(date +%s.%N)
    read -r _ kb _ < <(FILTER_LOGFILE=$work/log FILTER_ERRFILE=$work/err timed "$build/morv_filter" "$work/param.txt")
    end=$(date +%s.%N)
    if [ -s "$work/err.0000" ]; then cat "$work/err.0000"; exit 1; fi
    rm -f "$work/log.0000"
    times+=("$(calc "$end - $start")")
    [ "$kb" -gt "$peak" ] && peak=$kb
    bytes=$(du -sb "$out" | cut -f1)
    rm -rf "$out" && mkdir -p "$out" && sync
    start=$(date +%s.%N)
    "$build/bench/vtk_data_sets" read "$file" >/dev/null
    end=$(date +%s.%N)
    reads+=("$(calc "$end - $start")")
    dd if=/dev/zero of="$out/floor.bin" bs=1M count=$(( (bytes + 1048575) / 1048576 )) status=none
    floors+=("$(calc "$(date +%s.%N) - $start")")
  done
  t=$(printf '%s\n' "${times[@]}" | median)
  r=$(printf '%s\n' "${reads[@]}" | median)
  f=$(printf '%s\n' "${floors[@]}" | median)
  printf '%-34s %8.3f s %8.3f s %6.2fx %10.3f s %6.2fx %8.1f MB\n' "file_type 2, n_layer 3" "$t" "$r" \
    "$(calc "$t / $r")" "$f" "$(calc "$t / $f")" "$(calc "$peak / 1024")"
  rm -rf "$work/vtk"
fi

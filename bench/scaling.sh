#!/usr/bin/env bash
# Whole conversions of generated AVS UCD binary data sets (3 node variables,
# 2 steps), timed as whole processes, as ratios measured in the same run:
#   depth    1,000,000 hexahedra, file_type 2: n_layer 6 against n_layer 1
#   size     10,000,000 against 1,000,000 hexahedra at n_layer 3, file_type 2
#   floor    n_layer 2, file_type 2, 1,000,000 tetrahedra and 10,000,000
#            hexahedra against the I/O floor: cat of the inputs and the
#            same bytes written as the same number of files
#   threads  the 10,000,000-hexahedra case on all threads against one: wall
#            time, CPU time, and both again with a CPU-bound job on every core
#   bench/scaling.sh [depth|size|floor|threads|all]   (BENCH_DIR: where the data go, default /tmp; RUNS: runs per median, default 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
build=$root/build
"$root/scripts/build" "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
work=$(mktemp -d "${BENCH_DIR:-/tmp}/morv_scaling_XXXXXX")
busy_pids=()
trap 'kill "${busy_pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
runs=${RUNS:-3}
cores=$(nproc)

# Seconds to the millisecond: the small cases take tens of them.
calc() { awk "BEGIN {printf \"%.3f\", $*}"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# make NAME NX NY NZ tet|hex: a data set in $work/NAME, made once.
make() {
  [ -d "$work/$1" ] && return
  mkdir -p "$work/$1"
  "$build/bench/make_data_sets" ucd "$work/$1" "$2" "$3" "$4" 2 3 "$5"
}

# convert NAME N_LAYER [THREADS]: median wall seconds and CPU seconds of the
# conversion, "WALL CPU".
convert() {
  local name=$1 layer=$2 threads=${3:-$cores}
  local out=$work/out walls=() cpus=()
  printf '%s\n' "in_dir=$work/$name" in_prefix=data_ in_suffix=.inp "out_dir=$out" out_prefix=run \
    start_step=0 end_step=1 "n_layer=$layer" file_type=2 > "$work/param.txt"
  for _ in $(seq $runs); do
    rm -rf "$out" && mkdir -p "$out"
    # Each run starts with nothing left to write back from the runs before.
    sync
    local start end
    start=$(date +%s.%N)
    OMP_NUM_THREADS=$threads FILTER_LOGFILE=$work/log FILTER_ERRFILE=$work/err \
      /usr/bin/time -f "%U %S" -o "$work/time.txt" "$build/morv_filter" --quiet "$work/param.txt"
    end=$(date +%s.%N)
    read -r user system < "$work/time.txt"
    walls+=("$(calc "$end - $start")")
    cpus+=("$(calc "$user + $system")")
    rm -f "$work/log.0000" "$work/err.0000"
  done
  echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)"
}

# floor NAME: median seconds of cat of the inputs plus writing as many bytes
# into as many files as the last conversion wrote.
floor() {
  local out=$work/out bytes files times=()
  bytes=$(du -sb "$out" | cut -f1)
  files=$(find "$out" -type f | wc -l)
  for _ in $(seq $runs); do
    rm -rf "$work/floor" && mkdir -p "$work/floor"
    sync
    local start end
    start=$(date +%s.%N)
    cat "$work/$1"/* > /dev/null
    "$build/bench/make_data_sets" files "$work/floor" "$bytes" "$files"
    end=$(date +%s.%N)
    times+=("$(calc "$end - $start")")
  done
  printf '%s\n' "${times[@]}" | median
}

if [ "$what" = depth ] || [ "$what" = all ]; then
  make hex1m 100 100 100 hex
  read -r one _ < <(convert hex1m 1)
  read -r six _ < <(convert hex1m 6)
  echo "depth: 1,000,000 hexahedra, n_layer 1 $one s, n_layer 6 $six s: ratio $(calc "$six / $one") (target <= 2)"
fi

if [ "$what" = size ] || [ "$what" = all ]; then
  make hex1m 100 100 100 hex
  make hex10m 200 250 200 hex
  read -r small _ < <(convert hex1m 3)
  read -r large _ < <(convert hex10m 3)
  echo "size: n_layer 3, 1,000,000 hexahedra $small s, 10,000,000 $large s: ratio $(calc "$large / $small") (target <= 11)"
fi

if [ "$what" = floor ] || [ "$what" = all ]; then
  # 100 x 100 x 20 cubes of 5 tetrahedra each.
  make tet1m 100 100 20 tet
  make hex10m 200 250 200 hex
  for name in tet1m hex10m; do
    read -r t _ < <(convert $name 2)
    f=$(floor $name)
    echo "floor: $name, n_layer 2: conversion $t s, I/O floor $f s: ratio $(calc "$t / $f") (target <= 2)"
  done
fi

if [ "$what" = threads ] || [ "$what" = all ]; then
  make hex10m 200 250 200 hex
  read -r all_wall all_cpu < <(convert hex10m 2 "$cores")
  read -r one_wall one_cpu < <(convert hex10m 2 1)
  echo "threads: 10,000,000 hexahedra, n_layer 2: $cores threads $all_wall s ($all_cpu s CPU), 1 thread" \
    "$one_wall s ($one_cpu s CPU): speed-up $(calc "$one_wall / $all_wall") (target >= 4)," \
    "CPU ratio $(calc "$all_cpu / $one_cpu") (target <= 1.5)"
  for _ in $(seq "$cores"); do
    (while :; do :; done) &
    busy_pids+=($!)
  done
  read -r busy_all _ < <(convert hex10m 2 "$cores")
  read -r busy_one _ < <(convert hex10m 2 1)
  kill "${busy_pids[@]}" 2>/dev/null || true
  busy_pids=()
  echo "threads, every core busy: $cores threads $busy_all s, 1 thread $busy_one s:" \
    "ratio $(calc "$busy_all / $busy_one") (target <= 1)"
fi

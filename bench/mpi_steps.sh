#!/usr/bin/env bash
# Steps per second of a conversion whose steps are dealt to the processes of
# an mpirun, on one machine: AVS UCD binary, 1,000,000 hexahedra (101^3
# nodes, 3 node variables) over 32 steps, converted by 1, 2 and 4
# processes of 3 threads each. On a machine of 12 cores or more, 4
# processes should convert at least 3 times the steps per second of one.
#   bench/mpi_steps.sh [PARAMETER LINES...]   (they win over the defaults:
#                                              n_layer=3 file_type=2)
#   BENCH_DIR: where the data go (default /tmp; some 1.5 GB); RUNS: runs per
#   case (default 3, the median is shown).
# Two figures per case: the whole run (every process reads and decomposes
# the mesh first, which does not get faster), and the steps alone, from the
# time a run of the same processes with one step takes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
threads=3
steps=32
MORV_TARGETS=make_data_sets "$root/scripts/build" "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
MORV_TARGETS=morv_filter "$root/scripts/build" "$root/build-mpi" -DCMAKE_BUILD_TYPE=Release -DMORV_MPI=ON >/dev/null
work=$(mktemp -d "${BENCH_DIR:-/tmp}/morv_mpi_bench_XXXXXX")
trap 'rm -rf "$work"' EXIT

# One machine: more processes than it has slots is fine, and the threads of
# a process may run on any core (Open MPI binds each process to one core
# by default when there are two or fewer).
launch=(mpirun --oversubscribe --bind-to none)
[ "$(id -u)" -ne 0 ] || launch+=(--allow-run-as-root)

calc() { awk "BEGIN {print $*}"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Wall seconds of one conversion of steps 0 to LAST by PROCESSES processes,
# with the parameter lines that follow.
convert() {
  local processes=$1 last=$2
  shift 2
  rm -rf "$work/out"
  printf '%s\n' "in_dir=$work/in" in_prefix=data_ in_suffix=.inp start_step=0 "end_step=$last" \
    "out_dir=$work/out" out_prefix=hex n_layer=3 file_type=2 "$@" > "$work/param.txt"
  local start end
  start=$(date +%s.%N)
  if ! OMP_NUM_THREADS=$threads FILTER_LOGFILE=$work/log FILTER_ERRFILE=$work/err \
    "${launch[@]}" -np "$processes" "$root/build-mpi/morv_filter" --quiet "$work/param.txt" >/dev/null 2>&1; then
    cat "$work"/err.* >&2
    exit 1
  fi
  end=$(date +%s.%N)
  rm -f "$work"/log.* "$work"/err.*
  calc "$end - $start"
}

mkdir -p "$work/in"
"$root/build/bench/make_data_sets" ucd "$work/in" 100 100 100 $steps 3 hex
echo "AVS UCD binary, 1000000 hexahedra, 1030301 nodes, 3 node variables, $steps steps;" \
  "$threads threads per process, $(nproc) cores, median of $runs runs"
printf '%-10s %12s %10s %10s %12s %12s %10s\n' processes "whole run" steps/s speed-up "1-step run" "steps alone" speed-up
base_rate=0
base_steps_rate=0
for processes in 1 2 4; do
  whole=() one=()
  for _ in $(seq "$runs"); do
    whole+=("$(convert $processes $((steps - 1)) "$@")")
    one+=("$(convert $processes 0 "$@")")
  done
  t=$(printf '%s\n' "${whole[@]}" | median)
  t1=$(printf '%s\n' "${one[@]}" | median)
  rate=$(calc "$steps / $t")
  steps_rate=$(calc "($steps - 1) / ($t - $t1)")
  [ "$processes" = 1 ] && base_rate=$rate && base_steps_rate=$steps_rate
  printf '%-10s %10.2f s %10.2f %9.2fx %10.2f s %12.2f %9.2fx\n' "$processes" "$t" "$rate" \
    "$(calc "$rate / $base_rate")" "$t1" "$steps_rate" "$(calc "$steps_rate / $base_steps_rate")"
done

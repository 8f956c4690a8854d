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
# Two figures per case: the whole run, in which every process first reads
# and decomposes the mesh (which does not get faster) and process 0 writes
# the geometry; and the steps alone, from the birth of the index file
# (process 0 writes its first part after the geometry) to its last change
# (the value ranges, after the last step), where the file system records
# the birth of a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
threads=3
steps=32
MORV_TARGETS=make_data_sets "$root/scripts/build" "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
MORV_TARGETS=morv_filter "$root/scripts/build" "$root/build-mpi" -DCMAKE_BUILD_TYPE=Release -DMORV_MPI=ON >/dev/null
work=$(mktemp -d "${BENCH_DIR:-/tmp}/morv_mpi_bench_XXXXXX")
trap 'rm -rf "$work"' EXIT

# One machine: more processes than it has slots is fine, the threads of a
# process may run on any core (Open MPI binds each process to one core by
# default when there are two or fewer), and the processes talk through
# shared memory: without the ob1 layer named, Open MPI first looks for
# network hardware (UCX), which costs each process 0.2 s to start here.
launch=(mpirun --oversubscribe --bind-to none --mca pml ob1)
[ "$(id -u)" -ne 0 ] || launch+=(--allow-run-as-root)

calc() { awk "BEGIN {print $*}"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# One conversion of steps 0 to 31 by PROCESSES processes, with the
# parameter lines that follow: the wall seconds of the run and of its steps
# ("-" where the file system keeps no birth times).
convert() {
  local processes=$1
  shift
  rm -rf "$work/out"
  printf '%s\n' "in_dir=$work/in" in_prefix=data_ in_suffix=.inp start_step=0 "end_step=$((steps - 1))" \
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
  local born changed
  born=$(stat -c %w "$work/out/hex.qvi")
  changed=$(stat -c %y "$work/out/hex.qvi")
  if [ "$born" = "-" ]; then
    echo "$(calc "$end - $start") -"
  else
    echo "$(calc "$end - $start") $(calc "$(date -d "$changed" +%s.%N) - $(date -d "$born" +%s.%N)")"
  fi
}

mkdir -p "$work/in"
"$root/build/bench/make_data_sets" ucd "$work/in" 100 100 100 $steps 3 hex
echo "AVS UCD binary, 1000000 hexahedra, 1030301 nodes, 3 node variables, $steps steps;" \
  "$threads threads per process, $(nproc) cores, median of $runs runs"
printf '%-10s %12s %10s %9s %12s %10s %9s\n' processes "whole run" steps/s speed-up "steps alone" steps/s speed-up
whole_base=
steps_base=
for processes in 1 2 4; do
  wholes=() alones=()
  for _ in $(seq "$runs"); do
    read -r whole alone < <(convert "$processes" "$@")
    wholes+=("$whole")
    alones+=("$alone")
  done
  t=$(printf '%s\n' "${wholes[@]}" | median)
  whole_rate=$(calc "$steps / $t")
  whole_base=${whole_base:-$whole_rate}
  ts=- steps_rate=- steps_up=-
  if [ "${alones[0]}" != - ]; then
    ts=$(printf '%s\n' "${alones[@]}" | median)
    steps_rate=$(calc "$steps / $ts")
    steps_base=${steps_base:-$steps_rate}
    steps_up=$(printf '%.2f' "$(calc "$steps_rate / $steps_base")")
    ts=$(printf '%.3f' "$ts")
    steps_rate=$(printf '%.2f' "$steps_rate")
  fi
  printf '%-10s %10.3f s %10.2f %8.2fx %10s s %10s %8sx\n' "$processes" "$t" "$whole_rate" \
    "$(calc "$whole_rate / $whole_base")" "$ts" "$steps_rate" "$steps_up"
done

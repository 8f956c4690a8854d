#!/usr/bin/env bash
# The text readers against their targets, measured in one run:
#  - a whole conversion (n_layer 3, file_type 2) of a classic AVS UCD ASCII
#    file of 1,000,000 hexahedra with 3 node variables, beside the Python
#    peer, meshio, reading the same file and writing it as binary VTU; the
#    conversion should take at most 1/25 of the peer's time;
#  - ASCII STL reading on 15 threads (bench/ascii_readers_bench), in MB/s of
#    input; the target is 500 MB/s.
# Each is timed RUNS times (default 3) and the median reported, with the
# load average: other jobs on the machine slow the threads down.
#   bench/ascii_readers.sh   (BENCH_DIR: where the data go, default /tmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
runs=${RUNS:-3}
"$root/scripts/build" "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null

# meshio is packaged for Debian's own Python.
python=/usr/bin/python3
if ! "$python" -c "import meshio" 2>/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
  "${sudo_cmd[@]}" apt-get update >/dev/null
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends python3-meshio \
    >/dev/null
fi

work=$(mktemp -d "${BENCH_DIR:-/tmp}/morv_ascii_bench_XXXXXX")
trap 'rm -rf "$work"' EXIT
calc() { awk "BEGIN {print $*}"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  calc "$end - $start"
}

"$build/bench/make_data_sets" inp "$work" 100 100 100 3
size=$(stat -c %s "$work/mesh.inp")
printf '%s\n' "in_dir=$work" "ucd_inp=mesh.inp" "out_dir=$work/out" "out_prefix=mesh" "n_layer=3" \
  "file_type=2" "start_step=0" "end_step=0" > "$work/param.txt"
convert() {
  rm -rf "$work/out" && mkdir -p "$work/out"
  FILTER_LOGFILE=$work/log FILTER_ERRFILE=$work/err "$build/morv_filter" "$work/param.txt"
}
peer() {
  "$python" -c 'import sys, meshio
mesh = meshio.read(sys.argv[1], file_format="avsucd")
meshio.write(sys.argv[2], mesh, file_format="vtu", binary=True, compression=None)' "$work/mesh.inp" "$work/peer.vtu"
}
convert >/dev/null
if [ -s "$work/err.0000" ]; then cat "$work/err.0000"; exit 1; fi

echo "AVS UCD ASCII, 1,000,000 hexahedra, 3 node variables: $(calc "$size / 1e6") MB;" \
  "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
ours=() theirs=()
for _ in $(seq "$runs"); do
  ours+=("$(seconds convert)")
  theirs+=("$(seconds peer)")
done
t=$(printf '%s\n' "${ours[@]}" | median)
p=$(printf '%s\n' "${theirs[@]}" | median)
printf '%-44s %8.3f s  (runs: %s)\n' "morv_filter conversion" "$t" "${ours[*]}"
printf '%-44s %8.3f s  (runs: %s)\n' "meshio read + binary VTU write" "$p" "${theirs[*]}"
printf '%-44s %8.1fx  (target 25x)\n' "conversion against the peer" "$(calc "$p / $t")"

echo "ASCII STL, 1,000,000 facets on 15 threads; load average $(cut -d' ' -f1-3 /proc/loadavg)"
rates=$(OMP_NUM_THREADS=15 "$build/bench/ascii_readers_bench" --benchmark_filter=BM_StlAsciiRead \
  --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 == "\"BM_StlAsciiRead/iterations:3\"" {printf "%.1f\n", $6 / 1e6}')
printf '%-44s %8.1f MB/s  (runs: %s; target 500)\n' "STL ASCII reading" "$(median <<< "$rates")" \
  "$(echo $rates)"

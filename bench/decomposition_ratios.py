#!/usr/bin/env python3
"""Checks the decomposition benchmark against its targets.

    build-x/bench/decomposition_bench --benchmark_format=json --benchmark_repetitions=5 > out.json
    bench/decomposition_ratios.py out.json

Each case counts with its fastest repetition: on a shared machine the
slower ones measure the other jobs.
"""
import json
import sys

MESHES = {0: "hexa_1M", 1: "tetra_1M", 2: "hexa_2M"}


def times(path):
    """(phase, mesh, depth, threads) -> (milliseconds, items per second)."""
    table = {}
    for run in json.load(open(path))["benchmarks"]:
        if run.get("run_type") == "aggregate" or "error_occurred" in run:
            continue
        name = run["name"].split("/")
        phase = name[0].replace("BM_", "")
        args = dict(part.split(":") for part in name[1:] if ":" in part)
        key = (phase, int(args["mesh"]), int(args["depth"]), int(args["threads"]))
        result = (run["real_time"], run.get("items_per_second", 0.0))
        if key not in table or result[0] < table[key][0]:
            table[key] = result
    return table


def main():
    table = times(sys.argv[1])
    checks = []
    for phase in ("Distribution", "NodeSets"):
        for mesh in (0, 1):
            deep, shallow = table[(phase, mesh, 6, 0)][0], table[(phase, mesh, 1, 0)][0]
            checks.append((f"{phase} {MESHES[mesh]}: depth 6 / depth 1", deep / shallow, 2.0, "<="))
        for depth in range(7):
            big, small = table[(phase, 2, depth, 0)][0], table[(phase, 0, depth, 0)][0]
            checks.append((f"{phase} depth {depth}: 2M / 1M hexahedra", big / small, 2.3, "<="))
    for depth in (1, 4, 6):
        one, many = table[("NodeSets", 0, depth, 1)][0], table[("NodeSets", 0, depth, 15)][0]
        checks.append((f"NodeSets hexa_1M depth {depth}: 1 thread / 15 threads", one / many, 4.0, ">="))
    for mesh in (0, 1):
        rate = table[("Distribution", mesh, 4, 0)][1]
        checks.append((f"Distribution {MESHES[mesh]} depth 4: elements located per second", rate, 1e7, ">="))
    failed = 0
    for label, value, target, sense in checks:
        ok = value <= target if sense == "<=" else value >= target
        failed += not ok
        print(f"{'ok  ' if ok else 'MISS'} {label}: {value:.3g} (target {sense} {target:g})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

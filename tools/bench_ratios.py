#!/usr/bin/env python3
"""Ratios of our throughput to the anchors' from a Google Benchmark JSON run.

    build/dev/bench/brannoc_bench --benchmark_filter=mem/ \
        --benchmark_format=json > run.json
    tools/bench_ratios.py run.json

Benchmarks named "<group>/<scene>/ours" are paired with every
"<group>/<scene>/<anchor>"; each line gives ours and the anchor in items
(pixels) per second and ours / anchor (above 1: ours is faster).
"""
import json
import sys
from collections import defaultdict


def main(path):
    with open(path, encoding="utf-8") as f:
        run = json.load(f)
    scenes = defaultdict(dict)
    for b in run.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or "items_per_second" not in b:
            continue
        group, _, impl = b["name"].rpartition("/")
        if group:
            scenes[group][impl] = b["items_per_second"]
    print("| scene | ours Mpx/s | anchor | anchor Mpx/s | ours / anchor |")
    print("|---|---|---|---|---|")
    for scene, impls in scenes.items():
        ours = impls.get("ours")
        if ours is None:
            continue
        for impl, rate in impls.items():
            if impl != "ours":
                print(f"| {scene} | {ours / 1e6:.0f} | {impl} | {rate / 1e6:.0f} | {ours / rate:.2f} |")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: bench_ratios.py RUN.json")
    main(sys.argv[1])

#!/usr/bin/env python3
"""Ratios of our throughput to the anchors' from a Google Benchmark JSON run.

    SDL_VIDEODRIVER=dummy taskset -c 0,1 build/dev/bench/brannoc_bench \
        --benchmark_filter='^(mem/|surf/|raster_|pixman_|sdl_|picture_pipeline/)' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json > run.json
    tools/bench_ratios.py run.json

With repetitions the medians are used, else the single runs.

- "mem/<scene>/ours" (and "surf/<scene>/ours") is paired with every "mem/<scene>/<anchor>" (pixman,
  memcpy, memset, sdl): ours and the anchor in Mpixel/s and ours / anchor
  (above 1: ours is faster).
- "mem/first_blit/<picture>_fresh" beside "..._steady": fresh time / steady
  time (1 means the first blit costs no more than the next ones).
- "picture_pipeline/<work>" beside "picture_pipeline/frame_memcpy": the
  work's time in memcpy frames (time of the work / time of one frame copy).
- "raster_fill/<routine>/<format>" beside "pixman_fill/<routine>_<filter>/
  <format>" and "sdl_fill/<routine>/<format>", "raster_setup/<routine>"
  beside "pixman_setup/<routine>_<filter>": ours / anchor.
"""
import json
import sys
from collections import defaultdict


def rates(run):
    """name -> (rate, kind) with kind "items" or a counter's name."""
    out = {}
    have_medians = any(b.get("aggregate_name") == "median" for b in run.get("benchmarks", []))
    for b in run.get("benchmarks", []):
        if have_medians:
            if b.get("aggregate_name") != "median":
                continue
            name = b["run_name"]
        else:
            if b.get("run_type") == "aggregate":
                continue
            name = b["name"]
        for key in ("items_per_second", "Mpixel/s", "triangles/s"):
            if key in b:
                out[name] = (b[key], key, b.get("real_time"))
                break
    return out


def main(path):
    with open(path, encoding="utf-8") as f:
        r = rates(json.load(f))
    scenes = defaultdict(dict)
    for name, value in r.items():
        group, _, impl = name.rpartition("/")
        if group.startswith(("mem/", "surf/")):
            scenes[group][impl] = value
    print("| scene | ours Mpx/s | anchor | anchor Mpx/s | ours / anchor |")
    print("|---|---|---|---|---|")
    for scene, impls in scenes.items():
        ours = impls.get("ours")
        if ours is None:
            continue
        for impl, rate in impls.items():
            if impl != "ours":
                print(f"| {scene} | {ours[0] / 1e6:.0f} | {impl} | {rate[0] / 1e6:.0f} | {ours[0] / rate[0]:.2f} |")
    for layer in ("mem", "surf"):
        first = scenes.get(layer + "/first_blit", {})
        if first:
            print()
            print(f"| {layer} picture | fresh / steady (time) |")
            print("|---|---|")
            for impl, value in first.items():
                if impl.endswith("_fresh") and impl[:-6] + "_steady" in first:
                    steady = first[impl[:-6] + "_steady"]
                    print(f"| {impl[:-6]} | {steady[0] / value[0]:.2f} |")
    frame = r.get("picture_pipeline/frame_memcpy")
    if frame:
        print()
        print("| picture pipeline | time in 800 × 600 memcpy frames |")
        print("|---|---|")
        for name, value in r.items():
            if name.startswith("picture_pipeline/") and name != "picture_pipeline/frame_memcpy":
                print(f"| {name} | {frame[0] / value[0]:.1f} |")
    pairs = []
    for name in r:
        parts = name.split("/")
        if parts[0] in ("pixman_fill", "sdl_fill") and len(parts) == 3:
            ours = "raster_fill/" + parts[1].split("_")[0] + "/" + parts[2]
            pairs.append((ours, name))
        elif parts[0] == "pixman_setup" and len(parts) == 2:
            pairs.append(("raster_setup/" + parts[1].split("_")[0], name))
    if pairs:
        print()
        print("| ours | anchor | ours / anchor |")
        print("|---|---|---|")
        for ours, anchor in pairs:
            if ours in r:
                print(f"| {ours} | {anchor} | {r[ours][0] / r[anchor][0]:.2f} |")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: bench_ratios.py RUN.json")
    main(sys.argv[1])

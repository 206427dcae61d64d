#!/bin/sh
# Builds the benchmarks (in build/, the preset "default", or in
# $GRIDHOST_BENCH_BUILD configured the same way) and runs them,
# then prints every figure beside its reference as a ratio, with its target.
# The renderer's instructions per cell are counted by callgrind (valgrind),
# the same on any load.
# Each benchmark runs five times, interleaved at random with the others, so
# that a figure and its reference see the same load on a shared machine; the
# table uses the medians. Arguments go to each benchmark binary after these
# defaults and override them, e.g. --benchmark_repetitions=9.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GRIDHOST_BENCH_BUILD:-$root/build}
sh "$root/scripts/setup-debian.sh" build tests
cd "$root"
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target \
    gridhost_bench_script gridhost_bench_terminal gridhost_bench_wire gridhost_bench_latency \
    gridhost_bench_reload gridhost_bench_pace gridhost_bench_recording gridhost_bench_taps \
    gridhost_bench_instructions >&2
out="$build/bench/results"
mkdir -p "$out"
for name in script terminal wire latency reload pace recording taps; do
    echo "== gridhost_bench_$name" >&2
    "$build/bench/gridhost_bench_$name" --benchmark_color=false \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >&2
done
echo "== gridhost_bench_instructions (callgrind)" >&2
valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
    --toggle-collect='*RenderCounted*' "$build/bench/gridhost_bench_instructions" \
    >"$out/instructions.txt" 2>"$out/instructions.log"
sed -n 's/.*Collected : \([0-9]*\).*/instructions=\1/p' "$out/instructions.log" >>"$out/instructions.txt"
python3 "$root/bench/ratios.py" "$out/script.json" "$out/terminal.json" "$out/wire.json" \
    "$out/latency.json" "$out/reload.json" "$out/pace.json" "$out/recording.json" "$out/taps.json" \
    "$out/instructions.txt"

#!/usr/bin/env python3
"""Prints each benchmark figure beside its reference from the same run.

Reads the JSON files that the benchmark binaries write (--benchmark_out) and
prints one line per figure: its value, its reference's, the ratio and the
target, if there is one. Allocation counts are printed as they are.
"""
import json
import re
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(paths):
    runs = {}
    for path in paths:
        if path.endswith(".txt"):
            # name=value lines: the instruction count and what it covers.
            with open(path) as handle:
                runs["Instructions"] = dict(
                    (key, float(value)) for key, value in
                    (line.strip().split("=", 1) for line in handle if "=" in line))
            continue
        with open(path) as handle:
            for run in json.load(handle)["benchmarks"]:
                if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
                    continue
                name = re.sub(r"/(manual_time|iterations:\d+|repeats:\d+|real_time)", "", run["run_name"])
                runs[name] = run
    return runs


def time_ns(run, manual=False):
    """Time per iteration: wall time for the manually timed runs (thread
    CPU time measured by the benchmark itself), CPU time otherwise."""
    value = run["real_time"] if manual else run["cpu_time"]
    return value * UNIT_NS[run["time_unit"]]


def per_call(run):
    return time_ns(run) / run.get("calls", 1.0)


def per_frame(run):
    return time_ns(run, manual=True) / run["frames"]


def print_taps(where, taps):
    """Taps 0.25 to 0.9 s apart beside taps over a second apart, after a hold."""
    for counter in ("median", "p95"):
        near = taps[f"near_{counter}_ms"]
        apart = taps[f"apart_{counter}_ms"]
        ratio = near / apart
        print(f"  {where}{counter:<6} taps 0.25-0.9 s apart {near:.1f} ms, taps over 1 s apart {apart:.1f} ms, "
              f"ratio {ratio:.2f}  goal <= 1.2  {'met' if ratio <= 1.2 else 'MISSED'}")


def main(paths):
    runs = load(paths)
    lines = []

    def pair(label, figure, reference, measure, unit, target=None):
        if figure not in runs or reference not in runs:
            lines.append((label, None, None, None, target, unit))
            return
        a = measure(runs[figure])
        b = measure(runs[reference])
        lines.append((label, a, b, a / b if b else float("inf"), target, unit))

    ns = "ns"
    pair("DrawSquare call vs empty function", "CallLoop/DrawSquare", "CallLoop/DrawSquareFloor",
         per_call, ns, 1.3)
    pair("Clear call vs empty function", "CallLoop/Clear", "CallLoop/ClearFloor", per_call, ns)
    pair("IsLeftMousePressed call vs empty function", "CallLoop/IsLeftMousePressed",
         "CallLoop/IsLeftMousePressedFloor", per_call, ns)
    pair("full frame, null console: Draw+Present vs empty loop", "Frame/Full", "Frame/FullFloor",
         time_ns, ns, 1.5)
    pair("Life frame, null console: Draw+Present vs empty loop", "Frame/Life", "Frame/LifeFloor",
         time_ns, ns)
    pair("idle pass of the frame loop vs one counter read", "IdlePass", "CounterRead",
         lambda run: time_ns(run, manual=run["run_name"].endswith("manual_time")), ns)
    pair("idle pass, kept in a recording vs not", "IdlePassOf/Recorded", "IdlePassOf/Unrecorded",
         lambda run: time_ns(run, manual=True), ns, 1.05)
    pair("Life frame, null console, kept in a recording vs not", "RecordedFrame/Life", "Frame/LifeUnrecorded",
         time_ns, ns, 1.1)
    pair("full frame, terminal, same picture vs empty loop", "Terminal/Frame/Full",
         "Terminal/Frame/FullFloor", time_ns, ns, 1.5)
    pair("full frame, terminal, every cell new vs empty loop", "Terminal/Frame/FullChanging",
         "Terminal/Frame/FullChangingFloor", time_ns, ns, 1.5)
    pair("  of which Draw alone vs empty loop", "Terminal/Frame/FullChangingDrawOnly",
         "Terminal/Frame/FullChangingFloor", time_ns, ns)
    pair("Life running frame, terminal vs empty loop", "Terminal/Frame/LifeRunning",
         "Terminal/Frame/LifeRunningFloor", time_ns, ns)
    pair("  of which Draw alone vs empty loop", "Terminal/Frame/LifeRunningDrawOnly",
         "Terminal/Frame/LifeRunningFloor", time_ns, ns)
    pair("Present, every cell new vs one write(2) of its bytes after the same Draw",
         "Terminal/Present/EveryCellNew", "Terminal/Present/EveryCellNewWriteFloor",
         lambda run: time_ns(run, manual=True), ns, 1.3)
    pair("  vs one write(2) of its bytes alone, as timed before", "Terminal/Present/EveryCellNew",
         "Terminal/Present/EveryCellNewWriteAlone", lambda run: time_ns(run, manual=True), ns)
    pair("Present, random cells (17 KB) vs one write(2) of its bytes", "Terminal/Present/RandomCells",
         "Terminal/Present/RandomCellsWriteFloor", lambda run: time_ns(run, manual=True), ns, 1.3)
    pair("  of which rendering alone vs that write(2)", "Terminal/Present/EveryCellNewRenderOnly",
         "Terminal/Present/EveryCellNewWriteFloor",
         lambda run: time_ns(run, manual=run["run_name"].endswith("manual_time")), ns)
    pair("PollInput, no events vs one poll(2)", "Terminal/PollInput/NoEvents",
         "Terminal/PollInput/NoEventsFloor", time_ns, ns)
    pair("  for a game that reads every key vs one that does not", "Terminal/PollInput/NoEventsEveryKey",
         "Terminal/PollInput/NoEvents", time_ns, ns)
    pair("PollInput, 100 events vs the one read(2) of them", "Terminal/PollInput/100Events",
         "Terminal/PollInput/100EventsFloor", time_ns, ns)

    sequences = sorted({name.split("/")[2] for name in runs if name.startswith("Wire/Gridhost/")})
    bytes_per_frame = lambda run: run["bytes_per_frame"]
    without_sync = lambda run: run.get("bytes_per_frame_without_sync", run["bytes_per_frame"])
    for sequence in sequences:
        ours = "Wire/Gridhost/" + sequence
        pair(f"{sequence}: bytes/frame vs ncurses", ours, "Wire/Ncurses/" + sequence,
             bytes_per_frame, "B", 1.0)
        pair(f"{sequence}: bytes/frame less sync brackets vs ncurses", ours,
             "Wire/Ncurses/" + sequence, without_sync, "B", 1.0)
        pair(f"{sequence}: bytes/frame less sync brackets vs ncurses, default colours", ours,
             "Wire/NcursesDefaultColours/" + sequence, without_sync, "B", 1.0)
        pair(f"{sequence}: bytes/frame vs lower bound", ours, "Wire/LowerBound/" + sequence,
             bytes_per_frame, "B", 1.15)
        pair(f"{sequence}: bytes/frame less sync brackets vs lower bound", ours,
             "Wire/LowerBound/" + sequence, without_sync, "B", 1.15)
        pair(f"{sequence}: bytes/frame resting on the top row vs anywhere", ours,
             "Wire/GridhostUnparked/" + sequence, bytes_per_frame, "B")
        pair(f"{sequence}: bytes/frame less sync brackets, anywhere, vs its lower bound",
             "Wire/GridhostUnparked/" + sequence, "Wire/LowerBoundUnparked/" + sequence,
             without_sync, "B", 1.15)
        pair(f"{sequence}: bytes/frame resting on the last row vs anywhere",
             "Wire/GridhostRestingLast/" + sequence, "Wire/GridhostUnparked/" + sequence,
             bytes_per_frame, "B")
        pair(f"{sequence}: renderer CPU/frame vs ncurses", ours, "Wire/Ncurses/" + sequence,
             per_frame, ns, 1.0)
        pair(f"{sequence}: renderer CPU/frame vs ncurses' refresh alone", ours,
             "Wire/Ncurses/" + sequence,
             lambda run: run.get("refresh_ns_per_frame", per_frame(run)), ns, 1.0)

    width = max(len(line[0]) for line in lines)
    print()
    print(f"{'figure':<{width}}  {'value':>12}  {'reference':>12}  {'ratio':>7}  target")
    for label, a, b, ratio, target, unit in lines:
        if a is None:
            print(f"{label:<{width}}  {'(not run)':>12}")
            continue
        verdict = ""
        if target is not None:
            met = ratio <= target if target != 1.0 or "CPU" not in label else ratio < target
            verdict = f"{'<' if 'CPU' in label else '<='} {target:g}  {'met' if met else 'MISSED'}"
        print(f"{label:<{width}}  {a:>10.1f}{unit:>2}  {b:>10.1f}{unit:>2}  {ratio:>7.3f}  {verdict}")

    latency = runs.get("Latency/MouseMoveToPicture")
    if latency is not None:
        print()
        print("input to picture over a pseudo-terminal (a mouse move until the first whole frame")
        print(f"that shows it, {latency['iterations']} moves at random moments; bound: one update")
        print("step plus one frame, 20 + 33.3 ms):")
        for counter, goal, what in [("median_ms", 30.0, "goal"), ("p95_ms", 50.0, "goal"),
                                    ("worst_ms", 53.3, "bound")]:
            value = latency[counter]
            verdict = "met" if value <= goal else "MISSED"
            print(f"  {counter[:-3]:<8} {value:>7.1f} ms  {what} <= {goal:g} ms  {verdict}")

    low_latency = runs.get("Latency/MouseMoveToPicture/LowPower")
    if latency is not None and low_latency is not None:
        print()
        print("the same with --low-power, beside the loop that spins (goal: unchanged):")
        for counter in ("median_ms", "p95_ms", "worst_ms"):
            print(f"  {counter[:-3]:<8} {low_latency[counter]:>7.1f} ms  spinning {latency[counter]:.1f} ms"
                  f"  ratio {low_latency[counter] / latency[counter]:.2f}")

    taps = runs.get("Latency/TapsAfterAHold")
    if taps is not None:
        print()
        print("Enter taps without key releases, after a key held once (X's repeat), tap to picture:")
        print_taps("", taps)

    terminals = [name for name in runs if name.startswith("Taps/")]
    if terminals:
        print()
        print("the same in real terminals under Xvfb (X's repeat), typed by xdotool, tap to the Update")
        print("that saw it:")
        for name in terminals:
            taps = runs[name]
            if taps.get("error_occurred"):
                print(f"  {name[5:]:<18} not measured: {taps.get('error_message', '')}")
                continue
            print_taps(f"{name[5:]:<18} ", taps)

    life = runs.get("Pace/Life")
    rates = runs.get("Pace/Rates")
    if life is not None and rates is not None:
        print()
        print("the loop that waits (--low-power) beside the one that spins, both programs at once")
        print("for 10 s on pseudo-terminals of their own:")
        cpu = life["low_power_cpu"]
        print(f"  Life running: {100 * cpu:.1f} % of a core, spinning {100 * life['spinning_cpu']:.1f} %"
              f"  goal <= 3 %  {'met' if cpu <= 0.03 else 'MISSED'}")
        print(f"  counting script: {100 * rates['low_power_cpu']:.1f} % of a core, spinning "
              f"{100 * rates['spinning_cpu']:.1f} %")
        for what in ("updates", "draws"):
            low = rates[f"low_power_{what}_per_second"]
            spin = rates[f"spinning_{what}_per_second"]
            print(f"  {what} a second: {low:.2f}, spinning {spin:.2f}  goal: the same (to 0.1)  "
                  f"{'met' if abs(low - spin) <= 0.1 + 1e-9 else 'MISSED'}")

    reload = runs.get("Reload/SaveToPicture")
    if reload is not None:
        print()
        print("save to picture under --watch (a game file saved, in place or by rename, until the")
        print(f"first whole frame of the new version; {reload['iterations']} saves at random moments):")
        for counter, goal, what in [("median_ms", 333.0, "goal"), ("p95_ms", 333.0, "goal"),
                                    ("worst_ms", 1000.0, "goal")]:
            value = reload[counter]
            verdict = "met" if value <= goal else "MISSED"
            print(f"  {counter[:-3]:<8} {value:>7.1f} ms  {what} <= {goal:g} ms  {verdict}")

    counted = runs.get("Instructions")
    if counted is not None and counted.get("instructions", 0) > 0:
        per_cell = counted["instructions"] / counted["cells"]
        print()
        print("renderer instructions per cell, every cell new, 100 x 30 (callgrind, "
              f"{counted['frames']:g} frames of {counted['bytes'] / counted['frames']:g} bytes):")
        print(f"  {per_cell:.1f}  goal <= 30  {'met' if per_cell <= 30 else 'MISSED'}")

    first = [(name, runs.get("Latency/FirstPicture/" + name)) for name in ("Answered", "Unanswered", "Floor")]
    if all(run is not None for _, run in first):
        print()
        print("first picture, from starting the program to the read that completes its first frame")
        print("(median of 20 starts; the floor is printf writing one frame):")
        for name, run in first:
            goal = "" if name == "Floor" else \
                f"goal <= 10 ms  {'met' if run['median_ms'] <= 10.0 else 'MISSED'}"
            print(f"  {name:<11} {run['median_ms']:>6.1f} ms (worst {run['worst_ms']:.1f})  {goal}")

    print()
    print("allocations (counting malloc/calloc/realloc/aligned allocation; operator new and")
    print("Lua's allocator go through them), target 0 unless noted:")
    for name, counter, note in [
        ("CallLoop/DrawSquare", "allocs_per_iter", "per 1000 calls"),
        ("CallLoop/Clear", "allocs_per_iter", "per 1000 calls"),
        ("Frame/Full", "allocs_per_iter", "per frame, null console"),
        ("IdlePass", "allocs_in_loop_per_run", "in the loop, per run of ~5M passes and 10 updates"),
        ("RecordedFrame/Life", "allocs_per_iter", "per frame kept in a recording; one a second"),
        ("Terminal/Frame/FullChanging", "allocs_per_iter", "per frame through the terminal"),
        ("Terminal/Frame/LifeRunning", "allocs_per_iter", "per frame through the terminal"),
        ("Terminal/Present/EveryCellNew", "allocs_per_iter", "per Present through the terminal"),
        ("Terminal/Present/RandomCells", "allocs_per_iter", "per Present through the terminal"),
        ("Terminal/PollInput/NoEvents", "allocs_per_iter", "per poll"),
        ("Terminal/PollInput/NoEventsEveryKey", "allocs_per_iter", "per poll, every key read"),
        ("Terminal/PollInput/100Events", "allocs_per_iter", "per poll; the record array, by design"),
    ] + [("Wire/Gridhost/" + s, "allocs_per_frame", "per rendered frame") for s in sequences]:
        run = runs.get(name)
        value = "(not run)" if run is None else f"{run.get(counter, float('nan')):g}"
        print(f"  {name:<40} {value:>10}  {note}")


if __name__ == "__main__":
    main(sys.argv[1:])

"""What the launcher costs, measured under Wine side by side with what a user could use instead.

    python3 bench/run.py BUILD [OUTPUT] [--compare EXE LABEL] [--rounds N]

BUILD is the mingw-i686 build folder (TolvaneLauncher.exe, the stand-in Tolvane.exe, bench/). In one
Wine session, with the contenders started in turn (A B C D A B C D ...) so that drift on a shared
machine falls on all of them alike, it measures:
  launch   the time from starting a drop target on a file to its end, the stand-in exiting at once:
           the launcher, (a) the stand-in started directly in the file's folder, (b) the smallest
           launcher that does the job, and (c) a batch file run by Wine's cmd.exe
  end      how long after the stand-in's last act the drop target has ended
  wait     the processor time (from Linux, to the nanosecond) and peak working set of a launcher
           whose interpreter runs for 5 s
  size     the file's bytes and the DLLs it imports
It prints a table of medians and ratios in Markdown, and writes results.csv (each measure's median,
worst and ratio to the lower bound), samples.csv (every sample) and chart.png into OUTPUT (bench/ by
default). With --compare, another build of the launcher, EXE, runs as one more contender, called
LABEL, for a before and after in one run. With --rounds, the launch takes N rounds (50 by
default): medians of 50 move by several per cent from run to run on a shared machine.
"""

import csv
import os
import pathlib
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
import wine_session  # noqa: E402

SESSION = "1252"
LAUNCH_ROUNDS = 50
WAIT_ROUNDS = 3
WAIT_MS = 5000
CONTENDERS = {
    "launcher": "TolvaneLauncher.exe",
    "direct": "(a) stand-in started directly",
    "minimal": "(b) minimal launcher",
    "batch": "(c) batch file in cmd.exe",
}
DROP_BATCH = ('@echo off\r\n'
              'rem A drop target as a user would write it: into the file\'s folder, then the '
              'interpreter on the file.\r\n'
              'cd /d "%~dp1"\r\n'
              '"%~dp0Tolvane.exe" "%~1"\r\n')


class Bench:
    def __init__(self, build, compared=None):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="launcher-bench-"))
        self.bin = self.root / "bin"
        self.start = self.root / "start"
        self.work = self.root / "work"
        for folder in (self.bin, self.start, self.work):
            folder.mkdir()
        for program in ("TolvaneLauncher.exe", "Tolvane.exe", "bench/starter.exe",
                        "bench/minimal_launcher.exe"):
            shutil.copy(build / program, self.bin)
        (self.bin / "drop.bat").write_bytes(DROP_BATCH.encode())
        if compared:
            (self.bin / "compared").mkdir()
            shutil.copy(compared, self.bin / "compared" / "TolvaneLauncher.exe")
            shutil.copy(build / "Tolvane.exe", self.bin / "compared")
        self.demo = self.work / "demo.bas"
        self.demo.write_bytes(b'10 PRINT "HELLO"\r\n20 END\r\n')
        self.stamp = self.root / "stamp.txt"
        # The benchmark's own session, whose state it keeps in memory: there is no stop to find it.
        self.state = {}
        wine_session.create(SESSION, self.state, lambda state: None, self.bin / "Tolvane.exe")

    def close(self):
        wine_session.destroy(self.state, SESSION)
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, path):
        return wine_session.windows_path(path)

    def contenders(self):
        """Each contender's folder to start in, its program, and the arguments after it."""
        demo, bin_ = f'"{self.path(self.demo)}"', self.path(self.bin)
        return {
            "launcher": (self.start, f"{bin_}\\TolvaneLauncher.exe", demo),
            "compared": (self.start, f"{bin_}\\compared\\TolvaneLauncher.exe", demo),
            "direct": (self.work, f"{bin_}\\Tolvane.exe", demo),
            "minimal": (self.start, f"{bin_}\\minimal_launcher.exe", demo),
            "batch": (self.start, "cmd.exe", f'/c ""{bin_}\\drop.bat" {demo}"'),
        }

    def plan(self, names):
        """The starter's plan: each contender's folder and command line, as the shell starts it."""
        contenders = self.contenders()
        plan = self.root / "plan.txt"
        lines = []
        for name in names:
            folder, program, arguments = contenders[name]
            lines.append(f'{name}\t{self.path(folder)}\t"{program}" {arguments}\r\n')
        plan.write_text("".join(lines))
        return plan

    def starter(self, mode, names, rounds, watch=None, **variables):
        """Runs the starter on the contenders named; returns its output's lines, each split into its
        fields. While it runs, watch (if given) is called every 100 ms."""
        output = self.root / "output.txt"
        environment = wine_session.wine_environment(self.state, SESSION)
        environment.update(STANDIN_END_STAMP=self.path(self.stamp), **variables)
        command = ["wine", str(self.bin / "starter.exe"), mode, self.path(self.plan(names)),
                   str(rounds), self.path(output)]
        with subprocess.Popen(command, env=environment, cwd=self.start, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL) as starter:
            while starter.poll() is None:
                if watch:
                    watch()
                time.sleep(0.1)
        if starter.returncode != 0:
            raise RuntimeError(f"the starter failed in {mode} mode")
        return [line.split() for line in output.read_text().splitlines()]

    def launch(self):
        self.starter("launch", CONTENDERS, 2)  # a warm-up, not counted
        return self.starter("launch", CONTENDERS, LAUNCH_ROUNDS)

    def wait(self):
        """For the 5 s runs, each contender's name, processor time over its whole life and while
        only waiting (scaled to 5 s), in microseconds, and peak working set. Processor time is
        measured from Linux, to the nanosecond: Wine reports it in 10 ms ticks."""
        names = [name for name in ("launcher", "minimal", "compared") if name in CONTENDERS]
        watch = Watch({self.contenders()[name][1]: name for name in names})
        rows = self.starter("wait", names, WAIT_ROUNDS, watch=watch,
                            STANDIN_DELAY_MS=str(WAIT_MS))
        costs = watch.costs()
        if [row[0] for row in rows] != [name for name, _, _ in costs]:
            raise RuntimeError(f"the starter ran {[row[0] for row in rows]}, but "
                               f"{[name for name, _, _ in costs]} were seen running")
        return [[name, f"{life:.1f}", f"{waiting:.1f}", row[1]]
                for row, (name, life, waiting) in zip(rows, costs)]


def processor_ns(pid):
    """The processor time the threads of a Linux process have used, in nanoseconds."""
    total = 0
    for thread in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{thread}/schedstat") as stat:
            total += int(stat.read().split()[0])
    return total


class Watch:
    """Follows the contenders' Linux processes, found by their program's path, which Wine makes
    their first argument, sampling the processor time each has used."""

    def __init__(self, programs):
        self.programs = programs
        # process ID: (name, when first seen, [(seconds since then, nanoseconds used), ...])
        self.seen = {}

    def __call__(self):
        now = time.monotonic()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                if pid not in self.seen:
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        program = cmdline.read().split(b"\0")[0].decode(errors="replace")
                    # A process that Wine is still starting has another name for now.
                    if program not in self.programs:
                        continue
                    self.seen[pid] = (self.programs[program], now, [])
                used = processor_ns(pid)
            except OSError:  # it has ended
                continue
            name, first, series = self.seen[pid]
            series.append((now - first, used))

    def costs(self):
        """Each process in the order they appeared: its name, the microseconds it used in all, and
        those it used from 1 s to 4 s after it appeared, when it only waits, scaled to 5 s."""
        result = []
        for name, _, series in sorted(self.seen.values(), key=lambda entry: entry[1]):
            waiting = [(at, used) for at, used in series if 1 <= at <= 4]
            if len(waiting) < 2 or waiting[-1][0] - waiting[0][0] < 2:
                raise RuntimeError(f"{name} was not seen waiting long enough")
            (begin, before), (end, after) = waiting[0], waiting[-1]
            result.append((name, series[-1][1] / 1000, (after - before) / 1000 / (end - begin) * 5))
        return result


def samples(rows, column):
    """The samples of one column, by contender."""
    result = {}
    for row in rows:
        result.setdefault(row[0], []).append(float(row[column]))
    return result


def machine():
    model = "unknown processor"
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return f"{model}, {os.cpu_count()} cores; {platform.platform()}; {wine}"


def chart(launch, output):
    """A bar chart of the launch medians, drawn as SVG and rendered to PNG."""
    names = list(CONTENDERS)
    medians = [statistics.median(launch[name]) / 1000 for name in names]
    top = max(medians) * 1.15
    width, left, height = 720, 290, 50 + 60 * len(names)
    rows = []
    for index, (name, value) in enumerate(zip(names, medians)):
        y = 40 + index * 60
        length = (width - left - 80) * value / top
        color = {"launcher": "#e8590c", "compared": "#868e96"}.get(name, "#1e5fb4")
        rows.append(f'<text x="{left - 10}" y="{y + 24}" text-anchor="end">{CONTENDERS[name]}</text>'
                    f'<rect x="{left}" y="{y}" width="{length:.1f}" height="36" fill="{color}"/>'
                    f'<text x="{left + length + 8:.1f}" y="{y + 24}">{value:.1f} ms</text>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="DejaVu Sans" font-size="15">'
           f'<rect width="100%" height="100%" fill="white"/>'
           f'<text x="{width / 2}" y="24" text-anchor="middle" font-weight="bold">'
           f'Dropping a file: median time to the end, under Wine</text>{"".join(rows)}</svg>')
    drawing = output / "chart.svg"
    drawing.write_text(svg)
    subprocess.run(["rsvg-convert", str(drawing), "--output", str(output / "chart.png")], check=True)
    drawing.unlink()


def row(title, cells):
    return f"| {title} | " + " | ".join(cells) + " |"


def report(launch_rows, wait_rows, build, output):
    launch, end = samples(launch_rows, 1), samples(launch_rows, 2)
    cpu, waiting, peak = samples(wait_rows, 1), samples(wait_rows, 2), samples(wait_rows, 3)
    median = {name: statistics.median(values) for name, values in launch.items()}
    end_median = {name: statistics.median(values) for name, values in end.items()}
    ms = lambda us: f"{us / 1000:.2f} ms"  # noqa: E731
    names, waited = list(CONTENDERS), list(cpu)
    lines = [
        f"Machine: {machine()}.",
        "",
        row("measure", [CONTENDERS[name] for name in names]),
        "|---|" + "---|" * len(names),
        row(f"launch, median of {LAUNCH_ROUNDS}", [ms(median[name]) for name in names]),
        row("the launcher's launch time as a ratio",
            [f"{median['launcher'] / median[name]:.2f}" for name in names]),
        row("end detection, median", [ms(end_median[name]) for name in names]),
        row("end detection, worst", [ms(max(end[name])) for name in names]),
        row("end detection less (a)'s, the interpreter's own exit",
            [ms(end_median[name] - end_median["direct"]) for name in names]),
        "",
        f"While the interpreter runs for {WAIT_MS / 1000:.0f} s (median of {WAIT_ROUNDS}):",
        "",
        row("measure", [CONTENDERS[name] for name in waited]),
        "|---|" + "---|" * len(waited),
        row("processor time, whole life",
            [ms(statistics.median(cpu[name])) for name in waited]),
        row("processor time from 1 s to 4 s in, only waiting, per 5 s",
            [ms(statistics.median(waiting[name])) for name in waited]),
        row("peak working set", [f"{statistics.median(peak[name]) / 1024:.0f} KiB"
                                 for name in waited]),
        row("peak working set as a ratio to (b)",
            [f"{statistics.median(peak[name]) / statistics.median(peak['minimal']):.2f}"
             for name in waited]),
        "",
        "| file | bytes | imports |",
        "|---|---|---|",
    ]
    for name, path in (("TolvaneLauncher.exe", build / "TolvaneLauncher.exe"),
                       ("(b) minimal launcher", build / "bench" / "minimal_launcher.exe")):
        dlls = ", ".join(wine_session.imported_dlls(path))
        lines.append(f"| {name} | {path.stat().st_size:,} | {dlls} |")
    table = "\n".join(lines) + "\n"
    measures = (("launch", launch, "us"), ("end detection", end, "us"),
                ("processor time", cpu, "us"), ("processor time waiting", waiting, "us"),
                ("peak working set", peak, "bytes"))
    with open(output / "results.csv", "w", newline="") as file:
        writer = csv.writer(file)
        writer.writerow(["measure", "contender", "median", "worst", "unit", "median to (b)'s"])
        for measure, values, unit in measures:
            lower_bound = statistics.median(values["minimal"])
            for name, series in values.items():
                middle = statistics.median(series)
                writer.writerow([measure, name, f"{middle:.1f}", f"{max(series):.1f}", unit,
                                 f"{middle / lower_bound:.3f}" if lower_bound else ""])
    with open(output / "samples.csv", "w", newline="") as file:
        writer = csv.writer(file)
        writer.writerow(["measure", "contender", "sample", "value", "unit"])
        for measure, values, unit in measures:
            for name, series in values.items():
                for index, value in enumerate(series):
                    writer.writerow([measure, name, index, f"{value:.1f}", unit])
    chart(launch, output)
    return table


def main():
    arguments = sys.argv[1:]
    if "--compare" in arguments:
        at = arguments.index("--compare")
        compared = pathlib.Path(arguments[at + 1]).resolve()
        CONTENDERS["compared"] = arguments[at + 2]
        del arguments[at:at + 3]
    else:
        compared = None
    if "--rounds" in arguments:
        global LAUNCH_ROUNDS
        at = arguments.index("--rounds")
        LAUNCH_ROUNDS = int(arguments[at + 1])
        del arguments[at:at + 2]
    build = pathlib.Path(arguments[0]).resolve()
    output = pathlib.Path(arguments[1]).resolve() if len(arguments) > 1 else HERE
    bench = Bench(build, compared)
    try:
        launch_rows, wait_rows = bench.launch(), bench.wait()
    finally:
        bench.close()
    print(report(launch_rows, wait_rows, build, output), end="")


if __name__ == "__main__":
    main()

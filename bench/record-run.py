#!/usr/bin/python3
# Records what a command plays into a private server's sink (parec on the
# sink's monitor, 16-bit mono at the sink's rate) and reads the recording:
#   - the sound's span, and every silence inside it (a stretch of samples
#     within SILENT of zero) with its length: a dropout in a tone, or the
#     gap between two steps of a programme;
#   - with --stop-after S: SIGINT to the command S seconds after its start,
#     and the time from that signal to the arrival of the recording's last
#     sound (parec's own few milliseconds included).
# parec's pieces are timed as they arrive, on the same clock as the signal.
#
#   record-run.py --address A --rate R [--stop-after S] [--min-ms M] -- CMD...
#
# Prints one line of figures: "key=value ...", silences in milliseconds.
import argparse
import os
import signal
import subprocess
import sys
import threading
import time
from array import array

SILENT = 2  # PipeWire resamples: its silence may wobble by a unit or two


def record(args, cmd):
    env = dict(os.environ, PULSE_SERVER=args.address)
    parec = subprocess.Popen(
        ["parec", "--raw", "--format=s16le", f"--rate={args.rate}", "--channels=1",
         "--latency-msec=5", "-d", f"{args.sink}.monitor"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    data = bytearray()
    pieces = []  # (bytes received so far, arrival time)

    def read():
        fd = parec.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            data.extend(chunk)
            pieces.append((len(data), time.monotonic()))

    reader = threading.Thread(target=read)
    reader.start()
    while not pieces:
        time.sleep(0.01)
    time.sleep(0.3)
    started = time.monotonic()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    stopped = None
    if args.stop_after is not None:
        try:
            proc.wait(timeout=args.stop_after)
        except subprocess.TimeoutExpired:
            stopped = time.monotonic()
            proc.send_signal(signal.SIGINT)
    proc.wait()
    ended = time.monotonic()
    time.sleep(0.5)
    parec.terminate()
    reader.join()
    return data, pieces, started, stopped, ended, proc.returncode


def arrival(pieces, byte):
    for end, when in pieces:
        if end > byte:
            return when
    return pieces[-1][1]


def silences(samples, first, last, min_frames):
    """(length, start) of each silence of min_frames or more, in frames."""
    runs = []
    run = 0
    for i in range(first, last + 1):
        if -SILENT <= samples[i] <= SILENT:
            run += 1
        else:
            if run >= min_frames:
                runs.append((run, i - run - first))
            run = 0
    return runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--sink", default="null")
    parser.add_argument("--rate", type=int, default=96000)
    parser.add_argument("--stop-after", type=float)
    parser.add_argument("--min-ms", type=float, default=5.0, help="shortest silence counted")
    parser.add_argument("cmd", nargs="+")
    args = parser.parse_args()
    data, pieces, started, stopped, ended, status = record(args, args.cmd)
    samples = array("h", bytes(data[: len(data) // 2 * 2]))
    first = next((i for i, s in enumerate(samples) if abs(s) > SILENT), None)
    if first is None:
        print("heard=nothing status=%d" % status)
        return 1
    last = len(samples) - 1
    while abs(samples[last]) <= SILENT:
        last -= 1
    ms = 1000.0 / args.rate
    runs = silences(samples, first, last, max(1, int(args.min_ms * args.rate / 1000)))
    out = [f"status={status}", f"heard_s={(last - first + 1) / args.rate:.2f}",
           f"wall_s={ended - started:.2f}", f"silences={len(runs)}"]
    if runs:
        lengths = sorted(r * ms for r, _ in runs)
        out += [f"silence_total_ms={sum(lengths):.1f}", f"longest_ms={lengths[-1]:.1f}",
                f"median_ms={lengths[len(lengths) // 2]:.1f}",
                "lengths_ms=" + ",".join(f"{r * ms:.1f}" for r, _ in runs),
                "at_s=" + ",".join(f"{at / args.rate:.2f}" for _, at in runs)]
    if stopped is not None:
        out.append(f"stop_to_silence_ms={(arrival(pieces, 2 * last) - stopped) * 1000:.1f}")
    print(" ".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

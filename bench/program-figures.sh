#!/usr/bin/env bash
# The orvanta program's figures, in an X server of its own (Xvfb) and with
# sound going through ALSA into a private PulseAudio null sink, as in
# tests/app/xvfb-check:
#   - start-up: from just before the program starts to the X server mapping
#     its main window (orvanta_window_probe), median of RUNS starts;
#   - peak resident memory over a start-up and a whole programme run of
#     twenty steps, each cut short with "Megszakít" (xdotool clicks);
#   - the gap between two steps, from the stop of one tone to the start of
#     the next (orvanta_step_bench), square and sine.
# The sound server is PulseAudio as it comes (bench/sound-figures.sh has the
# sound figures on PulseAudio and PipeWire).
#
#   bench/program-figures.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) must hold app/orvanta and, from
# -DORVANTA_BUILD_BENCH=ON, bench/orvanta_window_probe and
# bench/orvanta_step_bench. RUNS defaults to 15.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${2:-15}
if [[ -z ${ORVANTA_FIGURES_XVFB:-} ]]; then
  exec env ORVANTA_FIGURES_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi
program=$build/app/orvanta
probe=$build/bench/orvanta_window_probe
steps=$build/bench/orvanta_step_bench
for f in "$program" "$probe" "$steps"; do
  [[ -x $f ]] || { echo "program-figures: $f is missing" >&2; exit 2; }
done
title="Ingyenes frekvencia generátor Orvanta"
work=$(mktemp -d)
cleanup() {
  [[ -n ${pulse:-} ]] && kill "$pulse" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work PULSE_SERVER=unix:$work/pa.sock QT_QPA_PLATFORM=xcb
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pa.sock" \
  -L "module-null-sink sink_name=figures rate=96000 channels=1 format=s16le" >"$work/pa.log" 2>&1 &
pulse=$!
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null

# Starts the program under the probe and waits for its window; sets
# $pid and $probe_pid, the probe writing to $work/probe.out.
start_program() {
  "$probe" "$title" "$program" >"$work/probe.out" 2>>"$work/app.log" &
  probe_pid=$!
  for _ in $(seq 600); do
    grep -q '^shown_ms' "$work/probe.out" && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.05
  done
  pid=$(awk '$1 == "pid" { print $2 }' "$work/probe.out")
  grep -q '^shown_ms' "$work/probe.out" || { echo "program-figures: the main window did not show" >&2; exit 1; }
}
end_program() {
  kill -TERM "$pid" 2>/dev/null || true
  wait "$probe_pid" || true
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

shown=()
for ((i = 0; i < runs; ++i)); do
  start_program
  shown+=("$(awk '$1 == "shown_ms" { print $2 }' "$work/probe.out")")
  end_program
done
printf '%s\n' "${shown[@]}" | sort -n > "$work/shown"
echo "start to main window: median $(median < "$work/shown") ms over $runs starts" \
  "(fastest $(head -1 "$work/shown"), slowest $(tail -1 "$work/shown"))"

# One start-up and a whole run: minutes 0, "Frekvencia generálás", then
# "Megszakít" in each of the twenty steps (positions as in xvfb-check: no
# window manager, the windows sit where their descriptions put them).
start_program
main=$(xdotool search --sync --onlyvisible --name "^$title" | head -1)
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.2; }
click $((375 + 440 + 16)) $((154 + 232 + 12))
xdotool key --window "$main" ctrl+a BackSpace type --delay 50 0
click $((375 + 392 + 92)) $((154 + 16 + 16))
for _ in $(seq 20); do
  xdotool search --sync --onlyvisible --name "^info$" >/dev/null
  sleep 0.3
  click $((463 + 120 + 37)) $((203 + 80 + 12))
done
sleep 0.5
end_program
awk '$1 == "peak_rss_kb" { printf "peak resident memory: %.1f MB (start-up and twenty steps)\n", $2 / 1024 }' "$work/probe.out"

for wave in square sine; do
  "$steps" "$wave" 2>>"$work/app.log" | tail -1 | sed 's/^/gap between two steps, /'
done

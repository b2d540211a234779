#!/usr/bin/env bash
# The player on the sound servers people run, spoken to directly, against
# the servers' own tools in the same runs: PulseAudio with its default
# settings, and PipeWire with wireplumber through pipewire-pulse, each
# started as it comes (tests/alsa/sound-server) with a null sink at 48 kHz.
# For each server:
#   - RUNS times each of `tonegen play` of a 0.4, 3 and 10 s tone (1000 Hz
#     sine), `paplay` and `aplay` (through ALSA's PulseAudio plugin) of the
#     same tone rendered: the wall time, median and range;
#   - LOOP_S seconds of `tonegen play --loop`, then Ctrl-C, against `paplay`
#     of a LOOP_S s file of the same tone, 3 times each: CPU time and
#     voluntary context switches (the wake-ups, all threads) per minute;
#   - where the build has it, the window program's gap between two steps
#     over its twenty steps (bench/orvanta_step_bench, median and largest).
#
#   bench/server-figures.sh [BUILD_DIR] [RUNS] [LOOP_S]
#
# BUILD_DIR (default build) must hold cli/tonegen and cli/tonegen-play;
# RUNS defaults to 10, LOOP_S to 20.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}
loop_s=${3:-20}
tonegen=$build/cli/tonegen
steps=$build/bench/orvanta_step_bench
[[ -x $tonegen ]] || { echo "server-figures: $tonegen is missing" >&2; exit 2; }
server=$root/tests/alsa/sound-server
work=$(mktemp -d)
cleanup() {
  "$server" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
unset PULSE_SERVER ALSA_CONFIG_PATH AUDIODEV
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$work/alsa.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/alsa.conf

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wall() {  # COMMAND...: its wall time in ms
  local start
  start=$(now_ms)
  "$@" >/dev/null 2>&1
  echo $(($(now_ms) - start))
}

for ms in 400 3000 10000; do
  "$tonegen" render -o "$work/tone$ms.wav" --frequency 1000 --duration "$ms" --waveform sine
done
# The loop's file: the 1 s tone the loop repeats, LOOP_S times over.
"$tonegen" render -o "$work/loop.wav" --frequency 1000 --duration $((loop_s * 1000)) --waveform sine

# CPU seconds and wake-ups per minute of one run of COMMAND, stopped after
# LOOP_S s by SIGINT when STOP is "stop".
usage() {  # STOP COMMAND...
  local stop=$1
  shift
  /usr/bin/time -f '%U %S %w' -o "$work/usage" "$@" >/dev/null 2>&1 &
  local pid=$!
  if [[ $stop == stop ]]; then
    sleep "$loop_s"
    pkill -INT -P "$pid" || true
  fi
  wait "$pid" || true
  # The last line: time(1) says first that a command ended by a signal.
  tail -n 1 "$work/usage" | awk -v s="$loop_s" '{ printf "%.3f %.0f\n", ($1 + $2) * 60 / s, $3 * 60 / s }'
}

figures() {  # NAME KIND
  local name=$1 kind=$2
  export PULSE_SERVER
  PULSE_SERVER=$("$server" start "$kind" "$work/server" null:48000:2)
  echo "== $name"
  for ms in 400 3000 10000; do
    local ours=() papl=() apl=()
    for ((i = 0; i < runs; ++i)); do
      ours+=("$(wall "$tonegen" play --frequency 1000 --duration "$ms" --waveform sine)")
      papl+=("$(wall paplay "$work/tone$ms.wav")")
      apl+=("$(wall aplay -q "$work/tone$ms.wav")")
    done
    echo "play $ms ms: tonegen $(printf '%s\n' "${ours[@]}" | median) ms ($(printf '%s\n' "${ours[@]}" | range))," \
      "paplay $(printf '%s\n' "${papl[@]}" | median) ms ($(printf '%s\n' "${papl[@]}" | range))," \
      "aplay $(printf '%s\n' "${apl[@]}" | median) ms ($(printf '%s\n' "${apl[@]}" | range))"
  done
  local cpu_ours=() wake_ours=() cpu_pa=() wake_pa=() line
  for ((i = 0; i < 3; ++i)); do
    line=$(usage stop "$tonegen" play --frequency 1000 --duration 1000 --waveform sine --loop)
    cpu_ours+=("${line% *}")
    wake_ours+=("${line#* }")
    line=$(usage wait paplay "$work/loop.wav")
    cpu_pa+=("${line% *}")
    wake_pa+=("${line#* }")
  done
  echo "a minute of a loop: tonegen CPU $(printf '%s\n' "${cpu_ours[@]}" | median) s, wake-ups $(printf '%s\n' "${wake_ours[@]}" | median);" \
    "paplay CPU $(printf '%s\n' "${cpu_pa[@]}" | median) s, wake-ups $(printf '%s\n' "${wake_pa[@]}" | median)"
  if [[ -x $steps ]]; then
    QT_QPA_PLATFORM=offscreen "$steps" square 2>/dev/null | tail -1 | sed 's/^/step gap: /'
  fi
  "$server" stop "$work/server"
}

figures "PulseAudio (default settings)" pulseaudio
figures "PipeWire through pipewire-pulse" pipewire

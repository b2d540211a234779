#!/usr/bin/env bash
# Wake-ups of a looping play against paplay's, on the same private server in
# the same run: ROUNDS times, `tonegen play --loop` of a 1000 Hz stereo tone
# for SECONDS s, then `paplay` of a file of the same tone for SECONDS s; for
# each, the voluntary context switches of all its threads from its start
# (the tool's also per thread: the main thread, the client library's
# thread, the feeding thread). Prints every pair and the medians, and ours
# over paplay's. Servers: PulseAudio as the tests start it
# (tests/alsa/sound-server: no shared memory, every frame through the
# socket), PulseAudio as it comes (shared memory), and PipeWire with
# wireplumber through pipewire-pulse.
#
#   bench/wakeup-figures.sh [BUILD_DIR] [ROUNDS] [SECONDS] [SERVER...]
#
# BUILD_DIR (default build) must hold cli/tonegen; ROUNDS defaults to 5,
# SECONDS to 20, SERVER to "pulseaudio pulseaudio-shm pipewire".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
seconds=${3:-20}
shift $(($# < 3 ? $# : 3))
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(pulseaudio pulseaudio-shm pipewire)
tonegen=$build/cli/tonegen
[[ -x $tonegen ]] || { echo "wakeup-figures: $tonegen is missing" >&2; exit 2; }
server=$root/tests/alsa/sound-server
work=$(mktemp -d)
own_pid=
cleanup() {
  "$server" stop "$work/server" >/dev/null 2>&1 || true
  [[ -z $own_pid ]] || kill "$own_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset PULSE_SERVER ALSA_CONFIG_PATH AUDIODEV

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# PulseAudio with its defaults (shared memory on), a null sink, a socket of
# its own; sets PULSE_SERVER.
start_pulseaudio_shm() {
  local d=$work/shm
  mkdir -p "$d"
  HOME=$d XDG_RUNTIME_DIR=$d pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target=stderr -L "module-native-protocol-unix auth-anonymous=1 socket=$d/pa.sock" \
    -L "module-null-sink sink_name=null rate=48000 channels=2 format=s16le" >"$d/pa.log" 2>&1 </dev/null &
  own_pid=$!
  PULSE_SERVER=unix:$d/pa.sock
  local deadline=$((SECONDS + 30))
  until pactl info >/dev/null 2>&1 && pactl set-default-sink null >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "wakeup-figures: PulseAudio did not answer" >&2; exit 1; }
    sleep 0.05
  done
}

# Runs COMMAND for $seconds s, then stops it (SIGINT); prints the sum of its
# threads' voluntary switches, then each thread's as NAME=N.
switches() {  # COMMAND...
  "$@" >/dev/null 2>&1 &
  local pid=$! total=0 each="" task n
  sleep "$seconds"
  for task in /proc/$pid/task/*; do
    n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null || echo 0)
    total=$((total + ${n:-0}))
    each="$each $(cat "$task/comm" 2>/dev/null)=${n:-0}"
  done
  kill -INT "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$total$each"
}

"$tonegen" render -o "$work/tone.wav" --stereo --frequency 1000 --duration $(((seconds + 5) * 1000)) >/dev/null

for kind in "${kinds[@]}"; do
  export PULSE_SERVER
  case $kind in
    pulseaudio) PULSE_SERVER=$("$server" start pulseaudio "$work/server" null:48000:2) ;;
    pipewire) PULSE_SERVER=$("$server" start pipewire "$work/server" null:48000:2) ;;
    pulseaudio-shm) start_pulseaudio_shm ;;
    *) echo "wakeup-figures: unknown server $kind" >&2; exit 2 ;;
  esac
  ours=() theirs=()
  for ((i = 1; i <= rounds; ++i)); do
    line=$(switches "$tonegen" play --stereo --frequency 1000 --duration 1000 --loop)
    ours+=("${line%% *}")
    echo "$kind round $i: tonegen play --loop ${line}"
    line=$(switches paplay "$work/tone.wav")
    theirs+=("${line%% *}")
    echo "$kind round $i: paplay ${line%% *}"
  done
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  echo "== $kind, $seconds s, medians of $rounds: tonegen play --loop $a, paplay $b, ratio" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
  if [[ $kind == pulseaudio-shm ]]; then
    kill "$own_pid" 2>/dev/null || true
    wait "$own_pid" 2>/dev/null || true
    own_pid=
  else
    "$server" stop "$work/server"
  fi
done

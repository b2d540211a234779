#!/usr/bin/env bash
# The sound on a fully loaded machine: four busy loops and two `xz -9`
# (on a 2-core machine, about three runnable tasks a core), at normal
# priority, while the tool plays on a private server started as it comes
# (tests/alsa/sound-server): PipeWire with wireplumber, reached through
# pipewire-pulse and through its own ALSA plugin, and PulseAudio with its
# default settings. For each, recorded
# from the sink's monitor (bench/record-run.py):
#   - SECONDS of `tonegen play --loop` (1000 Hz sine), then Ctrl-C: the
#     silences of 5 ms or more inside the tone, and the time from the
#     signal to the last sound in the recording;
#   - `aplay` of a 30 s file of the same tone: its silences, for comparison;
#   - a programme of STEPS three-second steps (square, 1000/2000 Hz): every
#     silence of 0.1 ms or more, which are the gaps between steps;
#   - where the build has the window program and xvfb-run is installed, the
#     same for STEPS steps of the window's own programme, each ended by a
#     key after 3 s (bench/window-steps.sh).
#
#   bench/load-figures.sh [BUILD_DIR] [SECONDS] [STEPS] [KIND...]
#
# BUILD_DIR (default build-bench) must hold cli/tonegen and cli/tonegen-play.
# For a user's figures, run it as one: the servers, the recorder and the
# tool then all run as that user, in a folder of /tmp, e.g.
#   setpriv --reuid=nobody --regid=nogroup --init-groups bench/load-figures.sh BUILD_DIR
# (BUILD_DIR and this tree must be readable by the user). The stop is dated
# by the recorder's arrival times, so a recorder kept waiting by the load
# makes it later than heard.
# SECONDS defaults to 90 (0: the programme only), STEPS to 8; KIND is pipewire-pulse, pipewire-alsa
# or pulseaudio (default: all three).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
seconds=${2:-90}
steps=${3:-8}
shift $(($# < 3 ? $# : 3))
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(pipewire-pulse pipewire-alsa pulseaudio)
plugin=/usr/local/lib/orvanta-test/pipewire-alsa/libasound_module_pcm_pipewire.so
tonegen=$build/cli/tonegen
[[ -x $tonegen ]] || { echo "load-figures: $tonegen is missing" >&2; exit 2; }
server=$root/tests/alsa/sound-server
record=$root/bench/record-run.py
work=$(mktemp -d)
load=()
stop_load() {
  local pid
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load[@]}"; do wait "$pid" 2>/dev/null || true; done
  load=()
}
cleanup() {
  stop_load
  "$server" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
unset PULSE_SERVER ALSA_CONFIG_PATH

start_load() {
  for _ in 1 2 3 4; do
    bash -c 'while :; do :; done' &
    load+=($!)
  done
  for _ in 1 2; do
    xz -9 -c </dev/urandom >/dev/null &
    load+=($!)
  done
  sleep 5  # let the load average and the scheduler settle
}

"$tonegen" render -o "$work/tone.wav" --frequency 1000 --waveform sine --duration 30000
{
  echo "title: gaps"
  for ((i = 0; i < steps; ++i)); do echo "$((1000 + 1000 * (i % 2))) 0.05 square"; done
} >"$work/steps.txt"

figures() {  # KIND
  local kind=$1 serverkind=pipewire address env=()
  [[ $kind == pulseaudio ]] && serverkind=pulseaudio
  address=$("$server" start "$serverkind" "$work/server" null:96000:2)
  env=(PULSE_SERVER="$address")
  if [[ $kind == pipewire-alsa ]]; then
    printf 'pcm_type.pipewire { lib "%s" }\npcm.!default { type pipewire server "%s" }\n' \
      "$plugin" "$work/server/pipewire-0" >"$work/alsa.conf"
    env=(ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf")  # PULSE_SERVER would win
  fi
  start_load
  echo "== $kind (load average $(cut -d' ' -f1 /proc/loadavg))"
  if ((seconds > 0)); then
    echo "loop ${seconds} s: $(env "${env[@]}" "$record" --address "$address" --stop-after "$seconds" -- \
      "$tonegen" play --frequency 1000 --waveform sine --loop)"
    echo "aplay 30 s: $(env "${env[@]}" "$record" --address "$address" -- aplay -q "$work/tone.wav")"
  fi
  echo "programme ${steps} steps: $(env "${env[@]}" "$record" --address "$address" --min-ms 0.1 -- \
    "$tonegen" programme --programme "$work/steps.txt")"
  if [[ -x $build/app/orvanta ]] && command -v xvfb-run >/dev/null; then
    echo "window ${steps} steps: $(env "${env[@]}" "$record" --address "$address" --min-ms 0.1 -- \
      xvfb-run -a -s "-screen 0 1280x800x24" "$root/bench/window-steps.sh" "$build" "$steps")"
  fi
  echo "load average at the end $(cut -d' ' -f1 /proc/loadavg)"
  stop_load
  "$server" stop "$work/server"
}

for kind in "${kinds[@]}"; do figures "$kind"; done

#!/usr/bin/env bash
# The sound figures on the servers people run, each started as it comes in
# a folder of its own (tests/alsa/sound-server): PulseAudio, and PipeWire
# with wireplumber reached through its PulseAudio server and through its
# own ALSA plugin. For each:
#   - RUNS times `tonegen play` of a 3 s tone (1000 Hz sine, 96000 Hz,
#     mono): its wall time, the frames heard (the sound's span in a
#     recording of the sink's monitor, at 96000 Hz) and the sink's volume
#     before, during and after (the "user" has it at 30 % and 20 %);
#     `aplay` of the same tone, rendered, in the same runs, for comparison;
#   - the program's gap between two steps (orvanta_step_bench, square).
# Medians, and the extremes, of RUNS runs.
#
#   bench/sound-figures.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) must hold cli/tonegen, cli/tonegen-play
# and, from -DORVANTA_BUILD_BENCH=ON, bench/orvanta_step_bench. RUNS
# defaults to 10.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${2:-10}
tonegen=$build/cli/tonegen
steps=$build/bench/orvanta_step_bench
for f in "$tonegen" "$steps"; do
  [[ -x $f ]] || { echo "sound-figures: $f is missing" >&2; exit 2; }
done
server=$root/tests/alsa/sound-server
plugin=/usr/local/lib/orvanta-test/pipewire-alsa/libasound_module_pcm_pipewire.so
work=$(mktemp -d)
cleanup() {
  "$server" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
unset PULSE_SERVER ALSA_CONFIG_PATH

"$tonegen" render -o "$work/tone.wav" --frequency 1000 --duration 3000
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
volume() { PULSE_SERVER=$address pactl get-sink-volume null | grep -oE '(front-left|front-right|mono): [0-9]+' | tr '\n' ' '; }

# The frames of the sound heard in a 16-bit mono recording: from its first
# to its last sample other than silence.
heard_frames() {
  od -An -v -td2 -w2 "$1" | awk '$1 != 0 { if (!first) first = NR; last = NR } END { print (first ? last - first + 1 : 0) }'
}

figures() {  # NAME KIND: RUNS plays and the step gaps on a fresh server of KIND
  local name=$1 kind=$2 serverkind=pulseaudio env=()
  [[ $kind == pulseaudio ]] || serverkind=pipewire
  address=$("$server" start "$serverkind" "$work/server" null:96000:2)  # the user's two speakers
  if [[ $kind == pipewire-alsa ]]; then
    printf 'pcm_type.pipewire { lib "%s" }\npcm.!default { type pipewire server "%s" }\n' \
      "$plugin" "$work/server/pipewire-0" >"$work/alsa.conf"
    env=(ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/alsa.conf")
  else
    env=(PULSE_SERVER="$address")
  fi
  PULSE_SERVER=$address pactl set-sink-volume null 19661 13107
  local walls=() aplays=() frames=() volumes=()
  for ((i = 0; i < runs; ++i)); do
    sleep 1
    PULSE_SERVER=$address parec --raw --format=s16le --rate=96000 --channels=1 --latency-msec=5 \
      -d null.monitor >"$work/rec.raw" 2>/dev/null &
    local rec=$! before during after start
    sleep 0.3
    before=$(volume)
    start=$(now_ms)
    env "${env[@]}" "$tonegen" play --frequency 1000 --duration 3000 &
    local play=$!
    sleep 1.5
    during=$(volume)
    wait "$play"
    walls+=($(($(now_ms) - start)))
    after=$(volume)
    sleep 0.3
    kill "$rec"
    wait "$rec" 2>/dev/null || true
    frames+=("$(heard_frames "$work/rec.raw")")
    [[ $before == "$during" && $during == "$after" ]] && volumes+=(same) || volumes+=("changed: $before/$during/$after")
    sleep 1
    start=$(now_ms)
    env "${env[@]}" aplay -q "$work/tone.wav"
    aplays+=($(($(now_ms) - start)))
  done
  echo "== $name"
  echo "tonegen play, 3000 ms tone: median $(printf '%s\n' "${walls[@]}" | median) ms ($(printf '%s\n' "${walls[@]}" | range)); aplay of the same: median $(printf '%s\n' "${aplays[@]}" | median) ms ($(printf '%s\n' "${aplays[@]}" | range))"
  echo "frames heard (288000 played): ${frames[*]}"
  echo "sink volume before/during/after ($(volume | sed 's/ $//')): ${volumes[*]}"
  env "${env[@]}" QT_QPA_PLATFORM=offscreen "$steps" square 2>/dev/null | tail -1 | sed 's/^/step gap: /'
  "$server" stop "$work/server"
}

figures "PulseAudio (default settings)" pulseaudio
figures "PipeWire through pipewire-pulse" pipewire-pulse
figures "PipeWire through its ALSA plugin" pipewire-alsa

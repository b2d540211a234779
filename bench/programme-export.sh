#!/usr/bin/env bash
# Whole-process figures of `tonegen programme --export`: the built-in
# programme at 3 minutes a step (one hour of sound, 96000 Hz, 16-bit, mono)
# as WAV and as FLAC against SoX making the same file, FLAC against WAV,
# WAV against dd writing as many bytes, and the peak memory at 3 and at 60
# minutes a step.
# Each pair runs A B A B ...; the script prints each side's median and the
# ratio of the medians.
#
#   bench/programme-export.sh [BUILD] [ROUNDS]
#
# BUILD defaults to build-bench (its cli/tonegen and cli/tonegen-play),
# ROUNDS to 5. The files go to a folder in memory (/dev/shm when there is
# one), so that the figures are the programs' and not the disk's; dd flushes
# its file as the export does before its rename. The peak memory runs write
# to a null device made in that folder (as root), to hold no 14 GB file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-5}
tonegen=$build/cli/tonegen
[[ -x $tonegen && -x $build/cli/tonegen-play ]] || { echo "programme-export: no tonegen in $build/cli" >&2; exit 2; }
command -v sox >/dev/null || { echo "programme-export: sox is not installed (scripts/install-deps)" >&2; exit 2; }
base=/dev/shm
[[ -d $base && -w $base ]] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/programme-export.XXXXXX")
trap 'rm -rf "$work"' EXIT

# SoX's effects for the same programme: each step's whole hertz, 180 s.
synth=()
while read -r frequency; do
  synth+=(synth 180 square "${frequency%.*}" :)
done < <("$tonegen" programme --print-builtin | grep -E '^[0-9]')
unset 'synth[${#synth[@]}-1]'

elapsed_us() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair NAME-A NAME-B -- COMMAND-A -- COMMAND-B
pair() {
  local name_a=$1 name_b=$2 a=() b=() cmd_a=() cmd_b=()
  shift 3
  while [[ $1 != -- ]]; do cmd_a+=("$1"); shift; done
  shift
  cmd_b=("$@")
  for ((i = 0; i < rounds; ++i)); do
    a+=("$(elapsed_us "${cmd_a[@]}")")
    b+=("$(elapsed_us "${cmd_b[@]}")")
  done
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v na="$name_a" -v nb="$name_b" -v a="$ma" -v b="$mb" -v n="$rounds" 'BEGIN {
    printf "%-14s %8.3f s   %-16s %8.3f s   %s/%s %6.2fx  (%d pairs)\n", na, a / 1e6, nb, b / 1e6, nb, na, b / a, n }'
}

bytes=$((3600 * 96000 * 2))
echo "the built-in programme, 3 minutes a step: one hour, 96000 Hz, 16-bit, mono; medians of paired runs in $base"
pair "tonegen wav" "sox wav" -- "$tonegen" programme --waveform square --export "$work/t.wav" \
  -- sox -D -R -r 96000 -n -b 16 -e signed-integer -c 1 "$work/s.wav" "${synth[@]}"
pair "tonegen flac" "sox flac -C 5" -- "$tonegen" programme --waveform square --export "$work/t.flac" --flac-level 5 \
  -- sox -D -R -r 96000 -n -b 16 -c 1 -C 5 "$work/s.flac" "${synth[@]}"
pair "tonegen wav" "tonegen flac" -- "$tonegen" programme --waveform square --export "$work/t.wav" \
  -- "$tonegen" programme --waveform square --export "$work/t.flac" --flac-level 5
pair "tonegen wav" "dd" -- "$tonegen" programme --waveform square --export "$work/t.wav" \
  -- dd if=/dev/zero of="$work/d.raw" bs=576000 count=$((bytes / 576000)) conv=fsync status=none

if [[ -x /usr/bin/time ]] && mknod "$work/null.wav" c 1 3 2>/dev/null && mknod "$work/null.flac" c 1 3; then
  for minutes in 3 60; do
    for format in wav flac; do
      kb=$( { /usr/bin/time -f %M "$tonegen" programme --minutes "$minutes" --export "$work/null.$format" 2>&1 >/dev/null; } | tail -1)
      echo "peak memory, $minutes minutes a step, $format: $kb KB"
    done
  done
else
  echo "peak memory: needs /usr/bin/time and root (for a null device node)"
fi

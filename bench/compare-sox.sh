#!/usr/bin/env bash
# Whole-process time of `tonegen render` against SoX for the same tone:
# 32.767 s, 96000 Hz, 16-bit, mono, square at 9918 Hz and sine at 440 Hz.
# The two run in pairs (A B A B ...) so that both see the same load; the
# script prints each side's median and the ratio of the medians.
#
#   bench/compare-sox.sh [TONEGEN] [ROUNDS]
#
# TONEGEN defaults to build-bench/cli/tonegen, ROUNDS to 21. The files go
# to a folder in memory (/dev/shm when there is one, else TMPDIR): both
# programs then pay for writing the bytes but not for the disk, which the
# tool's flush before its rename would otherwise turn into a disk benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tonegen=${1:-$root/build-bench/cli/tonegen}
rounds=${2:-21}
[[ -x $tonegen ]] || { echo "compare-sox: no tonegen at $tonegen" >&2; exit 2; }
command -v sox >/dev/null || { echo "compare-sox: sox is not installed (scripts/install-deps)" >&2; exit 2; }
base=/dev/shm
[[ -d $base && -w $base ]] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/compare-sox.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command and prints its wall time in microseconds (bash's own clock,
# no extra process).
elapsed_us() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {
  local wave=$1 freq=$2
  local a=() b=()
  for ((i = 0; i < rounds; ++i)); do
    a+=("$(elapsed_us "$tonegen" render -o "$work/tonegen.wav" --frequency "$freq" --duration 32767 --waveform "$wave")")
    b+=("$(elapsed_us sox -D -R -r 96000 -n -b 16 -e signed-integer -c 1 "$work/sox.wav" synth 32.767 "$wave" "$freq")")
  done
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v w="$wave" -v f="$freq" -v a="$ma" -v b="$mb" -v n="$rounds" 'BEGIN {
    printf "%-6s %5d Hz  tonegen %8.2f ms  sox %8.2f ms  sox/tonegen %6.1fx  (%d pairs)\n", w, f, a / 1000, b / 1000, b / a, n }'
}

echo "32.767 s, 96000 Hz, 16-bit, mono; medians of paired runs, files in $base"
compare square 9918
compare sine 440

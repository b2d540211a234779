#!/usr/bin/env bash
# Whole-process time of `tonegen render` against SoX writing the same tone
# to the same kind of file: 32.767 s, 96000 Hz, 16-bit, mono, square at
# 9918 Hz and sine at 440 Hz, each
#   - to a new file on disk,
#   - to a new file in memory (tmpfs),
#   - replacing an existing file on disk (tonegen then flushes the new file
#     to the disk before it replaces the old one; SoX overwrites in place).
# The two run in pairs (A B A B ...) so that both see the same load; the
# script prints each side's median and the ratio of the medians.
#
#   bench/compare-sox.sh [TONEGEN] [ROUNDS]
#
# TONEGEN defaults to build-bench/cli/tonegen, ROUNDS to 21. The disk folder
# is DISK_DIR (default /var/tmp), the memory folder /dev/shm (else skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tonegen=${1:-$root/build-bench/cli/tonegen}
rounds=${2:-21}
[[ -x $tonegen ]] || { echo "compare-sox: no tonegen at $tonegen" >&2; exit 2; }
command -v sox >/dev/null || { echo "compare-sox: sox is not installed (scripts/install-deps)" >&2; exit 2; }
disk=$(mktemp -d "${DISK_DIR:-/var/tmp}/compare-sox.XXXXXX")
memory=
[[ -d /dev/shm && -w /dev/shm ]] && memory=$(mktemp -d /dev/shm/compare-sox.XXXXXX)
trap 'rm -rf "$disk" ${memory:+"$memory"}' EXIT

# Runs a command and prints its wall time in microseconds (bash's own clock,
# no extra process).
elapsed_us() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare WAVE FREQ FOLDER new|replace
compare() {
  local wave=$1 freq=$2 folder=$3 mode=$4
  local a=() b=() ours=$folder/tonegen.wav theirs=$folder/sox.wav
  local tone=(--frequency "$freq" --duration 32767 --waveform "$wave")
  local synth=(-D -R -r 96000 -n -b 16 -e signed-integer -c 1 "$theirs" synth 32.767 "$wave" "$freq")
  # Files to replace, written once before the first round.
  if [[ $mode == replace ]]; then
    "$tonegen" render -o "$ours" "${tone[@]}"
    sox "${synth[@]}"
  fi
  for ((i = 0; i < rounds; ++i)); do
    [[ $mode == new ]] && rm -f "$ours" "$theirs" && sync -f "$folder"
    a+=("$(elapsed_us "$tonegen" render -o "$ours" "${tone[@]}")")
    b+=("$(elapsed_us sox "${synth[@]}")")
  done
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v w="$wave" -v f="$freq" -v t="$5" -v a="$ma" -v b="$mb" -v n="$rounds" 'BEGIN {
    printf "%-6s %5d Hz  %-22s tonegen %8.2f ms  sox %8.2f ms  sox/tonegen %6.1fx  (%d pairs)\n",
           w, f, t, a / 1000, b / 1000, b / a, n }'
  rm -f "$ours" "$theirs"
}

echo "32.767 s, 96000 Hz, 16-bit, mono; medians of paired runs; disk: $disk${memory:+, memory: $memory}"
for tone in "square 9918" "sine 440"; do
  read -r wave freq <<<"$tone"
  compare "$wave" "$freq" "$disk" new "new file on disk"
  [[ -n $memory ]] && compare "$wave" "$freq" "$memory" new "new file in memory"
  compare "$wave" "$freq" "$disk" replace "replacing, on disk"
done

#!/usr/bin/env bash
# The window program's step changes, as a user makes them: in an X server
# (run it inside xvfb-run), the program starts, 0 minutes goes into its
# minutes field, "Frekvencia generálás" starts the run, and every SECONDS
# one key ends the step (its dialog's "Megszakít" has the focus), STEPS
# times; then SIGTERM ends the program. For bench/load-figures.sh, which
# records what it plays.
#
#   bench/window-steps.sh BUILD_DIR [STEPS] [SECONDS]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
steps=${2:-8}
seconds=${3:-3}
main_title='^Ingyenes frekvencia gener'
dialog_title='^info$'
visible() { xdotool search --onlyvisible --name "$1" | head -1; }
wait_for() {  # TITLE
  for _ in $(seq 200); do [ -n "$(visible "$1")" ] && return 0; sleep 0.05; done
  echo "window-steps: no window '$1'" >&2
  exit 1
}
QT_QPA_PLATFORM=xcb "$build/app/orvanta" >/dev/null 2>&1 &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true' EXIT
wait_for "$main_title"
read -r cx cy < <(xwininfo -id "$(visible "$main_title")" |
  awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
xdotool mousemove $((cx + 440 + 16)) $((cy + 232 + 12)) click 1
sleep 0.2
xdotool key ctrl+a BackSpace type 0
xdotool mousemove $((cx + 392 + 92)) $((cy + 16 + 16)) click 1
wait_for "$dialog_title"
xdotool mousemove 5 795
for _ in $(seq "$steps"); do
  sleep "$seconds"
  xdotool key space
done
sleep "$seconds"
kill -TERM "$app"
wait "$app"
trap - EXIT

# Sourced by the window checks. A background job is known by its process
# id only while it is still this script's child: bash reaps a job as soon as
# it ends, and on a busy machine the id soon names another process (pid_max
# may be 32768), maybe another test's server. So every stop and every "still
# running?" goes through is_child, never a bare kill.

is_child() {  # PID: a live child of this script
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }  # past the command's name, which may hold blanks
  set -- $stat       # state, parent, ...
  [ "$2" = "$$" ] && [ "$1" != Z ]
}

stop_child() {  # SIGNAL PID: signals the job if it is still ours
  { [ -n "$2" ] && is_child "$2" && kill "$1" "$2"; } 2>/dev/null || true
  return 0
}

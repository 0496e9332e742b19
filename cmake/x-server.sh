#!/usr/bin/env bash
# One virtual X server (Xvfb) for the X-server entries of a CTest run, instead of one started and
# stopped for each entry (its start, GLX and the keymap compile, costs about as much as a short
# test). The entries take turns on it (they share a RESOURCE_LOCK), and the server resets when the
# last client of an entry leaves, so that each entry finds it as fresh as a new one: no windows
# or root properties of the entry before, the pointer in the middle of the screen.
#
#   x-server.sh start <folder> <Xvfb arguments>...
#       Starts the server (the CTest fixture's set-up) and writes its display number to
#       <folder>/display once it accepts clients. A keeper process ends the server when it is
#       stopped, when the server dies, or when the process that ran start (CTest) ends.
#   x-server.sh stop <folder>
#       Ends the server (the fixture's clean-up) and waits until it has gone.
#   x-server.sh run <folder> [--window-manager] <command>...
#       Runs an entry's command on the server through skips-as-skips.sh. --window-manager starts
#       openbox beside it, so that the manager starts while the test program loads (the tests'
#       RealWindowManager, platform/win/testing, takes it over rather than starting one of its
#       own); it is ended with the command.
set -u

here=$(cd "$(dirname "$0")" && pwd)
readonly start_timeout=20   # seconds: a loaded machine is slow to start a server; within CTest's time-out
readonly stop_timeout=10

fail() {
  echo "x-server.sh: $*" >&2
  exit 1
}

# Whether pid is the keeper of this folder's server (and not a process that took its number).
is_keeper() {
  local cmdline
  cmdline=$(tr "\0" " " 2>/dev/null <"/proc/$1/cmdline") || return 1
  [[ "$cmdline" == *"x-server.sh keep $2 "* ]]
}

stop() {
  local folder=$1 keeper
  if read -r keeper 2>/dev/null <"$folder/keeper" && is_keeper "$keeper" "$folder"; then
    kill -TERM "$keeper" 2>/dev/null
  fi
  # The keeper and its server hold the lock while either lives.
  if [ -e "$folder/lock" ] && ! flock -w "$stop_timeout" "$folder/lock" true; then
    fail "the X server in $folder did not end within $stop_timeout s"
  fi
  rm -f "$folder/display" "$folder/keeper"
}

start() {
  local folder=$1 display
  shift
  mkdir -p "$folder" || fail "cannot make $folder"
  stop "$folder"   # one that a run stopped before its clean-up left behind
  # The keeper writes nothing to CTest's output: CTest waits for the output of a test to close.
  exec {ready}< <(exec setsid "$here/x-server.sh" keep "$folder" "$PPID" "$@" 3>&1 >"$folder/log" 2>&1 </dev/null)
  # The server writes its display number once it accepts clients; the pipe closes unwritten
  # when it cannot start.
  if ! read -r -t "$start_timeout" -u "$ready" display || [ -z "$display" ]; then
    stop "$folder"
    cat "$folder/log" >&2
    fail "the X server did not start (its messages are above), or not within $start_timeout s"
  fi
  exec {ready}<&-
  echo "$display" >"$folder/display"
  echo "x-server.sh: Xvfb runs on :$display for the X-server entries"
}

keep() {
  local folder=$1 owner=$2 server watcher
  shift 2
  echo "$$" >"$folder/keeper"
  # Nothing that CTest's caller handed down stays open for as long as the server lives.
  local fd
  for fd in /proc/$$/fd/*; do
    fd=${fd##*/}
    if [ "$fd" -gt 3 ] && [ "$fd" -ne 255 ]; then eval "exec $fd>&-"; fi
  done
  exec {lock}>"$folder/lock"
  flock "$lock"
  # Without -s 0 the screen saver would blank the screen of a long run after ten minutes.
  "$@" -displayfd 3 -s 0 -dpms &
  server=$!
  trap 'kill -TERM "$server" 2>/dev/null' TERM INT HUP
  exec 3>&-
  tail --pid="$owner" -f /dev/null {lock}>&- &
  watcher=$!
  wait -n "$server" "$watcher"
  kill -TERM "$server" "$watcher" 2>/dev/null
  wait "$server"
  wait "$watcher"
}

run() {
  local folder=$1 display manager= status
  shift
  local with_manager=
  if [ "${1-}" = --window-manager ]; then
    with_manager=1
    shift
  fi
  read -r display 2>/dev/null <"$folder/display" ||
    fail "no X server in $folder: the CTest entry x_server_xcb_start starts it"
  export DISPLAY=":$display"
  if [ -n "$with_manager" ] && command -v openbox >/dev/null; then
    openbox --sm-disable </dev/null >/dev/null 2>&1 &
    manager=$!
    export CORVANE_TEST_WINDOW_MANAGER=$manager
  fi
  "$here/skips-as-skips.sh" "$@"
  status=$?
  if [ -n "$manager" ]; then
    kill -TERM "$manager" 2>/dev/null
    wait "$manager"
  fi
  exit "$status"
}

command=${1-}
[ $# -ge 2 ] || fail "usage: x-server.sh start|stop|run <folder> ..."
shift
case "$command" in
  start) start "$@" ;;
  stop) stop "$1" ;;
  keep) keep "$@" ;;
  run) run "$@" ;;
  *) fail "unknown command $command" ;;
esac

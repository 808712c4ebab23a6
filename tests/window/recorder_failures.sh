#!/bin/sh
# SPDX-License-Identifier: MIT
# A recorder never loses a session without saying so (the simulator on Qt's offscreen
# platform, a scenario played with --play as the session being recorded):
#  - SIGHUP finishes the recording as SIGTERM does, and it replays;
#  - SIGKILL leaves a recording that the runner names as cut short;
#  - a full filesystem (a 4 KiB tmpfs when mounting is allowed, else a file size limit) and
#    the recording's folder removed are told on standard error while the window runs, and
#    the exit status is 1; the cut file is named as such by the runner.
# Usage: recorder_failures.sh TQ4SIM TQ4-SCENARIO
set -u
sim=$1
runner=$2
dir=$(mktemp -d)
mounted=
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$mounted" ] && umount "$dir/small" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$dir"
fail() { echo "recorder_failures: $*" >&2; exit 1; }

# Starts the simulator recording $1 while it plays $2; its standard error goes to $dir/err.
start() {
  "$sim" --record "$1" --play "$2" >/dev/null 2>"$dir/err" &
  pid=$!
}
# Waits up to $2 tenths of a second for $1 to appear in the simulator's standard error.
wait_for_err() {
  for _ in $(seq 1 "$2"); do
    grep -q "$1" "$dir/err" && return 0
    sleep 0.1
  done
  return 1
}
# Waits for the simulator to end and sets status.
finish() {
  wait "$pid"
  status=$?
  pid=
}

printf 'button on\nwait 20\nkey select\nwait 100000\n' >"$dir/long.scn"

# SIGHUP: the final state is written, the status is 0, and the recording replays.
start "$dir/hup.scn" "$dir/long.scn"
sleep 2
kill -HUP "$pid"
finish
[ "$status" -eq 0 ] || fail "SIGHUP ended the simulator with status $status: $(cat "$dir/err")"
tail -1 "$dir/hup.scn" | grep -qx '# end of the recording' || fail "SIGHUP did not finish the recording"
"$runner" "$dir/hup.scn" >/dev/null || fail "the recording ended by SIGHUP does not replay"

# SIGKILL: the runner says the recording was cut short, and plays nothing.
start "$dir/killed.scn" "$dir/long.scn"
sleep 2
kill -KILL "$pid"
finish
"$runner" "$dir/killed.scn" >"$dir/out" 2>&1 && fail "a recording cut by SIGKILL passed: $(cat "$dir/out")"
grep -q "the recording ends without its final state" "$dir/out" || fail "the cut recording was not named: $(cat "$dir/out")"

# A full filesystem: 800 keys in one pump need more than 4 KiB.
{ printf 'button on\nwait 30\nrepeat 800\nkey cw\nend\nwait 100000\n'; } >"$dir/many.scn"
mkdir "$dir/small"
if mount -t tmpfs -o size=4k tmpfs "$dir/small" 2>/dev/null; then
  mounted=yes
  full="No space left on device"
  start "$dir/small/full.scn" "$dir/many.scn"
else
  # No right to mount: a file size limit gives the same write error.
  full="File too large"
  "$sim" --record "$dir/small/full.scn" --play "$dir/many.scn" >/dev/null 2>"$dir/err" &
  pid=$!
  prlimit --pid "$pid" --fsize=4096 || fail "cannot limit the file size"
fi
wait_for_err "the recording stopped: cannot write to '$dir/small/full.scn': $full" 100 ||
  fail "a full filesystem was not told while the window ran: $(cat "$dir/err")"
kill -TERM "$pid"
finish
[ "$status" -eq 1 ] || fail "a recording that could not be written ended with status $status"
"$runner" "$dir/small/full.scn" >"$dir/out" 2>&1 && fail "the cut recording passed: $(cat "$dir/out")"
grep -q "the recording ends without its final state" "$dir/out" || fail "the cut recording was not named: $(cat "$dir/out")"

# The recording's folder removed while it records.
mkdir "$dir/gone"
printf 'button on\nwait 60\nkey select\nwait 100000\n' >"$dir/later.scn"
start "$dir/gone/r.scn" "$dir/later.scn"
sleep 0.3
rm -rf "$dir/gone"
wait_for_err "was removed (or its folder)" 100 || fail "a removed folder was not told: $(cat "$dir/err")"
kill -TERM "$pid"
finish
[ "$status" -eq 1 ] || fail "a recording whose folder was removed ended with status $status"
echo "recorder_failures: passed"

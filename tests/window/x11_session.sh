#!/bin/sh
# SPDX-License-Identifier: MIT
# The simulator on a real X server (an Xvfb of its own): a session worked with synthetic X
# input and recorded with --record, cut short by SIGTERM, replays headless to the identical
# frame and state; a click right after a tooltip showed is not lost; the X connection killed
# still finishes the recording; -display opens the window with DISPLAY unset; and the window
# destroyed by another X client ends the simulator with status 0.
# Usage: x11_session.sh TQ4SIM TQ4-SCENARIO
set -u
# The whole script runs on an Xvfb of its own, which xvfb.py starts and removes afterwards.
if [ -z "${TQ4_XVFB_DISPLAY:-}" ]; then
  exec python3 "$(dirname "$0")/xvfb.py" -- "$0" "$@"
fi
sim=$1
runner=$2
dir=$(mktemp -d)
pids=
trap 'kill $pids 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
export XDG_RUNTIME_DIR="$dir"
# make test runs every test with Qt's offscreen platform; this one needs the X server.
unset QT_QPA_PLATFORM
fail() { echo "x11_session: $*" >&2; exit 1; }

# Waits for the simulator's window and sets X, Y (its client area's top-left) and WID.
find_window() {
  for _ in $(seq 1 300); do
    WID=$(xdotool search --name "Corvane Meridel TQ-4" 2>/dev/null | head -1)
    [ -n "$WID" ] && break
    sleep 0.1
  done
  [ -n "$WID" ] || fail "the window did not appear"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$WID")"
}
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }

"$sim" --record "$dir/session.scn" &
pid=$!
pids="$pids $pid"
find_window
xdotool windowfocus "$WID" 2>/dev/null
click 88 352              # ON
sleep 1.8
xdotool key F1; sleep 0.2
xdotool key F2; sleep 0.2
xdotool key Return; sleep 0.2
xdotool key ctrl+Right; sleep 0.2
click 435 156             # preset 1G
sleep 0.2
xdotool mousemove $((X + 513)) $((Y + 62)) mousedown 1 mousemove $((X + 540)) $((Y + 62)) sleep 0.05 \
  mousemove $((X + 470)) $((Y + 62)) sleep 0.05 mouseup 1
sleep 0.2
# Rest on the knob until its tooltip shows, then click AntiClockwise at once.
xdotool mousemove $((X + 156)) $((Y + 270)); sleep 1.2
click 273 297; sleep 0.3
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || fail "SIGTERM while recording ended with status $status"
grep -q '^key ccw$' "$dir/session.scn" || fail "the click on AntiClockwise after the tooltip was lost: $(cat "$dir/session.scn")"
grep -q '^expect lcd$' "$dir/session.scn" || fail "SIGTERM did not write the final state"
"$runner" "$dir/session.scn" || fail "the recorded session does not replay: $(sed -n '1,40p' "$dir/session.scn")"

# The X connection killed by another client while recording: the recording still gets its
# final state, and no leak is reported (status 1: the connection broke).
"$sim" --record "$dir/killed.scn" 2>"$dir/killed.err" &
pid=$!
pids="$pids $pid"
find_window
click 88 352
sleep 1
xdotool windowkill "$WID"
wait $pid
status=$?
grep -q "LeakSanitizer" "$dir/killed.err" && fail "a leak was reported when the X connection was killed: $(cat "$dir/killed.err")"
tail -1 "$dir/killed.scn" | grep -qx '# end of the recording' || fail "the X connection killed left the recording without its final state"
"$runner" "$dir/killed.scn" >/dev/null || fail "the recording of a killed X connection does not replay"

# Qt's -display option opens the window with DISPLAY unset.
env -u DISPLAY "$sim" -display "$DISPLAY" &
pid=$!
pids="$pids $pid"
find_window
kill -TERM $pid
wait $pid

"$sim" &
pid=$!
pids="$pids $pid"
find_window
click 88 352
sleep 1
xdotool windowclose "$WID"
for _ in $(seq 1 50); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
  kill -KILL $pid
  fail "the simulator ran on after its window was destroyed"
fi
wait $pid
status=$?
[ $status -eq 0 ] || fail "the destroyed window ended the simulator with status $status"
echo "x11_session: passed"

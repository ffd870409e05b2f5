#!/usr/bin/env bash
# The program end to end under a virtual X server: start ruviru on a new
# macro file, make a macro and an event through the dialogs with the mouse
# and the keyboard, save, quit; start it again on the file, add a second
# event to the macro it shows, save, quit. The file then holds the macro
# with both events, which it can only do if the second start showed them.
#
#   ruviru_e2e.sh <ruviru> <layout probe>
set -euo pipefail
ruviru=$1
probe=$2

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" "${TMPDIR:-/tmp}/ruviru_e2e_failure.png" &&
      echo "screen at the failure: ${TMPDIR:-/tmp}/ruviru_e2e_failure.png" >&2
  fi
  exit 1
}

# A display of our own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$probe" >"$work/layout" 2>/dev/null || fail "the layout probe failed"
at() { # identifier -> "x y"
  local xy
  xy=$(awk -v id="$1" '$1 == id { print $2, $3; exit }' "$work/layout")
  [ -n "$xy" ] || fail "no position for control $1"
  echo "$xy"
}
row() { # container row -> "x y"
  awk -v c="$1" -v r="$2" '$1 == "row" && $2 == c && $3 == r { print $4, $5; exit }' "$work/layout"
}
click() { # x y
  xdotool mousemove --sync $1 $2 click 1
  sleep 0.3
}
wait_window() { # title
  xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null
  sleep 0.5
}
wait_gone() { # title
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window \"$1\" stayed open"
}
start() { # macro file
  (cd "$work" && exec "$ruviru" "$1" >>"$work/ruviru.log" 2>&1) &
  app_pid=$!
  timeout 20 bash -c "$(declare -f); wait_window DavErudaz" || fail "the main window did not show"
}
quit() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}
new_event() { # name resource
  click $(at 15009)
  timeout 20 bash -c "$(declare -f); wait_window 'Event Properties'" || fail "no event dialog"
  xdotool type --delay 20 "$1"            # the name field has the focus
  click $(at 15023)                        # the resource field
  xdotool type --delay 20 "$2"
  click $(at 15029)                        # Rexx
  click $(at 15026)                        # OK
  wait_gone "Event Properties"
}

file=macros.odb

# First run: a new file.
start "$file"
click $(at 15005)                          # macro New
timeout 20 bash -c "$(declare -f); wait_window 'DavErudaz - Macro Event'" || fail "no macro dialog"
xdotool type --delay 20 "Evening"
click $(at 15040)                          # the description field
xdotool type --delay 20 "Made at the keyboard"
click $(at 15038)                          # Ok
wait_gone "DavErudaz - Macro Event"
click $(row 15002 0)                       # select the new macro
new_event "Hello" "hello.rexx world"
click $(at 15014)                          # Save
sleep 0.5
quit
[ -f "$work/$file" ] || fail "Save wrote no file"
grep -qx "Evening" "$work/$file" || fail "the macro is not in the file"
grep -qx "Hello" "$work/$file" || fail "the event is not in the file"

# Second run: the macro is there; it gets a second event.
start "$file"
click $(row 15002 0)
new_event "World" "world.rexx"
click $(at 15014)
sleep 0.5
quit

grep -qx "Evening" "$work/$file" || fail "the macro is gone"
grep -qx "Made at the keyboard" "$work/$file" || fail "the description is gone"
grep -qx "Hello" "$work/$file" || fail "the first event is gone: the second start did not show it"
grep -qx "World" "$work/$file" || fail "the second event was not added to the loaded macro"
grep -qx "hello.rexx world" "$work/$file" || fail "the first event's resource is gone"
[ "$(grep -c '^tRexx$' "$work/$file")" -eq 2 ] || fail "the event kinds are wrong"
[ "$(grep -c '^Evening$' "$work/$file")" -eq 1 ] || fail "there should be one macro"
echo "end-to-end: passed"

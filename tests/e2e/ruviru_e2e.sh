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

source "$(dirname "$0")/../../tools/xsession.sh"
xsession_scratch

xsession_start "$probe"

start() { # macro file
  (cd "$work" && exec "$ruviru" "$1" >>"$work/ruviru.log" 2>&1) &
  app_pid=$!
  wait_window DavErudaz
}
quit() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}
new_event() { # name resource
  click $(at 15009)
  wait_window "Event Properties"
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
wait_window "DavErudaz - Macro Event"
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

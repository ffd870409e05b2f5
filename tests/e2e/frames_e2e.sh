#!/usr/bin/env bash
# The program under a virtual X server with a window manager (openbox): the
# main window, the macro dialog and the event dialog each stand with the top
# left corner of the manager's frame where the program places them, and
# Escape closes each dialog.
#
#   frames_e2e.sh <ruviru> <layout probe>
set -euo pipefail
ruviru=$1
probe=$2

source "$(dirname "$0")/../../tools/xsession.sh"
xsession_scratch

xsession_start "$probe" openbox --sm-disable

placed() { # window title, x, y (the screen is 1024 pixels high)
  local at
  at=$(frame_at "$1")
  [ "$at" = "$2 $3" ] || fail "the frame of \"$1\" stands at $at, not at $2 $3"
}

(cd "$work" && exec "$ruviru" >"$work/ruviru.log" 2>&1) &
app_pid=$!
wait_window DavErudaz
placed DavErudaz 179 93

click $(at 15005)                          # macro New
wait_window "DavErudaz - Macro Event"
placed "DavErudaz - Macro Event" 116 47
xdotool key Escape
wait_gone "DavErudaz - Macro Event"

click $(at 15009)                          # event New
wait_window "Event Properties"
placed "Event Properties" 30 32
xdotool key Escape
wait_gone "Event Properties"

xdotool search --onlyvisible --name "^DavErudaz\$" >/dev/null || fail "the main window went with the dialogs"
echo "frames under a window manager: passed"

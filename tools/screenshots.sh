#!/usr/bin/env bash
# Starts ruviru under a virtual X server on the demonstration macro file and
# saves pictures of the main window and of each dialog in build/screenshots/;
# then does the same under a window manager (openbox), with the frames in
# the pictures, in build/screenshots/openbox/, and checks that each window's
# frame stands where the program places it.
#
#   tools/screenshots.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=build/screenshots

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ruviru e2e_layout_probe >/dev/null

work=
app_pid=
source tools/xsession.sh
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  app_pid=
  xsession_stop
  [ -n "$work" ] && rm -rf "$work"
  work=
}
trap cleanup EXIT

ruviru=$(realpath "$build/app/ruviru")

# One session: pictures into `dir`; `frame` is "-frame" under a window
# manager; the rest names the window manager.
session() { # dir, frame option, window manager command...
  local dir=$1 frame=$2
  shift 2
  mkdir -p "$dir"
  work=$(mktemp -d)
  xsession_start "$build/tests/e2e_layout_probe" "$@"

  shot() { # window title, file name
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
    [ -n "$id" ] || fail "no window \"$1\" to picture"
    import $frame -window "$id" "$dir/$2"
    echo "$dir/$2"
  }
  # Under a window manager: the frame's top left corner where the program
  # put it (the screen is 1024 pixels high).
  placed() { # window title, x, y
    [ -n "$frame" ] || return 0
    local at
    at=$(frame_at "$1")
    [ "$at" = "$2 $3" ] || fail "the frame of \"$1\" stands at $at, not at $2 $3"
    echo "  frame of \"$1\" at $at"
  }
  # The window of a dialog that a button opens, then Cancel.
  dialog() { # button, title, file name, Cancel button, x, y
    click $(at "$1")
    wait_window "$2"
    placed "$2" "$5" "$6"
    shot "$2" "$3"
    click $(at "$4")
    wait_gone "$2"
  }

  # A copy of the file, shown under the same name as ./run.sh shows it.
  mkdir -p "$work/examples"
  cp examples/demo.odb "$work/examples/demo.odb"
  (cd "$work" && exec "$ruviru" examples/demo.odb >"$work/ruviru.log" 2>&1) &
  app_pid=$!
  wait_window DavErudaz
  placed DavErudaz 179 93
  click $(row 15002 0)                       # the first macro
  click $(row 15003 0)                       # its first event
  shot DavErudaz main-window.png
  dialog 15005 "DavErudaz - Macro Event" macro-new.png 15039 116 47
  dialog 15007 "DavErudaz - Macro Event" macro-edit.png 15067 116 47
  dialog 15009 "Event Properties" event-new.png 15027 30 32
  dialog 15011 "Event Properties" event-edit.png 15055 30 32
  click $(at 15013)                          # Load
  wait_window "Load macro file"
  shot "Load macro file" load-dialog.png
  xdotool key Escape
  cleanup
}

session "$out" ""
session "$out/openbox" -frame openbox --sm-disable

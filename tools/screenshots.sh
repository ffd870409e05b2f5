#!/usr/bin/env bash
# Starts ruviru under a virtual X server on the demonstration macro file and
# saves pictures of the main window and of each dialog in build/screenshots/.
#
#   tools/screenshots.sh [build directory, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=build/screenshots

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target ruviru e2e_layout_probe >/dev/null
mkdir -p "$out"

work=$(mktemp -d)
app_pid=
source tools/xsession.sh
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT

xsession_start "$build/tests/e2e_layout_probe"

shot() { # window title, file name
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$id" ] || fail "no window \"$1\" to picture"
  import -window "$id" "$out/$2"
  echo "$out/$2"
}

# The window of a dialog that a button opens, then Cancel.
dialog() { # button, title, file name, Cancel button
  click $(at "$1")
  wait_window "$2"
  shot "$2" "$3"
  click $(at "$4")
  wait_gone "$2"
}

# A copy of the file, shown under the same name as ./run.sh shows it.
mkdir -p "$work/examples"
cp examples/demo.odb "$work/examples/demo.odb"
ruviru=$(realpath "$build/app/ruviru")
(cd "$work" && exec "$ruviru" examples/demo.odb >"$work/ruviru.log" 2>&1) &
app_pid=$!
wait_window DavErudaz
click $(row 15002 0)                       # the first macro
click $(row 15003 0)                       # its first event
shot DavErudaz main-window.png
dialog 15005 "DavErudaz - Macro Event" macro-new.png 15039
dialog 15007 "DavErudaz - Macro Event" macro-edit.png 15067
dialog 15009 "Event Properties" event-new.png 15027
dialog 15011 "Event Properties" event-edit.png 15055
click $(at 15013)                          # Load
wait_window "Load macro file"
shot "Load macro file" load-dialog.png
xdotool key Escape

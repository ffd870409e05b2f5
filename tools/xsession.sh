# Shell functions for driving the program under a virtual X server (sourced
# by the end-to-end test and tools/screenshots.sh). The caller sets `work`
# (a scratch directory) and calls xsession_stop on exit, or lets
# xsession_scratch do both.
#
#   xsession_scratch                 a new scratch directory in `work`; on
#                                    exit the program (`app_pid`, when set)
#                                    and the session stop and it goes
#   xsession_start <layout probe> [window manager command...]
#                                    starts Xvfb (1280 x 1024), exports DISPLAY,
#                                    starts the window manager if one is named
#                                    (for example openbox), runs the probe
#   at <identifier>                  "x y" of a control, as the probe saw it
#   row <container> <row>            "x y" of a container's row
#   click <x> <y>                    a left click there
#   wait_window <title>              waits until a window with that title shows
#   wait_gone <title>                waits until it has gone
#   frame_at <title>                 "x y" of the top left corner of the window
#                                    manager's frame around that window

xvfb_pid=
wm_pid=

fail() {
  echo "FAILED: $*" >&2
  if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    local shot="${TMPDIR:-/tmp}/ruviru_failure.png"
    import -window root "$shot" 2>/dev/null && echo "the screen at the failure: $shot" >&2
  fi
  exit 1
}

xsession_start() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY
  local probe=$1
  shift
  if [ $# -gt 0 ]; then
    # Its settings and caches in the scratch directory: the system's defaults.
    mkdir -p "$work/.wm"
    HOME="$work/.wm" XDG_CONFIG_HOME="$work/.wm/config" XDG_CACHE_HOME="$work/.wm/cache" "$@" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || fail "the window manager $1 did not start"
  fi
  "$probe" >"$work/layout" 2>/dev/null || fail "the layout probe failed"
}

xsession_scratch() {
  work=$(mktemp -d)
  app_pid=
  trap _xsession_scratch_end EXIT
}

_xsession_scratch_end() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  xsession_stop
  rm -rf "$work"
}

xsession_stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  wm_pid=
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

at() {
  local xy
  xy=$(awk -v id="$1" '$1 == id { print $2, $3; exit }' "$work/layout")
  [ -n "$xy" ] || fail "no position for control $1"
  echo "$xy"
}

row() {
  local xy
  xy=$(awk -v c="$1" -v r="$2" '$1 == "row" && $2 == c && $3 == r { print $4, $5; exit }' "$work/layout")
  [ -n "$xy" ] || fail "no position for row $2 of $1"
  echo "$xy"
}

click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.3
}

wait_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null || fail "the window \"$1\" did not show"
  sleep 0.5
}

wait_gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window \"$1\" stayed open"
}

frame_at() {
  local id x y extents left top
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$id" ] || fail "no window \"$1\""
  read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                            END { print x, y }')
  # left, right, top, bottom; none without a window manager
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS([A-Z]*) = //p')
  IFS=', ' read -r left _ top _ <<<"${extents:-0, 0, 0, 0}"
  echo "$((x - left)) $((y - top))"
}

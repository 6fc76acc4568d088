#!/usr/bin/env bash
# Full screen on an empty scene: a top-most window covering each of two monitors, each cleared every pass.
# Once the input devices hold the keyboard and mouse, ordinary keys, clicks and mouse moves no longer reach
# the windows; the exit key ends the saver.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
empty_scene
start_xvfb
title="Orvanel [QEL 3D]"

# wait_frames: lets the saver draw a few passes.
open_saver() {
    start_saver /s
    if ! wait_windows "$title" 2 10; then
        fail "/s: two saver windows did not appear"
        return 1
    fi
    sleep 1.5
    return 0
}

# The windows and what they show.
if open_saver; then
    geometries=$(for w in $(saver_windows "$title"); do geometry "$w"; done | sort)
    expected=$(printf '%s\n%s\n' "$MONITOR0" "$MONITOR1" | sort)
    [ "$geometries" = "$expected" ] && pass "a window covers each monitor" ||
        fail "window geometries: $geometries, expected: $expected"
    for w in $(saver_windows "$title"); do
        state=$(xprop -id "$w" _NET_WM_STATE 2>/dev/null)
        case "$state" in
        *ABOVE*) pass "window $w is kept above" ;;
        *) echo "note: window $w has no _NET_WM_STATE_ABOVE ($state)" ;;
        esac
    done
    shot="$e2e_dir/fullscreen.png"
    screenshot "$shot"
    for spot in "320 384" "100 700" "830 240" "1000 470"; do
        colour=$(pixel "$shot" $spot)
        [ "$colour" = "0,0,0" ] && pass "cleared black at ($spot)" || fail "at ($spot): $colour, expected black"
    done
    wait_saver_exit 1; [ "$exit_status" = running ] && pass "still running while idle" || fail "ended by itself"

    xdotool mousemove 300 300 2>/dev/null
    sleep 0.3
    xdotool key a click 1
    for x in 101 102 103 104 105 106 107; do
        xdotool mousemove "$x" 200
        sleep 0.1
    done
    wait_saver_exit 1; [ "$exit_status" = running ] && pass "keys, clicks and mouse moves go to the input devices" ||
        fail "ended on input that the input devices hold: $exit_status"
    xdotool key space
    wait_saver_exit 10; status=$exit_status
    [ "$status" = 0 ] && pass "the exit key ends it" || fail "after the exit key: $status"
fi

finish

#!/usr/bin/env bash
# The test window on an empty scene: 600 x 400 with the saver's title, cleared black; keys other than the
# exit keys, clicks and mouse moves do not end it.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
empty_scene
start_xvfb
title="Orvanel [QEL 3D]"

start_saver /t
if wait_windows "$title" 1 10; then
    window=$(saver_windows "$title" | head -1)
    read -r w h x y <<<"$(geometry "$window")"
    [ "$w $h" = "600 400" ] && pass "client area is 600 x 400" || fail "client area $w x $h"
    name=$(xprop -id "$window" WM_NAME)
    [ "$name" = 'WM_NAME(STRING) = "Orvanel [QEL 3D]"' ] || [ "$name" = 'WM_NAME(UTF8_STRING) = "Orvanel [QEL 3D]"' ] &&
        pass "titled \"$title\"" || fail "title: $name"
    [ "$(saver_windows "$title" | wc -l)" = 1 ] && pass "one window" || fail "more than one window"
    sleep 1
    shot="$e2e_dir/test-window.png"
    screenshot "$shot"
    colour=$(pixel "$shot" $((x + 300)) $((y + 200)))
    [ "$colour" = "0,0,0" ] && pass "the window is cleared black" || fail "window centre: $colour"

    xdotool mousemove $((x + 100)) $((y + 100))
    sleep 0.2
    xdotool key a key Escape key F1
    xdotool click 1 click 3
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((x + 100 + i * 7)) $((y + 100 + i))
        sleep 0.1
    done
    wait_saver_exit 2; [ "$exit_status" = running ] && pass "keys, clicks and mouse moves do not end it" ||
        fail "the test window ended on input"
    # Closing the window ends the program.
    xdotool windowkill "$window" 2>/dev/null || kill "$saver_pid"
    wait_saver_exit 10; status=$exit_status
    [ "$status" != running ] && pass "ends when its window goes" || fail "still running after its window went"
else
    fail "/t: no window titled \"$title\""
fi
finish

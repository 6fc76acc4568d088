#!/usr/bin/env bash
# The shipped show in full screen on two monitors that split a 1664x768 screen (1024x768 and 640x480; a
# monitor without a mode of at least 640x400 gets no screen device), with the test clock at 40 ms a pass: at
# 3 s each screen device's image shows the glyph rain over at least 6 of its 9 tiles.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=40 ORVANEL_TEST_SHOTS="3" ORVANEL_MONITORS="1024x768+0+0,640x480+1024+0"
start_xvfb 1664x768x24

start_saver /s
if wait_shots 120 3 && wait_for 20 test -s "$(shot 3 1)"; then
    for screen in "0 1024 768" "1 640 480"; do
        read -r s w h <<<"$screen"
        n=$(frames tiles "$(shot 3 "$s")" green 10 "$w" "$h" 0 0)
        at_least "$n" 6 && pass "monitor $s: green glyphs in $n of 9 tiles" ||
            fail "monitor $s: green glyphs in only $n tiles"
    done
else
    fail "no shot of both monitors"
fi
xdotool key space
wait_saver_exit 30
[ "$exit_status" = 0 ] && pass "the exit key ends it cleanly" || fail "exit status $exit_status"
sanitizer_report && fail "a sanitizer report in the output"
finish

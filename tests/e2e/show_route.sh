#!/usr/bin/env bash
# The shipped show in full screen on one 1024x768 monitor over the built-in route, with the test clock at
# 80 ms a pass (120 s of route in 1,500 passes): the first five drawings are black (the scene loads in the
# sixth); at 3 s green glyphs fall over at least 6 of the 9 tiles of the screen, and half a second later the
# picture has moved on; at 6 s picture plates show in the central third and there is no shell yet; at 40 s
# the shell's blue covers most tiles, and at 120 s it has closed again.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=80 ORVANEL_TEST_SHOTS="p1,p2,p3,p4,p5,3,3.5,6,40,120"
start_xvfb
full="1024 768 0 0"
centre="341 256 341 256"

start_saver /s
if wait_shots 240 p5; then
    lit=0
    for p in p1 p2 p3 p4 p5; do
        lit=$((lit + $(frames count "$(shot $p)" lit $full)))
    done
    [ "$lit" = 0 ] && pass "the first five drawings are black" || fail "$lit lit pixels in the first five drawings"
fi
if wait_shots 240 3 3.5; then
    n=$(frames tiles "$(shot 3)" green 20 $full)
    at_least "$n" 6 && pass "3 s: green glyphs in $n of 9 tiles" || fail "3 s: green glyphs in only $n tiles"
    d=$(frames differ "$(shot 3)" "$(shot 3.5)" $full)
    at_least "$d" 0.01 && pass "3 s and 3.5 s differ ($d of the pixels)" || fail "3 s and 3.5 s: only $d differ"
fi
if wait_shots 240 6; then
    n=$(frames count "$(shot 6)" plate $centre)
    at_least "$n" 100 && pass "6 s: $n plate pixels in the central third" || fail "6 s: $n plate pixels in the centre"
    n=$(frames tiles "$(shot 6)" blue 2000 $full)
    at_most "$n" 1 && pass "6 s: no shell yet ($n blue tiles)" || fail "6 s: $n blue tiles before the shell opens"
fi
if wait_shots 240 40; then
    n=$(frames tiles "$(shot 40)" blue 2000 $full)
    at_least "$n" 7 && pass "40 s: the shell's blue over $n of 9 tiles" || fail "40 s: blue over $n tiles only"
fi
if wait_shots 240 120; then
    n=$(frames tiles "$(shot 120)" blue 2000 $full)
    at_most "$n" 1 && pass "120 s: the shell has closed ($n blue tiles)" || fail "120 s: $n blue tiles"
    n=$(frames tiles "$(shot 120)" green 20 $full)
    at_least "$n" 6 && pass "120 s: the rain goes on ($n tiles)" || fail "120 s: green glyphs in $n tiles only"
fi
xdotool key space
wait_saver_exit 30
[ "$exit_status" = 0 ] && pass "the exit key ends it cleanly" || fail "exit status $exit_status"
sanitizer_report && fail "a sanitizer report in the output"
finish

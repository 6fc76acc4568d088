#!/usr/bin/env bash
# Beams and plates (type 40, which the built-in scene does not place) in a composed scene through
# ORVANEL_TEST_SCENE, with the test clock at 40 ms a pass: at 6 s the beams' bright sprites run on screen and
# the faint plates they traced stand in the central third; before the scene loads the screen is black.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=40 ORVANEL_TEST_SHOTS="p5,6"
compose plate-shell "$e2e_dir/plates.bin"
export ORVANEL_TEST_SCENE="$e2e_dir/plates.bin"
start_xvfb

start_saver /s
if wait_shots 120 p5 6; then
    n=$(frames count "$(shot p5)" lit 1024 768 0 0)
    [ "$n" = 0 ] && pass "black before the load" || fail "$n lit pixels before the load"
    n=$(frames count "$(shot 6)" bright 1024 768 0 0)
    at_least "$n" 30 && pass "6 s: $n bright beam pixels" || fail "6 s: only $n bright beam pixels"
    n=$(frames count "$(shot 6)" dim 341 256 341 256)
    at_least "$n" 100 && pass "6 s: $n faint plate pixels in the central third" ||
        fail "6 s: only $n faint plate pixels in the centre"
fi
xdotool key space
wait_saver_exit 30
[ "$exit_status" = 0 ] && pass "the exit key ends it cleanly" || fail "exit status $exit_status"
sanitizer_report && fail "a sanitizer report in the output"
finish

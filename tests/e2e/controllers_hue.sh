#!/usr/bin/env bash
# A curve controller in a composed scene through ORVANEL_TEST_SCENE: the box ahead of the camera has a
# looping controller of its surface's hue (keys 2 s apart from 0 to 1, a full turn of the colour wheel every
# 6 s). The controller starts in the first frame after the load (pass 7, 0.24 s at 40 ms a pass), so at app
# time t the box's mean hue in the shots is (t - 0.24) / 6 turns, also after the loop has begun again.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=40 ORVANEL_TEST_SHOTS="1.24,2.74,4.24,5.74,7.24"
compose hue-loop "$e2e_dir/hue.bin"
export ORVANEL_TEST_SCENE="$e2e_dir/hue.bin"
start_xvfb

start_saver /s
if wait_shots 120 1.24 2.74 4.24 5.74 7.24; then
    for t in 1.24 2.74 4.24 5.74 7.24; do
        want=$(awk -v t="$t" 'BEGIN { h = (t - 0.24) / 6 * 360; printf "%.1f", h - 360 * int(h / 360) }')
        got=$(frames hue "$(shot "$t")" 200 200 412 284)
        awk -v a="$got" -v b="$want" 'BEGIN { d = a - b; if (d < 0) d = -d; if (d > 180) d = 360 - d;
            exit !(a != "none" && d <= 15) }' && pass "$t s: the box's hue $got (the curve gives $want)" ||
            fail "$t s: the box's hue $got, the curve gives $want"
    done
fi
xdotool key space
wait_saver_exit 30
[ "$exit_status" = 0 ] && pass "the exit key ends it cleanly" || fail "exit status $exit_status"
sanitizer_report && fail "a sanitizer report in the output"
finish

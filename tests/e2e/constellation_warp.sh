#!/usr/bin/env bash
# The constellation tracker in a composed scene through ORVANEL_TEST_SCENE, with the test clock at 40 ms a
# pass: "ORION", camera relative straight ahead of a camera flying its route in cell 6, brightens while the
# view rests on it (its glow grows for 3 s, then holds); with the steering key (Q, a roll key) held from the
# start the warp begins once it has been looked at for 6 s (about 6.3 s of app time) and, 14 s later, puts the
# viewer onto the route of its target cell 63, where a green box stands ahead: not in sight before the warp
# nor during it (18.5 s), in sight at 24 s. (The warp's dimming needs the camera outside cell 6; this route
# stays inside, so it keeps its glow, as the tracker's unit tests show.)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=40 ORVANEL_TEST_SHOTS="0.6,2.5,3.5,5,18.5,24"
compose constellation "$e2e_dir/constellation.bin"
export ORVANEL_TEST_SCENE="$e2e_dir/constellation.bin"
start_xvfb
centre="300 300 362 234"

start_saver /s
if wait_windows "$title" 1 30; then
    window=$(saver_windows "$title" | head -1)
    xdotool windowfocus "$window" 2>/dev/null
    xdotool keydown q
fi
if wait_shots 120 0.6 2.5 3.5 5; then
    early=$(frames brightness "$(shot 0.6)" $centre)
    mid=$(frames brightness "$(shot 2.5)" $centre)
    held=$(frames brightness "$(shot 3.5)" $centre)
    at_least "$mid" "$(awk -v e="$early" 'BEGIN { print 4 * e + 0.5 }')" &&
        pass "ORION brightens while looked at ($early at 0.6 s, $mid at 2.5 s)" ||
        fail "ORION does not brighten: $early at 0.6 s, $mid at 2.5 s"
    at_least "$held" "$mid" && pass "and glows on at 3.5 s ($held)" || fail "ORION at 3.5 s: $held, below $mid"
    n=$(frames count "$(shot 5)" green 1024 768 0 0)
    [ "$n" = 0 ] && pass "no green box in sight before the warp" || fail "$n green pixels before the warp"
fi
if wait_shots 120 18.5 24; then
    n=$(frames count "$(shot 18.5)" green 1024 768 0 0)
    [ "$n" = 0 ] && pass "no green box in sight during the warp" || fail "$n green pixels during the warp"
    n=$(frames count "$(shot 24)" green 1024 768 0 0)
    at_least "$n" 500 && pass "after the warp the viewer flies in cell 63: $n green pixels of its box" ||
        fail "after the warp: only $n green pixels, no box of cell 63"
fi
xdotool keyup q
xdotool key space
wait_saver_exit 30
[ "$exit_status" = 0 ] && pass "the exit key ends it cleanly" || fail "exit status $exit_status"
sanitizer_report && fail "a sanitizer report in the output"
finish

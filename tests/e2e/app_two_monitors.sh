#!/usr/bin/env bash
# Full screen on two monitors, on an empty scene: the application's frames run on both screen devices (black,
# as the empty world is), the saver keeps drawing while idle, and it ends on its exit key with a clean exit
# (the sanitizers report leaks and faults through the exit status).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
empty_scene
start_xvfb
title="Orvanel [QEL 3D]"

# cpu_ticks PID: user plus system time of the process, in clock ticks.
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null
}

start_saver /s
if wait_windows "$title" 2 10; then
    sleep 2
    shot="$e2e_dir/two.png"
    screenshot "$shot"
    # Spots inside the first monitor, inside the second, and at both sides of their border.
    for spot in "320 384" "5 760" "639 10" "641 10" "830 240" "1020 470"; do
        colour=$(pixel "$shot" $spot)
        [ "$colour" = "0,0,0" ] && pass "black at ($spot)" || fail "at ($spot): $colour, expected black"
    done
    before=$(cpu_ticks "$saver_pid")
    sleep 2
    after=$(cpu_ticks "$saver_pid")
    if saver_running; then
        pass "still drawing after four seconds"
        [ -n "$before" ] && [ -n "$after" ] && [ "$after" -gt "$before" ] && pass "frames keep running" ||
            fail "no processor time spent while idle ($before, $after): no frames"
    else
        fail "ended by itself"
    fi
    xdotool key space
    wait_saver_exit 15
    [ "$exit_status" = 0 ] && pass "the exit key ends it cleanly" || fail "exit status after the exit key: $exit_status"
    sanitizer_report &&
        fail "sanitizer report in the output" || pass "no sanitizer report"
else
    fail "/s: two saver windows did not appear"
fi
finish

#!/usr/bin/env bash
# The settings modes (/c, with or without a parent, and no switch at all) open the settings dialog; a parent
# that names no existing window is ignored, and Escape ends the program with status 0.
source "$(dirname "$0")/settings_common.bash"
start_xvfb

for args in "/c" "-C:1234" "/c 1234" ""; do
    if [ -n "$args" ]; then
        start_saver $args
    else
        start_saver
    fi
    dialog=$(wait_window "Orvanel \[QEL 3D\]")
    if [ -z "$dialog" ]; then
        fail "\"$args\": no settings dialog"
        kill "$saver_pid" 2>/dev/null
        wait_exit 5
        continue
    fi
    pass "\"$args\" opens the settings dialog"
    press_key "$dialog" Escape
    wait_exit 10
    [ "$exit_status" = 0 ] && pass "\"$args\" ends with 0 on Escape" || fail "\"$args\": $exit_status"
done
exit $((failures > 0))

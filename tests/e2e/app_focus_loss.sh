#!/usr/bin/env bash
# Full screen on two monitors loses the foreground to another program's window: the full-screen devices are
# lost, the saver stops, and every device object is released from lost devices without a leak or fault.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
start_xvfb
title="Orvanel [QEL 3D]"

start_saver /s
if wait_windows "$title" 2 10; then
    sleep 2
    xmessage -geometry 200x80+700+600 -name orvanel-foreign "foreign" >/dev/null 2>&1 &
    foreign_pid=$!
    foreign=""
    for _ in $(seq 50); do
        foreign=$(xdotool search --onlyvisible --classname orvanel-foreign 2>/dev/null | head -1)
        [ -n "$foreign" ] && break
        sleep 0.1
    done
    if [ -n "$foreign" ]; then
        xdotool windowfocus --sync "$foreign" 2>/dev/null || xdotool windowfocus "$foreign"
        wait_saver_exit 15
        [ "$exit_status" = 0 ] && pass "the foreground loss ends it cleanly" ||
            fail "exit status after the foreground loss: $exit_status"
        sanitizer_report &&
            fail "sanitizer report in the output" || pass "no sanitizer report"
    else
        fail "the foreign window did not appear"
    fi
    kill "$foreign_pid" 2>/dev/null
else
    fail "/s: two saver windows did not appear"
fi
finish

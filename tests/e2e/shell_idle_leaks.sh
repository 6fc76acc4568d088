#!/usr/bin/env bash
# Ten idle seconds of full screen on two monitors, then the exit key: the program ends cleanly and, in the
# sanitized build, AddressSanitizer finds no leak or error on the way out.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
start_xvfb
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
title="Orvanel [QEL 3D]"

start_saver /s
if wait_windows "$title" 2 10; then
    wait_saver_exit 10; [ "$exit_status" = running ] && pass "ten idle seconds" || fail "ended while idle"
    xdotool mousemove 300 300 key space
    wait_saver_exit 20; status=$exit_status
    [ "$status" = 0 ] && pass "ends with status 0" || fail "status $status"
    if grep -q "Sanitizer" "$e2e_dir/saver.log"; then
        fail "sanitizer report"
    else
        pass "no sanitizer report"
    fi
else
    fail "no saver windows"
fi
finish

#!/usr/bin/env bash
# The settings modes (/c, with or without a parent, and no switch at all) end by themselves with status 0.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
start_xvfb

for args in "/c" "-C:1234" "/c 1234" ""; do
    if [ -n "$args" ]; then
        start_saver $args
    else
        start_saver
    fi
    wait_saver_exit 20; status=$exit_status
    [ "$status" = 0 ] && pass "\"$args\" exits with 0" || fail "\"$args\": $status"
    stop_saver
done
finish

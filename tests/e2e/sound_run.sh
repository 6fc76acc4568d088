#!/usr/bin/env bash
# The sound system over a whole run: with SDL's disk audio driver the saver opens the output at 44.1 kHz,
# 16-bit stereo once its screens are open, stays silent while nothing asks for a sound, and on its exit key
# ends its notification thread and closes the output (the program ends, the file is complete).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
start_xvfb
title="Orvanel [QEL 3D]"
raw="$e2e_dir/mix.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw"

start_saver /s
if wait_windows "$title" 1 10; then
    sleep 2
    xdotool key space
    wait_saver_exit 10
    [ "$exit_status" = 0 ] && pass "ends on its exit key" || fail "after its exit key: $exit_status"
    if [ -s "$raw" ]; then
        bytes=$(stat -c %s "$raw")
        [ $((bytes % 4)) = 0 ] && pass "whole 16-bit stereo frames" || fail "$bytes bytes is not whole frames"
        seconds=$((bytes / 176400))
        [ "$seconds" -ge 1 ] && [ "$seconds" -le 30 ] && pass "about ${seconds} s of 44.1 kHz output" ||
            fail "$bytes bytes of output for a run of a few seconds"
        peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$raw" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
        [ "$peak" = "0.000000" ] && pass "silent while no sound is asked for" || fail "peak $peak without a sound"
    else
        fail "no audio written to $raw"
    fi
else
    fail "/s: no window titled \"$title\""
fi
finish

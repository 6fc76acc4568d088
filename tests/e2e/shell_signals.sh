#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the full-screen saver and the test window through their own way out: exit
# code 0 within a second, with a clean sanitizer log; the settings dialog closes as its close button would.
# Without a reachable X display the program says so in one line and fails.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
start_xvfb
title="Orvanel [QEL 3D]"
# Job control: the saver starts as a job of its own, without the SIGINT a background command ignores.
set -m

# now_ms: the time in milliseconds.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

for mode in /s /t /c; do
    signals="TERM INT HUP"
    [ "$mode" = /c ] && signals=TERM
    for signal in $signals; do
        wanted=2
        [ "$mode" != /s ] && wanted=1
        start_saver "$mode"
        if ! wait_windows "$title" "$wanted" 30; then
            fail "$mode: no window to signal"
            stop_saver
            continue
        fi
        # Let it draw for a moment first.
        sleep 1
        sent=$(now_ms)
        kill -s "$signal" "$saver_pid"
        wait_saver_exit 2
        took=$(($(now_ms) - sent))
        if [ "$exit_status" = running ]; then
            fail "$mode SIG$signal: still running after 2 s"
            stop_saver
            continue
        fi
        [ "$exit_status" = 0 ] && pass "$mode SIG$signal: exit code 0" || fail "$mode SIG$signal: exit code $exit_status"
        [ "$took" -lt 1000 ] && pass "$mode SIG$signal: ended within $took ms" ||
            fail "$mode SIG$signal: took $took ms"
        if sanitizer_report; then
            fail "$mode SIG$signal: sanitizer report"
            cat "$e2e_dir/saver.log" >&2
        else
            pass "$mode SIG$signal: clean sanitizer log"
        fi
    done
done

# No X display: one clear line on standard error, a failing exit code, and no window anywhere.
for display in "" ":$((RANDOM % 1000 + 5000))"; do
    DISPLAY="$display" "$ORVANEL" /s >"$e2e_dir/out.log" 2>"$e2e_dir/err.log"
    status=$?
    lines=$(wc -l <"$e2e_dir/err.log")
    message=$(head -1 "$e2e_dir/err.log")
    what=${display:-unset}
    [ "$status" != 0 ] && pass "DISPLAY $what: exit code $status" || fail "DISPLAY $what: exit code 0"
    [ "$lines" = 1 ] && [[ "$message" == *"cannot open the X display"* ]] &&
        pass "DISPLAY $what: \"$message\"" || fail "DISPLAY $what: standard error was: $(cat "$e2e_dir/err.log")"
done
finish

#!/usr/bin/env bash
# Keyboard and mouse while the saver holds them: in full screen the flight keys, F1, mouse motion and clicks
# go to the flight and do not end it, while the space bar and HOME do; with "Interrupt on Any Input" set
# in the settings any held key ends it; in the test window only the space bar and HOME end it.
set -u
: "${ORVANEL:?ORVANEL must name the built program}"

work=$(mktemp -d /tmp/orvanel-input-XXXXXX)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/orvanel"
export SDL_AUDIODRIVER=dummy
title="Orvanel [QEL 3D]"
saver=""
xvfb=""
failures=0

cleanup() {
    [ -n "$saver" ] && kill "$saver" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

fifo="$work/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension RANDR +extension GLX 3>"$fifo" \
    >"$work/xvfb.log" 2>&1 &
xvfb=$!
display=""
read -r -t 20 display <"$fifo"
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

# settings INTERRUPT: the settings store with "Interrupt on Any Input" as given.
settings() {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\r\n"Interrupt on Any Input"=dword:%08x\r\n' \
        "$1" >"$XDG_CONFIG_HOME/orvanel/user.reg"
}

# open MODE: starts the saver and waits until its window is shown and has the input focus, and a moment more
# for the input devices to be acquired in the first frames.
open() {
    "$ORVANEL" "$1" >"$work/saver.log" 2>&1 &
    saver=$!
    local i w=""
    for i in $(seq 100); do
        w=$(xdotool search --onlyvisible --name "^${title//[/\\[}\$" 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.1
    done
    [ -n "$w" ] || { fail "$1: no window"; return 1; }
    xdotool windowfocus --sync "$w" 2>/dev/null
    sleep 1.5
    running || { fail "$1: ended before any input"; return 1; }
}

running() { [ -n "$saver" ] && kill -0 "$saver" 2>/dev/null; }

# ended SECONDS: true when the saver ended within the time, with status 0.
ended() {
    local i
    for i in $(seq $(($1 * 10))); do
        if ! running; then
            wait "$saver"
            local status=$?
            saver=""
            [ "$status" = 0 ] && return 0
            echo "exit status $status" >&2
            return 1
        fi
        sleep 0.1
    done
    return 1
}

stop() {
    if running; then
        kill "$saver" 2>/dev/null
        wait "$saver" 2>/dev/null
    fi
    saver=""
}

flight_input() {
    for key in F1 F1 s KP_Up KP_Begin Left Up q e c z r v Prior Next KP_Multiply KP_Divide Escape F6 a; do
        xdotool key "$key"
        sleep 0.05
    done
    xdotool keydown Up
    sleep 0.4
    xdotool keyup Up
    xdotool mousemove_relative -- 40 30
    sleep 0.1
    xdotool mousemove_relative -- -20 10 click 1 click 3 click 2
    sleep 1
}

settings 0
for mode in /s /t; do
    if open "$mode"; then
        flight_input
        running && pass "$mode: flight keys, F1 and the mouse leave it running" ||
            fail "$mode: ended by flight keys, F1 or the mouse"
        xdotool key space
        ended 10 && pass "$mode: the space bar ends it" || fail "$mode: the space bar did not end it"
        stop
    fi
    if open "$mode"; then
        xdotool key Home
        ended 10 && pass "$mode: HOME ends it" || fail "$mode: HOME did not end it"
        stop
    fi
done

# A held key is input in every poll; without the setting it is only flight.
if open /s; then
    xdotool keydown x
    sleep 2
    xdotool keyup x
    running && pass "/s: a held key leaves it running without the setting" || fail "/s: a held key ended it"
    stop
fi

settings 1
if open /s; then
    xdotool keydown x
    ended 10 && pass "/s: with \"Interrupt on Any Input\" a held key ends it" ||
        fail "/s: with \"Interrupt on Any Input\" a held key did not end it"
    xdotool keyup x
    stop
fi
if open /s; then
    xdotool keydown Shift_L
    sleep 2
    running && pass "/s: a shift key alone is no input" || fail "/s: a shift key alone ended it"
    xdotool keydown b
    ended 10 && pass "/s: shift with another key ends it" || fail "/s: shift with another key did not end it"
    xdotool keyup b keyup Shift_L
    stop
fi

# Two monitors: the input stays with the saver when the other monitor's window has the focus.
settings 0
export ORVANEL_MONITORS="640x768+0+0,384x480+640+0"
if open /s; then
    second=$(xdotool search --onlyvisible --name "^${title//[/\\[}\$" 2>/dev/null | tail -1)
    xdotool windowfocus "$second" 2>/dev/null
    sleep 0.5
    xdotool key F1 key s
    sleep 1
    running && pass "/s on two monitors: keys on the second window's focus do not end it" ||
        fail "/s on two monitors: a key ended it"
    xdotool key space
    ended 10 && pass "/s on two monitors: the space bar ends it" || fail "/s on two monitors: space did not end it"
    stop
fi
unset ORVANEL_MONITORS

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; saver output:" >&2
    cat "$work/saver.log" >&2 2>/dev/null
    exit 1
fi
echo "all checks passed"

#!/usr/bin/env bash
# Keyboard and mouse while the saver holds them: in full screen the flight keys, F1, mouse motion and clicks
# go to the flight and do not end it, while the space bar and HOME do; with "Interrupt on Any Input" set
# in the settings any held key ends it; in the test window only the space bar and HOME end it.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e.bash"
mkdir -p "$XDG_CONFIG_HOME/orvanel"
title="Orvanel [QEL 3D]"
start_xvfb

# settings INTERRUPT: the settings store with "Interrupt on Any Input" as given.
settings() {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\r\n"Interrupt on Any Input"=dword:%08x\r\n' \
        "$1" >"$XDG_CONFIG_HOME/orvanel/user.reg"
}

# open MODE: starts the saver and waits until its window is shown and has the input focus, and a moment more
# for the input devices to be acquired in the first frames.
open() {
    start_saver "$1"
    local i w=""
    for i in $(seq 100); do
        w=$(xdotool search --onlyvisible --name "^${title//[/\\[}\$" 2>/dev/null | head -1)
        [ -n "$w" ] && break
        sleep 0.1
    done
    [ -n "$w" ] || { fail "$1: no window"; return 1; }
    xdotool windowfocus --sync "$w" 2>/dev/null
    sleep 1.5
    saver_running || { fail "$1: ended before any input"; return 1; }
}

# ended SECONDS: true when the saver ended within the time, with status 0.
ended() {
    wait_saver_exit "$1"
    [ "$exit_status" = 0 ] && return 0
    echo "exit status $exit_status" >&2
    return 1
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
        saver_running && pass "$mode: flight keys, F1 and the mouse leave it running" ||
            fail "$mode: ended by flight keys, F1 or the mouse"
        xdotool key space
        ended 10 && pass "$mode: the space bar ends it" || fail "$mode: the space bar did not end it"
        stop_saver
    fi
    if open "$mode"; then
        xdotool key Home
        ended 10 && pass "$mode: HOME ends it" || fail "$mode: HOME did not end it"
        stop_saver
    fi
done

# A held key is input in every poll; without the setting it is only flight.
if open /s; then
    xdotool keydown x
    sleep 2
    xdotool keyup x
    saver_running && pass "/s: a held key leaves it running without the setting" || fail "/s: a held key ended it"
    stop_saver
fi

settings 1
if open /s; then
    xdotool keydown x
    ended 10 && pass "/s: with \"Interrupt on Any Input\" a held key ends it" ||
        fail "/s: with \"Interrupt on Any Input\" a held key did not end it"
    xdotool keyup x
    stop_saver
fi
if open /s; then
    xdotool keydown Shift_L
    sleep 2
    saver_running && pass "/s: a shift key alone is no input" || fail "/s: a shift key alone ended it"
    xdotool keydown b
    ended 10 && pass "/s: shift with another key ends it" || fail "/s: shift with another key did not end it"
    xdotool keyup b keyup Shift_L
    stop_saver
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
    saver_running && pass "/s on two monitors: keys on the second window's focus do not end it" ||
        fail "/s on two monitors: a key ended it"
    xdotool key space
    ended 10 && pass "/s on two monitors: the space bar ends it" || fail "/s on two monitors: space did not end it"
    stop_saver
fi
unset ORVANEL_MONITORS

finish

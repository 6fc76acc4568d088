#!/usr/bin/env bash
# "Display Settings..." opens dialog 200 on one monitor and dialog 201 with a tab per monitor on two (the
# layer splits the one Xvfb screen as ORVANEL_MONITORS says).
source "$(dirname "$0")/settings_common.bash"
start_xvfb

open_display_settings() {  # LAYOUT TITLE
    export ORVANEL_MONITORS="$1"
    start_saver /c
    local dialog display
    dialog=$(wait_window "Orvanel \[QEL 3D\]")
    [ -n "$dialog" ] || { fail "no settings dialog with $1"; return; }
    click_dlu "$dialog" 262 196 47 182  # Display Settings...
    display=$(wait_window "$2")
    if [ -z "$display" ]; then
        fail "no \"$2\" window with monitors $1"
    else
        pass "\"$2\" opens with monitors $1"
        eval "$(xdotool getwindowgeometry --shell "$display")"
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$e2e_dir/display.png"
        [ -n "${ORV_E2E_KEEP:-}" ] && cp "$e2e_dir/display.png" "$ORV_E2E_KEEP/display-$(echo "$2" | tr ' ' _).png"
        convert "$e2e_dir/display.png" -resize 200% "$e2e_dir/display-large.png"
        tesseract "$e2e_dir/display-large.png" - 2>/dev/null >"$e2e_dir/display.txt"
        press_key "$display" Escape
        wait_gone "$display" || fail "Escape leaves \"$2\" open"
    fi
    press_key "$dialog" Escape
    wait_exit 10
    [ "$exit_status" = 0 ] || fail "the settings dialog did not end: $exit_status"
}

open_display_settings "1024x768+0+0" "QEL Display Settings"
grep -q "Monitor 1" "$e2e_dir/display.txt" && fail "a tab on one monitor"

open_display_settings "640x768+0+0,384x480+640+0" "Display Settings"
for tab in "Monitor 1" "Monitor 2"; do
    if grep -qF "$tab" "$e2e_dir/display.txt"; then pass "tab \"$tab\""; else fail "no tab \"$tab\""; fi
done
exit $((failures > 0))

#!/usr/bin/env bash
# /c opens the settings dialog titled "Orvanel [QEL 3D]" with its background, logo and controls; toggling
# "Show Exit Message" and OK writes it to user.reg.
source "$(dirname "$0")/settings_common.bash"
start_xvfb
start_saver /c
dialog=$(wait_window "Orvanel \[QEL 3D\]")
if [ -z "$dialog" ]; then
    fail "no window titled Orvanel [QEL 3D]"
    cat "$e2e_dir/saver.log" >&2
    exit 1
fi
pass "/c shows the settings dialog"

eval "$(xdotool getwindowgeometry --shell "$dialog")"
shot="$e2e_dir/settings.png"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
[ -n "${ORV_E2E_KEEP:-}" ] && cp "$shot" "$ORV_E2E_KEEP/settings.png"
# The background and the logo fill the dialog with many colours; a bare dialog has a handful.
colours=$(convert "$shot" -format %k info:)
if [ "$colours" -gt 200 ]; then pass "the dialog shows its bitmaps ($colours colours)"; else fail "only $colours colours"; fi
convert "$shot" -resize 200% "$e2e_dir/settings-large.png"
text=$(tesseract "$e2e_dir/settings-large.png" - 2>/dev/null)
for word in "Show Exit Message" "Interrupt on Any Input" "Display Settings" "OK" "Cancel"; do
    if grep -qF "$word" <<<"$text"; then pass "shows \"$word\""; else fail "no \"$word\" on the dialog"; fi
done

# No value is missing once the dialog is open.
for value in "Show Exit Message" "Interrupt on Any Input" "Linear Speed Adjust" "Message Repeat Frequency" \
    "EmbeddedMessage"; do
    if user_reg | grep -qF "\"$value\"="; then pass "\"$value\" stored on opening"; else fail "\"$value\" missing"; fi
done

click_dlu "$dialog" 262 196 18 97    # the "Show Exit Message" box
click_dlu "$dialog" 262 196 175 182  # OK
wait_exit 10
[ "$exit_status" = 0 ] && pass "OK ends the program" || fail "after OK: $exit_status"
if user_reg | grep -qx '"Show Exit Message"=dword:00000000'; then
    pass "the cleared box is stored"
else
    fail "Show Exit Message not stored as 0"
    user_reg >&2
fi
exit $((failures > 0))

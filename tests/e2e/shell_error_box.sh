#!/usr/bin/env bash
# With no working OpenGL driver no device opens: the saver shows its bouncing error box with the text of
# the failure on every monitor, and a key ends it. The test window shows the box inside itself even when
# the window lies on a monitor other than the first.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
start_xvfb
export ORVANEL_D3D_FAIL=1
title="Orvanel [QEL 3D]"
text_wanted="Could not create the Direct3D device."

# box_of FILE W H X Y: "LEFT TOP RIGHT BOTTOM" of the bright pixels inside a region, or empty.
box_of() {
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -threshold 60% -trim -format "%X %Y %w %h" info: 2>/dev/null |
        awk -v ox="$4" -v oy="$5" '{gsub(/\+/, "", $1); gsub(/\+/, "", $2); print $1 + ox, $2 + oy, $3, $4}'
}

# read_text FILE X Y W H: the words OCR finds in a region, upscaled for legibility.
read_text() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -resize 300% -colorspace Gray "$e2e_dir/ocr.png"
    tesseract "$e2e_dir/ocr.png" - 2>/dev/null | tr '\n' ' ' | tr -s ' '
}

start_saver /s
if wait_windows "$title" 2 10; then
    sleep 2
    first="$e2e_dir/error-1.png"
    screenshot "$first"
    sleep 1
    second="$e2e_dir/error-2.png"
    screenshot "$second"
    for monitor in "$MONITOR0" "$MONITOR1"; do
        read -r mw mh mx my <<<"$monitor"
        box=$(box_of "$first" $monitor)
        if [ -z "$box" ]; then
            fail "no error box on the monitor at ($mx, $my)"
            continue
        fi
        read -r bx by bw bh <<<"$box"
        [ "$bw" -ge 296 ] && [ "$bw" -le 302 ] && [ "$bh" -ge 146 ] && [ "$bh" -le 152 ] &&
            pass "a 300 x 150 box on the monitor at ($mx, $my)" || fail "box on ($mx, $my): $box"
        words=$(read_text "$first" "$bx" "$by" "$bw" "$bh")
        case "$words" in
        *"Could not create the Direct3D"*device*) pass "the box reads \"$text_wanted\"" ;;
        *) fail "box text on ($mx, $my): '$words'" ;;
        esac
        later=$(box_of "$second" $monitor)
        [ -n "$later" ] && [ "$later" != "$box" ] && pass "the box moves" || fail "box did not move: $box / $later"
        # Outside the box the monitor is black.
        colour=$(pixel "$first" $((mx + 2)) $((my + mh - 3)))
        [ "$colour" = "0,0,0" ] && pass "black around the box" || fail "around the box: $colour"
    done
    xdotool mousemove 300 300 key a
    wait_saver_exit 10; status=$exit_status
    [ "$status" = 0 ] && pass "a key ends the error state" || fail "after a key: $status"
else
    fail "no saver windows with the driver missing"
fi

# The test window at (50, 50) lies on the second monitor when the first is narrow.
export ORVANEL_MONITORS="40x768+0+0,984x768+40+0"
start_saver /t
if wait_windows "$title" 1 10; then
    sleep 1.5
    window=$(saver_windows "$title" | head -1)
    read -r w h x y <<<"$(geometry "$window")"
    shot="$e2e_dir/error-test-window.png"
    screenshot "$shot"
    box=$(box_of "$shot" "$w" "$h" "$x" "$y")
    if [ -n "$box" ]; then
        read -r bx by bw bh <<<"$box"
        words=$(read_text "$shot" "$bx" "$by" "$bw" "$bh")
        case "$words" in
        *"Could not create the Direct3D"*device*) pass "the test window shows the error in its box" ;;
        *) fail "test window box text: '$words'" ;;
        esac
    else
        fail "no error box in the test window"
    fi
else
    fail "no test window with the driver missing"
fi
stop_saver
finish

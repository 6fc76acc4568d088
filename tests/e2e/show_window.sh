#!/usr/bin/env bash
# The shipped show in the test window on a 1024x768 screen, with the test clock at 40 ms a pass: the
# window's first five drawings are black; at 3 s green glyphs fall over at least 6 of the 9 tiles of the
# window; and the screenshot key, pressed while the show runs, writes a file that holds the show (the rain
# over the window's place, black around it).
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=40 ORVANEL_TEST_SHOTS="p1,p2,p3,p4,p5,3"
desktop="$HOME/Desktop"
mkdir -p "$desktop"
echo 'XDG_DESKTOP_DIR="$HOME/Desktop"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w, h, x, y}'
}
start_xvfb

start_saver /t
wait_windows "$title" 1 30 || { fail "no test window"; finish; }
window=$(saver_windows "$title" | head -1)
read -r w h x y <<<"$(geometry "$window")"
echo "the test window: ${w}x${h} at ($x, $y)"
if wait_shots 120 p5; then
    lit=0
    for p in p1 p2 p3 p4 p5; do
        lit=$((lit + $(frames count "$(shot $p)" lit "$w" "$h" "$x" "$y")))
    done
    [ "$lit" = 0 ] && pass "the window's first five drawings are black" ||
        fail "$lit lit pixels in the window's first five drawings"
fi
if wait_shots 120 3; then
    n=$(frames tiles "$(shot 3)" green 10 "$w" "$h" "$x" "$y")
    at_least "$n" 6 && pass "3 s: green glyphs in $n of the window's 9 tiles" ||
        fail "3 s: green glyphs in only $n of the window's tiles"
fi

# Without a window manager the window gets the keyboard only when it is given the focus.
xdotool windowfocus "$window" 2>/dev/null
sleep 1
xdotool keydown F12
sleep 0.3
xdotool keyup F12
files=()
wait_for 20 compgen -G "$desktop/*.bmp" >/dev/null && files=("$desktop"/*.bmp)
if [ "${#files[@]}" = 1 ]; then
    n=$(frames tiles "${files[0]}" green 10 "$w" "$h" "$x" "$y")
    at_least "$n" 6 && pass "F12: the file holds the rain over $n of the window's 9 tiles" ||
        fail "F12: the rain in only $n of the window's tiles of the file"
    outside=$(($(frames count "${files[0]}" lit 1024 "$y" 0 0) + $(frames count "${files[0]}" lit "$x" 768 0 0)))
    [ "$outside" = 0 ] && pass "F12: black above and left of the window" || fail "F12: $outside lit pixels outside"
else
    fail "F12: ${#files[@]} files in the desktop folder"
fi
saver_running && pass "the show goes on after the screenshot" || fail "the program ended"
sanitizer_report && fail "a sanitizer report in the output"
finish

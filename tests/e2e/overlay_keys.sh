#!/usr/bin/env bash
# The overlay over a whole run in full screen on one 1024x768 monitor, driven with real keys: after a key
# the exit hint shows at (10, 10) and goes after its time; the speed texts show while PageUp is held and go
# after their time; F1 shows the help page with its texts in the overlay colour at their places, and F1
# again hides it; F12 writes one BMP of the screen into the desktop folder of the private home (named by its
# user-dirs file), of the display mode's size, whose pixels match a screenshot of the screen, plays the click
# (recorded by SDL's disk audio driver), and the saver goes on. In the test window the file is the screen's
# size with the window's image at its place. It runs the test build on an empty scene, so that nothing but the
# overlay moves between the file and the screenshot it is compared with.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e.bash"
dir=$e2e_dir
desktop="$HOME/Schreibtisch"
mkdir -p "$desktop"
echo 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
raw="$dir/mix.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw"
unset ORVANEL_MONITORS
# The test clock: the hint's 3 s and the speed texts' 2.5 s are the program's own time, 1500 and 1250 passes
# at 2 ms a pass, whatever the machine's load; far more passes than a machine draws between a key and the
# screenshots that look for what it brought.
export ORVANEL_FIXED_STEP_MS=2
title="Orvanel [QEL 3D]"
empty_scene
start_xvfb

# Pixel checks on screenshots (1024x768 RGB) and on the BMP the saver writes.
cat >"$dir/pixels.py" <<'EOF'
import sys

W, H = 1024, 768
COLOUR = (0x32, 0xB4, 0xC8)

def rgb(path):
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) == W * H * 3, (path, len(data))
    return data

def bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    width = int.from_bytes(data[18:22], "little")
    height = int.from_bytes(data[22:26], "little")
    row = (width * 3 + 3) & ~3
    out = bytearray(width * height * 3)
    for y in range(height):
        src = 54 + (height - 1 - y) * row
        for x in range(width):
            b, g, r = data[src + 3 * x:src + 3 * x + 3]
            out[3 * (y * width + x):3 * (y * width + x) + 3] = bytes((r, g, b))
    return bytes(out)

def text_pixels(img, x0, y0, w, h):
    # The font blends the colour by itself over the background: C*C + B*(1-C) per channel.
    bx, by = 1015, 760
    bg = img[3 * (by * W + bx):3 * (by * W + bx) + 3]
    want = [c * c / 255 + b * (255 - c) / 255 for c, b in zip(COLOUR, bg)]
    n = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            p = img[3 * (y * W + x):3 * (y * W + x) + 3]
            if all(abs(p[i] - want[i]) <= 28 for i in range(3)):
                n += 1
    return n

cmd = sys.argv[1]
if cmd == "text":
    img = rgb(sys.argv[2])
    print(text_pixels(img, *map(int, sys.argv[3:7])))
elif cmd == "bmptext":
    print(text_pixels(bmp(sys.argv[2]), *map(int, sys.argv[3:7])))
elif cmd == "outside":
    # Pixels of the BMP outside the rectangle that are not black.
    img = bmp(sys.argv[2])
    x0, y0, w, h = map(int, sys.argv[3:7])
    n = 0
    for y in range(H):
        for x in range(W):
            if x0 <= x < x0 + w and y0 <= y < y0 + h:
                continue
            if any(img[3 * (y * W + x):3 * (y * W + x) + 3]):
                n += 1
    print(n)
elif cmd == "match":
    a, b = bmp(sys.argv[2]), rgb(sys.argv[3])
    diff = [abs(p - q) for p, q in zip(a, b)]
    far = sum(1 for d in diff if d > 24)
    print("%.3f %.5f" % (sum(diff) / len(diff), far / len(diff)))
EOF

shot() { import -window root -depth 8 "rgb:$dir/$1.rgb"; }
text() { python3 "$dir/pixels.py" text "$dir/$1.rgb" "$2" "$3" "$4" "$5"; }
# shows SHOT X Y W H [PIXELS]: takes the screenshot and is true when the rectangle holds text (at least
# PIXELS text pixels, 40 by default); blank SHOT X Y W H: true when it holds none.
shows() {
    shot "$1"
    [ "$(text "$1" "$2" "$3" "$4" "$5")" -ge "${6:-40}" ]
}
blank() {
    shot "$1"
    [ "$(text "$1" "$2" "$3" "$4" "$5")" -lt 3 ]
}
# A key held for a few frames, as a hand presses it.
press() {
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
}

start_saver /s
for ((i = 0; i < 100; i++)); do
    [ -n "$(xdotool search --onlyvisible --name "^Orvanel \[QEL 3D\]\$" 2>/dev/null)" ] && break
    sleep 0.1
done
[ "$i" -lt 100 ] || { fail "no window titled \"$title\""; cat "$dir/saver.log" >&2; exit 1; }
sleep 3

# The exit hint: the first key after the quiet start brings it, and it goes after its time without input.
blank quiet 10 10 250 14 && pass "no hint before any key" || fail "a hint before any key"
press t
if wait_for 20 shows hint 10 10 250 14; then
    pass "the exit hint at (10, 10) after a key ($(text hint 10 10 250 14) pixels)"
    [ "$(text hint 30 60 300 380)" -lt 3 ] && pass "no help page with the hint" || fail "help page texts with the hint"
    wait_for 120 blank hint_gone 10 10 250 14 && pass "the hint goes after its time" ||
        fail "the hint still shows ($(text hint_gone 10 10 250 14) pixels)"
else
    fail "no exit hint after a key ($(text hint 10 10 250 14) pixels)"
fi

# The help page: every row's columns in the overlay colour, the gaps between them empty.
press F1
wait_for 20 shows help 30 60 60 13 10 || fail "F1: no help page"
rows="60:1:1:1 80:1:1:1 100:1:1:1 120:1:1:1 140:1:1:1 160:1:1:1 180:1:1:1 200:1:1:1 220:1:1:1 240:1:1:1
      260:1:1:1 280:1:1:1 320:1:0:1 340:1:0:1 360:1:0:1 380:1:0:1 420:1:1:0"
missing=0
for row in $rows; do
    IFS=: read -r y what key alternative <<<"$row"
    [ "$(text help 30 "$y" 60 13)" -ge 10 ] || { missing=1; echo "no text at (30, $y)" >&2; }
    if [ "$key" = 1 ]; then
        [ "$(text help 150 "$y" 50 13)" -ge 10 ] || { missing=1; echo "no text at (150, $y)" >&2; }
    fi
    if [ "$alternative" = 1 ]; then
        [ "$(text help 300 "$y" 50 13)" -ge 10 ] || { missing=1; echo "no text at (300, $y)" >&2; }
    fi
done
[ "$missing" = 0 ] && pass "F1: the help page's texts at their places" || fail "F1: help page texts missing"
gaps=$(($(text help 30 296 400 20) + $(text help 30 396 400 20) + $(text help 30 436 400 40)))
[ "$gaps" -lt 3 ] && pass "nothing between the help page's groups" || fail "$gaps text pixels between the groups"
[ "$(text help 600 60 300 40)" -lt 3 ] && pass "no speed texts without a speed key" || fail "speed texts without a key"

press F1
wait_for 20 blank help_gone 30 60 400 380 && pass "F1 again hides the help page" ||
    fail "F1 again: $(text help_gone 30 60 400 380) text pixels remain"

# The speed texts while a speed key is held, and gone after their time once it is let go.
xdotool keydown Prior
wait_for 20 shows speed 600 60 300 34 && pass "the speed texts at (600, 60) while PageUp is held" ||
    fail "no speed texts ($(text speed 600 60 300 34))"
xdotool keyup Prior
wait_for 120 blank speed_gone 600 60 300 34 && pass "the speed texts go after their time" ||
    fail "the speed texts stay ($(text speed_gone 600 60 300 34))"

# The screenshot key, with the help page on screen so the image has colour and an up and a down: one file
# of the display mode's size in the desktop folder, the screen's pixels, the click.
press F1
wait_for 20 shows help_again 30 60 60 13 10 || fail "F1: no help page for the screenshot"
before=$(stat -c %s "$raw" 2>/dev/null || echo 0)
xdotool keydown F12
sleep 0.3
shot screen
xdotool keyup F12
sleep 2
press F1
files=("$desktop"/*)
if [ "${#files[@]}" = 1 ] && [ -f "${files[0]}" ]; then
    name=$(basename "${files[0]}")
    [[ "$name" =~ ^[0-9]{2}-[0-9]{2}-[0-9]{2}_qel_[0-9]{2}-[0-9]{2}-[0-9]{2}\.bmp$ ]] &&
        pass "F12: one file named $name" || fail "F12: unexpected name $name"
    size=$(stat -c %s "${files[0]}")
    [ "$size" = 2359350 ] && pass "F12: $size bytes" || fail "F12: $size bytes, not 2359350"
    if [ "$size" = 2359350 ]; then
        n=$(python3 "$dir/pixels.py" bmptext "${files[0]}" 30 60 400 380)
        [ "$n" -ge 500 ] && pass "F12: the help page is in the file ($n text pixels)" ||
            fail "F12: the help page is not in the file ($n text pixels)"
        read -r mean far <<<"$(python3 "$dir/pixels.py" match "${files[0]}" "$dir/screen.rgb")"
        awk -v m="$mean" -v f="$far" 'BEGIN { exit !(m < 2 && f < 0.01) }' &&
            pass "F12: the file's pixels match the screen (mean difference $mean)" ||
            fail "F12: the file differs from the screen (mean $mean, far $far)"
    fi
else
    fail "F12: ${#files[@]} entries in the desktop folder: ${files[*]}"
fi
others=$(find "$HOME" -name '*.bmp' -o -name '*.tmp' | grep -v "^$desktop/" | wc -l)
[ "$others" = 0 ] && pass "no file outside the desktop folder" || fail "$others files outside the desktop folder"
after=$(stat -c %s "$raw" 2>/dev/null || echo 0)
if [ "$after" -gt "$before" ]; then
    peak=$(tail -c +$((before + 1)) "$raw" | sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}')
    awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }' && pass "F12: the click is played (peak $peak)" ||
        fail "F12: no click in the output (peak $peak)"
else
    fail "F12: no audio output after the key"
fi

if kill -0 "$saver_pid" 2>/dev/null; then
    pass "the saver goes on after the screenshot"
    press space
    for ((i = 0; i < 100; i++)); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$saver_pid" 2>/dev/null && fail "still running after its exit key"
else
    fail "the saver ended"
fi
wait "$saver_pid" 2>/dev/null
saver_pid=""

# The test window: the file is the display mode's size, with the window's image at its place on the screen
# and black around it.
rm -f "$desktop"/*
start_saver /t
window=""
# Up to 30 s: a sanitized build starting beside other tests can be slow to show its window.
for ((i = 0; i < 300; i++)); do
    window=$(xdotool search --onlyvisible --name "^Orvanel \[QEL 3D\]\$" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -n "$window" ]; then
    sleep 2
    read -r ww wh wx wy <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w, h, x, y}')"
    # Without a window manager the new window gets the keyboard only when it is given the focus.
    xdotool windowfocus "$window" 2>/dev/null
    sleep 1
    press F1
    wait_for 20 shows window_help $((wx + 30)) $((wy + 60)) 60 13 10 || fail "/t: no help page"
    xdotool keydown F12
    sleep 0.3
    shot window
    xdotool keyup F12
    sleep 2
    files=("$desktop"/*)
    if [ "${#files[@]}" = 1 ] && [ "$(stat -c %s "${files[0]}")" = 2359350 ]; then
        pass "/t: F12 writes the display mode's size"
        n=$(python3 "$dir/pixels.py" bmptext "${files[0]}" $((wx + 30)) $((wy + 60)) 300 200)
        [ "$n" -ge 200 ] && pass "/t: the help page at its place in the window ($n text pixels)" ||
            fail "/t: no help page at the window's place ($n text pixels)"
        n=$(python3 "$dir/pixels.py" outside "${files[0]}" "$wx" "$wy" "$ww" "$wh")
        [ "$n" = 0 ] && pass "/t: black around the ${ww}x${wh} window at ($wx, $wy)" ||
            fail "/t: $n pixels around the window are not black"
        read -r mean far <<<"$(python3 "$dir/pixels.py" match "${files[0]}" "$dir/window.rgb")"
        awk -v m="$mean" -v f="$far" 'BEGIN { exit !(m < 2 && f < 0.01) }' &&
            pass "/t: the file's pixels match the screen (mean difference $mean)" ||
            fail "/t: the file differs from the screen (mean $mean, far $far)"
    else
        fail "/t: F12 wrote ${#files[@]} entries: ${files[*]}"
    fi
    kill "$saver_pid" 2>/dev/null
    wait "$saver_pid" 2>/dev/null
    saver_pid=""
else
    fail "/t: no window titled \"$title\""
fi

finish

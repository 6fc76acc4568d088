# What the saver's end-to-end tests add to tests/e2e/e2e.bash: one 1024x768 screen that the platform layer
# splits into two monitors of different sizes, and checks of window geometry and screenshot pixels. Sourced
# by tests/e2e/shell_*.sh and the other tests of the saver's modes.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/e2e.bash"

export ORVANEL_MONITORS="640x768+0+0,384x480+640+0"
# What each monitor covers ("WIDTH HEIGHT X Y").
MONITOR0="640 768 0 0"
MONITOR1="384 480 640 0"

# geometry ID: "WIDTH HEIGHT X Y" of a window in root coordinates.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w, h, x, y}'
}

# screenshot FILE: the whole screen.
screenshot() {
    import -window root "$1"
}

# pixel FILE X Y: the colour at (X, Y) as "R,G,B" in 0..255.
pixel() {
    convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}

# region_mean FILE W H X Y: mean brightness (0..255) of a region.
region_mean() {
    convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -colorspace Gray -format "%[fx:int(255*mean)]" info:
}

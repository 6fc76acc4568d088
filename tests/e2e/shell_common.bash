# Shared steps of the saver's end-to-end tests: a private Xvfb whose one 1024x768 screen the platform layer
# splits into two monitors of different sizes, a private home, the program started in the background, and
# checks of windows and screenshot pixels. Sourced by tests/e2e/shell_*.sh.
set -u

: "${ORVANEL:?ORVANEL must name the built program}"
export ORVANEL_MONITORS="640x768+0+0,384x480+640+0"
# What each monitor covers ("WIDTH HEIGHT X Y").
MONITOR0="640 768 0 0"
MONITOR1="384 480 640 0"

e2e_dir=$(mktemp -d /tmp/orvanel-e2e-XXXXXX)
export HOME="$e2e_dir/home" XDG_CONFIG_HOME="$e2e_dir/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
export SDL_AUDIODRIVER=dummy
saver_pid=""
xvfb_pid=""
failures=0

cleanup() {
    [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$e2e_dir"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
}

start_xvfb() {
    local fifo="$e2e_dir/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension RANDR +extension GLX 3>"$fifo" \
        >"$e2e_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display=""
    read -r -t 20 display <"$fifo"
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$display"
}

# start_saver ARGS...: starts the program in the background; its output goes to $e2e_dir/saver.log.
start_saver() {
    "$ORVANEL" "$@" >"$e2e_dir/saver.log" 2>&1 &
    saver_pid=$!
}

# saver_running: true while the program started last is alive.
saver_running() {
    [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null
}

# wait_saver_exit SECONDS: waits for the program to end and sets exit_status to its status, or to
# "running" when it still runs after the time.
exit_status=""
wait_saver_exit() {
    local limit=$(($1 * 10)) i
    for ((i = 0; i < limit; i++)); do
        if ! saver_running; then
            wait "$saver_pid"
            exit_status=$?
            saver_pid=""
            return
        fi
        sleep 0.1
    done
    exit_status=running
}

# stop_saver: ends a program that is still running (for cleanup between runs).
stop_saver() {
    if saver_running; then
        kill "$saver_pid" 2>/dev/null
        wait "$saver_pid" 2>/dev/null
    fi
    saver_pid=""
}

# saver_windows TITLE: the ids of the mapped windows with exactly this title, one a line.
saver_windows() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')
    xdotool search --onlyvisible --name "^${pattern}\$" 2>/dev/null
}

# wait_windows TITLE COUNT SECONDS: waits until COUNT visible windows carry TITLE.
wait_windows() {
    local limit=$(($3 * 10)) i
    for ((i = 0; i < limit; i++)); do
        if [ "$(saver_windows "$1" | wc -l)" -ge "$2" ]; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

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

finish() {
    stop_saver
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed; saver output:" >&2
        cat "$e2e_dir/saver.log" >&2 2>/dev/null
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

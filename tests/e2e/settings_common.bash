# Shared steps of the settings dialog's end-to-end tests: a private Xvfb and home, the program started with
# /c, the dialog found by its title, and clicks at dialog-unit positions of its template. Sourced by
# tests/e2e/settings_*.sh.
set -u

: "${ORVANEL:?ORVANEL must name the built program}"
e2e_dir=$(mktemp -d /tmp/orvanel-settings-e2e-XXXXXX)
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

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

start_xvfb() {
    local fifo="$e2e_dir/displayfd" display=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension RANDR +extension GLX 3>"$fifo" \
        >"$e2e_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 20 display <"$fifo"
    rm -f "$fifo"
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$display"
}

start_saver() {
    "$ORVANEL" "$@" >"$e2e_dir/saver.log" 2>&1 &
    saver_pid=$!
}

# wait_window TITLE: prints the id of the window with exactly that title once it is mapped (empty after 15 s).
wait_window() {
    local i id
    for ((i = 0; i < 75; i++)); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            sleep 0.3  # let it paint
            echo "$id"
            return
        fi
        sleep 0.2
    done
}

# wait_gone ID: true once the window is no longer mapped (within 10 s).
wait_gone() {
    local i
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.2
    done
    return 1
}

# wait_exit SECONDS: sets exit_status to the program's status, or "running".
exit_status=""
wait_exit() {
    local i
    for ((i = 0; i < $1 * 10; i++)); do
        if ! kill -0 "$saver_pid" 2>/dev/null; then
            wait "$saver_pid"
            exit_status=$?
            saver_pid=""
            return
        fi
        sleep 0.1
    done
    exit_status=running
}

# click_dlu WINDOW DIALOG_CX DIALOG_CY X Y: a left click at dialog units (X, Y) of a dialog whose template is
# DIALOG_CX by DIALOG_CY units; the base units come from the window's size.
click_dlu() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local px=$(($4 * WIDTH / $2)) py=$(($5 * HEIGHT / $3))
    xdotool mousemove --window "$1" "$px" "$py" click 1
    sleep 0.3
}

# press_key WINDOW KEY: the key typed into the window, as the keyboard would (focus first, then XTEST).
press_key() {
    xdotool windowfocus "$1" 2>/dev/null
    sleep 0.2
    xdotool key "$2"
    sleep 0.3
}

# user_reg: the registry file's text.
user_reg() { cat "$XDG_CONFIG_HOME/orvanel/user.reg" 2>/dev/null | tr -d '\r'; }

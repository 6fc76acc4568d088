# What the settings dialog's end-to-end tests add to tests/e2e/e2e.bash: the dialog found by its title,
# clicks at dialog-unit positions of its template, keys, and the settings store's text. Sourced by
# tests/e2e/settings_*.sh.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/e2e.bash"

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

# wait_exit SECONDS: the settings tests' name for wait_saver_exit.
wait_exit() { wait_saver_exit "$1"; }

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

# The steps every end-to-end test shares, sourced first by each tests/e2e/*.sh (directly or through
# shell_common.bash and settings_common.bash): a private temporary folder with its own home and settings
# store, a private Xvfb on a free display, the program started in the background with its output kept, and
# the cleanup on every way out (the program and Xvfb stopped, the folder removed unless KEEP is set).
set -u

: "${ORVANEL:?ORVANEL must name the built program}"
e2e_dir=$(mktemp -d /tmp/orvanel-e2e-XXXXXX)
export HOME="$e2e_dir/home" XDG_CONFIG_HOME="$e2e_dir/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
export SDL_AUDIODRIVER=dummy
saver_pid=""
xvfb_pid=""
failures=0

e2e_cleanup() {
    [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$e2e_dir"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pass() { echo "ok: $*"; }

# start_xvfb [WxHxDEPTH]: a private Xvfb with one screen (1024x768x24 unless given) on a display it chooses
# itself; DISPLAY names it.
start_xvfb() {
    local fifo="$e2e_dir/displayfd" display=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp +extension RANDR +extension GLX 3>"$fifo" \
        >"$e2e_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 20 display <"$fifo"
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$display"
}

# empty_scene: from here on the program under test is the test build on a scene without a record, for the
# tests of the shell and the overlay, which need a world that stays black and still.
empty_scene() {
    : "${ORVANEL_TEST_BUILD:?ORVANEL_TEST_BUILD must name the test build}"
    "${ORV_COMPOSE_TEST_SCENE:?ORV_COMPOSE_TEST_SCENE must name the scene composer}" empty "$e2e_dir/empty.bin" ||
        { echo "the empty scene could not be composed" >&2; exit 1; }
    export ORVANEL="$ORVANEL_TEST_BUILD" ORVANEL_TEST_SCENE="$e2e_dir/empty.bin"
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

# wait_for SECONDS COMMAND...: runs the command until it succeeds, for at most that many seconds; false when
# it never did.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# sanitizer_report: true when the program's output holds a sanitizer's report.
sanitizer_report() {
    grep -q "AddressSanitizer\|LeakSanitizer\|runtime error" "$e2e_dir/saver.log"
}

# finish: stops the program and ends the test, failing it (with the program's output) after any failed
# check.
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

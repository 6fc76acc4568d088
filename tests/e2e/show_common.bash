# What the end-to-end tests of the show add to tests/e2e/e2e.bash: the test build with its timed shots
# (ORVANEL_TEST_SHOTS, written into $shots) under the test clock, and the frame measures of frames.py.
# Sourced by tests/e2e/show_*.sh and the tests of the controllers and constellations.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/e2e.bash"
: "${ORVANEL_TEST_BUILD:?ORVANEL_TEST_BUILD must name the test build}"
: "${ORV_COMPOSE_TEST_SCENE:?ORV_COMPOSE_TEST_SCENE must name the scene composer}"
export ORVANEL="$ORVANEL_TEST_BUILD"
shots="$e2e_dir/shots"
mkdir -p "$shots"
export ORVANEL_TEST_SHOT_DIR="$shots"
unset ORVANEL_MONITORS ORVANEL_TEST_SCENE
title="Orvanel [QEL 3D]"

# frames MEASURE ARGS...: a measure of frames.py (its comment lists them).
frames() { python3 "$here/frames.py" "$@"; }

# shot NAME [SCREEN]: the file of a timed shot.
shot() { echo "$shots/$1-${2:-0}.bmp"; }

# wait_shots SECONDS NAME...: waits until the timed shots of screen 0 are written; false, with a failure
# for the first one missing, when they are not within the time (or the program ended before).
wait_shots() {
    local limit=$1 name
    shift
    for name in "$@"; do
        if ! wait_for "$limit" test -s "$(shot "$name")"; then
            fail "no shot $name within $limit s"
            return 1
        fi
    done
}

# compose KIND FILE [ARGS...]: a scene file written by orv_compose_test_scene, or the test ends.
compose() {
    "$ORV_COMPOSE_TEST_SCENE" "$@" >/dev/null || { echo "the scene \"$1\" could not be composed" >&2; exit 1; }
}

# at_least VALUE LIMIT / at_most VALUE LIMIT: numeric comparisons of measures (decimals allowed).
at_least() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v + 0 >= l + 0) }'; }
at_most() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v + 0 <= l + 0) }'; }

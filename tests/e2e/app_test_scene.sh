#!/usr/bin/env bash
# The test build loads its scene from the file ORVANEL_TEST_SCENE names: a composed block with a box ahead of
# the start camera and an effect beside it shows the box in the test window, and a file it cannot read ends
# it. The shipped program has no such input: it runs as ever whatever the variable names.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
: "${ORVANEL_TEST_BUILD:?ORVANEL_TEST_BUILD must name the test build}"
: "${ORV_COMPOSE_TEST_SCENE:?ORV_COMPOSE_TEST_SCENE must name the scene composer}"
start_xvfb
title="Orvanel [QEL 3D]"
scene="$e2e_dir/scene.bin"
"$ORV_COMPOSE_TEST_SCENE" mesh-and-effect "$scene" || fail "the scene could not be composed"
export ORVANEL_TEST_SCENE="$scene"

# centre_colour PROGRAM: the colour at the centre of its test window once the scene has loaded.
centre_colour() {
    ORVANEL="$1" start_saver /t
    if ! wait_windows "$title" 1 10; then
        echo "no window"
        return
    fi
    local window w h x y shot="$e2e_dir/shot-$(basename "$1").png"
    window=$(saver_windows "$title" | head -1)
    read -r w h x y <<<"$(geometry "$window")"
    # The sixth drawing loads the scene; a second is many more drawings.
    sleep 2
    screenshot "$shot"
    pixel "$shot" $((x + w / 2)) $((y + h / 2))
    stop_saver
}

colour=$(centre_colour "$ORVANEL_TEST_BUILD")
case "$colour" in
    "no window") fail "the test build opened no window" ;;
    0,0,0) fail "the test build shows nothing at the centre: the box of its scene file was not loaded" ;;
    *) pass "the test build shows the box of its scene file ($colour)" ;;
esac
sanitizer_report && fail "the test build reported a sanitizer error"

# The test build refuses a scene file it cannot read; the shipped program does not look for one.
export ORVANEL_TEST_SCENE="$e2e_dir/missing.bin"
"$ORVANEL_TEST_BUILD" /t >"$e2e_dir/missing.log" 2>&1
status=$?
[ "$status" = 1 ] && grep -q "cannot read" "$e2e_dir/missing.log" &&
    pass "a scene file that cannot be read ends the test build" || fail "a missing scene file: status $status"
start_saver /t
if wait_windows "$title" 1 10; then
    pass "the shipped program ignores ORVANEL_TEST_SCENE"
else
    fail "the shipped program did not open its window with ORVANEL_TEST_SCENE naming a missing file"
fi
finish

#!/usr/bin/env bash
# The preview on an empty scene: a child window drawn black inside an existing X window, ending when that
# window goes; without a usable parent it ends at once instead of running windowless.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shell_common.bash"
empty_scene
start_xvfb

# A plain client window as the host; it does not redirect its children's mapping.
xmessage -geometry 320x240+100+100 -title orvparent "preview host" >/dev/null 2>&1 &
host_pid=$!
parent=""
for _ in $(seq 50); do
    parent=$(xdotool search --onlyvisible --name '^orvparent$' 2>/dev/null | head -1)
    [ -n "$parent" ] && break
    sleep 0.1
done
if [ -z "$parent" ]; then
    fail "no parent window"
    finish
fi
sleep 0.5
children_before=$(xwininfo -children -id "$parent" | sed -n 's/^ *\([0-9]*\) child.*/\1/p')
before="$e2e_dir/host.png"
screenshot "$before"
host_colour=$(pixel "$before" 260 220)
[ "$host_colour" != "0,0,0" ] || fail "the host window itself is black; nothing to tell the preview by"

start_saver /p "$parent"
found=""
for _ in $(seq 100); do
    children=$(xwininfo -children -id "$parent" | sed -n 's/^ *\([0-9]*\) child.*/\1/p')
    if [ "${children:-0}" -gt "${children_before:-0}" ]; then
        found=yes
        break
    fi
    sleep 0.1
done
[ -n "$found" ] && pass "a child window opens inside the parent" || fail "no child window in $parent"
sleep 1.5
child=$(xwininfo -children -id "$parent" | awk '/^ +0x[0-9a-f]+ / {print $1}' | while read -r c; do
    read -r w h _ <<<"$(geometry "$c")"
    [ "$w $h" = "320 240" ] && echo "$c"
done | tail -1)
[ -n "$child" ] && pass "the child fills the parent's client area" || fail "no child of 320 x 240"
shot="$e2e_dir/preview.png"
screenshot "$shot"
colour=$(pixel "$shot" 260 220)
[ "$colour" = "0,0,0" ] && pass "the preview draws inside its parent" ||
    fail "preview centre: $colour (the host alone shows $host_colour)"
wait_saver_exit 1; [ "$exit_status" = running ] && pass "runs while its parent lives" || fail "ended early"
xdotool mousemove 200 200 key a 2>/dev/null
wait_saver_exit 1; [ "$exit_status" = running ] && pass "input does not end the preview" || fail "ended on input"

kill "$host_pid"
wait "$host_pid" 2>/dev/null
wait_saver_exit 10; status=$exit_status
[ "$status" = 0 ] && pass "ends when its parent window goes" || fail "after the parent went: $status"

for args in "/p" "/p 123456789"; do
    start_saver $args
    wait_saver_exit 10; status=$exit_status
    [ "$status" = 0 ] && pass "\"$args\" without a usable parent ends at once" || fail "\"$args\": $status"
    stop_saver
done
finish

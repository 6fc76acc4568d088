#!/usr/bin/env bash
# A click on the logo starts xdg-open with the maker's web page; a stand-in xdg-open first on PATH records
# the arguments it got.
source "$(dirname "$0")/settings_common.bash"
mkdir -p "$e2e_dir/bin"
cat >"$e2e_dir/bin/xdg-open" <<SCRIPT
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >"$e2e_dir/opened.tmp"
mv "$e2e_dir/opened.tmp" "$e2e_dir/opened"
SCRIPT
chmod +x "$e2e_dir/bin/xdg-open"
export PATH="$e2e_dir/bin:$PATH"
start_xvfb
start_saver /c
dialog=$(wait_window "Orvanel \[QEL 3D\]")
[ -n "$dialog" ] || { fail "no settings dialog"; exit 1; }
click_dlu "$dialog" 262 196 30 20  # the logo
for ((i = 0; i < 50; i++)); do
    [ -e "$e2e_dir/opened" ] && break
    sleep 0.1
done
if [ -e "$e2e_dir/opened" ]; then
    lines=$(wc -l <"$e2e_dir/opened")
    address=$(head -1 "$e2e_dir/opened")
    [ "$lines" = 1 ] && pass "one argument" || fail "$lines arguments"
    case "$address" in
    http*://*/screen_savers/) pass "opens $address" ;;
    *) fail "opened \"$address\"" ;;
    esac
else
    fail "xdg-open was not started"
fi
press_key "$dialog" Escape
wait_exit 10
[ "$exit_status" = 0 ] && pass "Escape ends the dialog" || fail "after Escape: $exit_status"
exit $((failures > 0))

#!/usr/bin/env bash
# The user's message in the glyph rain: with "EmbeddedMessage" of spaces spelled every glyph ("Message
# Repeat Frequency" 1) the columns are mostly blanks, so the rain at 4 s of the built-in route holds far
# fewer green pixels than with the settings left as they come.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/show_common.bash"
export ORVANEL_FIXED_STEP_MS=40 ORVANEL_TEST_SHOTS="4"
mkdir -p "$XDG_CONFIG_HOME/orvanel"
start_xvfb
full="1024 768 0 0"

# green_at_4s NAME: runs the show to 4 s and prints the green pixels of that shot (kept as NAME.bmp).
green_at_4s() {
    rm -f "$(shot 4)"
    start_saver /s
    if wait_shots 240 4; then
        mv "$(shot 4)" "$shots/$1.bmp"
        frames count "$shots/$1.bmp" green $full
    else
        echo 0
    fi
    sanitizer_report && fail "$1: a sanitizer report in the output"
    stop_saver
}

plain=$(green_at_4s plain)
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\QEL\\ORVANEL]\r\n"EmbeddedMessage"="        "\r\n"Message Repeat Frequency"=dword:00000001\r\n' \
    >"$XDG_CONFIG_HOME/orvanel/user.reg"
blank=$(green_at_4s blank)
at_least "$plain" 2000 && pass "the plain rain: $plain green pixels" || fail "the plain rain: only $plain green pixels"
at_most "$blank" "$((plain / 3))" && pass "a message of spaces thins it to $blank green pixels" ||
    fail "a message of spaces every glyph: $blank green pixels against $plain"
finish

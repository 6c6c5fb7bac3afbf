#!/usr/bin/env bash
# Real X key events, sent with xdotool into a window on the SDL2 backend
# (key_probe), against the key texts the program reads: combinations with
# Ctrl, Alt and Shift, the keypad with the X server's Num Lock off (as a new
# X server starts) and with the machine's own Num Lock switched, Alt with
# keypad digits, a German layout's letters, a French layout's digit row, and
# a key held down and let go.
probe=${1:?usage: window_keys_test.sh path/to/key_probe}
demo=$probe
source "$(dirname "$0")/window_lib.sh"

start_xvfb
echo "Xvfb on $DISPLAY"
set -m
"$probe" >"$work/keys.txt" 2>"$work/demo.err" &
demo_pid=$!
set +m
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^key_probe$' 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no key_probe window within 10 s"
timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus window $wid"

lines() { wc -l <"$work/keys.txt"; }
# Waits until the probe has printed $1 lines in all.
until_lines() {
    local want=$1
    have_lines() { [ "$(lines)" -ge "$want" ]; }
    until_true 50 have_lines || fail "the probe printed $(lines) keys, not $want: $(tr '\n' ' ' <"$work/keys.txt")"
}

# Each X key sequence and the key names the probe prints for it.
cases=(
    "KP_Right|6"
    "KP_Home|7"
    "KP_Begin|5"
    "ctrl+a|ctrl+a"
    "alt+6|alt+6"
    "alt+a|alt+a"
    "shift+Tab|shift+tab"
    "ctrl+Left|ctrl+left"
    "ctrl+Home|ctrl+home"
    "ctrl+Next|ctrl+pgdn"
    "shift+F1|shift+f1"
    "alt+F10|alt+f10"
    "ctrl+Return|ctrl+enter"
    "ctrl+BackSpace|ctrl+backspace"
    "ctrl+bracketleft|esc"
    "ctrl+KP_Left|ctrl+left"
    "Right|right"
    "space|space"
    "Num_Lock KP_Right|right"
    "shift+KP_Right|6"
    "Num_Lock KP_Up|8"
    "F12|"
    "Escape|esc"
)
expected=()
for c in "${cases[@]}"; do
    sequence=${c%%|*}
    names=${c#*|}
    # shellcheck disable=SC2086
    xdotool key --delay 30 $sequence
    [ -n "$names" ] && expected+=($names)
    until_lines ${#expected[@]}
done

# Alt held over keypad 1, 3, 0: character 130 on Alt's release.
xdotool keydown Alt_L key --delay 30 KP_End KP_Next KP_Insert keyup Alt_L
expected+=("#130")
until_lines ${#expected[@]}

# A German layout's letters beyond ASCII, as code page 437 has them.
if command -v setxkbmap >/dev/null && setxkbmap -layout de 2>/dev/null; then
    sleep 0.3 # SDL reads the new layout when X announces it
    xdotool key --delay 30 odiaeresis ssharp Udiaeresis z at
    expected+=("#148" "#225" "#154" "z" "@")
    until_lines ${#expected[@]}
    # French: the digit row gives its digits with Shift (xdotool holds it for
    # them), é plain and @ with AltGr.
    setxkbmap -layout fr
    sleep 0.3
    xdotool key --delay 30 1 2 3 4 5 6 7 8 9 0 eacute at
    expected+=(1 2 3 4 5 6 7 8 9 0 "#130" "@")
    until_lines ${#expected[@]}
    setxkbmap -layout us
else
    echo "no setxkbmap: the German and French layouts are not tried"
fi

got=$(tr '\n' ' ' <"$work/keys.txt")
want="${expected[*]} "
[ "$got" = "$want" ] || fail "the probe read: $got
expected:       $want"
echo "read ${#expected[@]} keys as a PC reads them"

# Held 1.5 s: the press, repeats from 0.5 s on at 10.9 a second, X's own
# repeats (25 a second) dropped; nothing after the release.
before=$(lines)
start=$(date +%s%N)
xdotool keydown KP_Right
sleep 1.5
xdotool keyup KP_Right
held_ms=$((($(date +%s%N) - start) / 1000000))
sleep 0.3
repeated=$(($(lines) - before))
most=$((2 + (held_ms - 500) * 109 / 10000))
[ "$repeated" -ge 5 ] && [ "$repeated" -le "$most" ] ||
    fail "a key held $held_ms ms gave $repeated keys, expected 5 to $most"
tail -n "$repeated" "$work/keys.txt" | grep -qv '^6$' && fail "a held keypad 6 gave other keys"
sleep 0.5
[ "$(lines)" -eq $((before + repeated)) ] || fail "keys came after the release"
echo "held $held_ms ms: $repeated keys, none after the release"

kill "$demo_pid"
wait "$demo_pid" 2>/dev/null
demo_pid=
echo "PASS: key combinations, the keypad whatever X's Num Lock, Alt codes and the key repeat"

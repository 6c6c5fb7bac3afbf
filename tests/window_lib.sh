# Shared by the reliability window tests (sourced): a private X server, the
# program under test, and small probes of what it shows. Set demo before
# sourcing; tools lists the commands the test needs.
set -u
name=$(basename "$demo")
# The first colour of each program's stripe band, as the window shows it.
case $name in
demo_b*) band_colour='#0000AA' ;;
*) band_colour='#FFFF55' ;;
esac

for tool in Xvfb xdotool ${tools:-}; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (apt-get install xvfb xdotool imagemagick)"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
    for pid in $demo_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ -s "$work/demo.err" ]; then
        echo "$name said:"
        cat "$work/demo.err"
    fi
    exit 1
}

# Polls "$@" every 0.1 s until it succeeds or $limit tenths of a second pass.
until_true() {
    local limit=$1
    shift
    local i
    for ((i = 0; i < limit; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A sanitizer build holds freed memory back on purpose; memory is only
# compared in ordinary builds.
sanitized=0
ldd "$demo" 2>/dev/null | grep -q libasan && sanitized=1

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "${screen_size:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.err" &
    xvfb_pid=$!
    display_ready() { grep -q '^[0-9][0-9]*$' "$work/display"; }
    until_true 100 display_ready || { cat "$work/xvfb.err"; fail "Xvfb gave no display number"; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY
}

# Starts the program as a shell starts a foreground job, with SIGINT and
# SIGQUIT not ignored (a background job of a script has them ignored), and
# waits for its window: $wid.
start_demo() { start_demo_with; }

# The same, with arguments for the program.
start_demo_with() {
    set -m
    "$demo" "$@" 2>"$work/demo.err" &
    demo_pid=$!
    set +m
    wid=$(timeout 10 xdotool search --sync --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ] || fail "no visible window named $name within 10 s"
    timeout 5 xdotool windowfocus --sync "$wid" || fail "could not focus window $wid"
}

demo_ended() { ! kill -0 "$demo_pid" 2>/dev/null; }

# Waits up to $1 tenths of a second for the program to end and checks it
# ended with status 0 and said nothing.
expect_clean_end() {
    local limit=$1 what=$2
    until_true "$limit" demo_ended || fail "$name still running $((limit / 10)) s after $what"
    wait "$demo_pid"
    local status=$?
    demo_pid=
    [ "$status" -eq 0 ] || fail "$name exited with status $status after $what: $(head -c 500 "$work/demo.err")"
    [ ! -s "$work/demo.err" ] || fail "$name wrote to standard error after $what: $(head -c 500 "$work/demo.err")"
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status"; }

# Writes the window's picture to $1 as a binary PPM.
shoot() { timeout 10 import -window "$wid" -depth 8 ppm:- >"$1" 2>/dev/null; }

# How many pixels of the picture $1 (optionally cropped to $3, a geometry)
# are exactly the colour $2.
colour_pixels() {
    convert "$1" ${3:+-crop "$3" +repage} -fill black +opaque "$2" -fill white -opaque "$2" \
        -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

window_size() { xdotool getwindowgeometry "$wid" | awk '/Geometry:/ { print $2 }'; }

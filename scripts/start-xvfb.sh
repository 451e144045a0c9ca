# Sourced by ./run and the host tests. start_xvfb SCREEN (e.g. 1024x768x24) starts Xvfb on a
# display of its own, waits until it takes clients and exports DISPLAY; the server's process is
# $xvfb. -noreset: a server resetting when its last client left (a window checked and closed,
# a host killed) was seen to refuse the next client, which then aborted. The display number is
# drawn at random; one in use, or a server that does not answer, means another try.
start_xvfb() {
    local try
    for try in 1 2 3 4 5; do
        xvfb=""
        launch_xvfb "$1" && xvfb_answers && return 0
        [[ -n "$xvfb" ]] && { kill "$xvfb"; wait "$xvfb"; } 2>/dev/null
        echo "Xvfb try $try on $DISPLAY: display in use, or no answer" >&2
    done
    echo "Xvfb did not start"
    return 1
}

launch_xvfb() { # SCREEN
    local number=$((100 + RANDOM % 5000))
    export DISPLAY=":$number"
    [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X11-unix/X$number" ]] && return 1
    Xvfb "$DISPLAY" -screen 0 "$1" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
}

# Our server holds the display's lock and answers, within 20 s.
xvfb_answers() {
    local _ lock="/tmp/.X${DISPLAY#:}-lock"
    for _ in $(seq 1 200); do
        kill -0 "$xvfb" 2>/dev/null || return 1
        if [[ "$(tr -d ' \n' 2>/dev/null <"$lock")" == "$xvfb" ]] \
            && xdotool getdisplaygeometry >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# A scratch folder $work holding an empty HOME, and an Xvfb screen for xcb windows.
start_xvfb_session() { # SCREEN
    work="$(mktemp -d)"
    export HOME="$work/home"
    mkdir -p "$HOME"
    start_xvfb "$1" || return 1
    export QT_QPA_PLATFORM=xcb
}

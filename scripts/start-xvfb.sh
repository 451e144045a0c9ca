# Sourced by ./run and the host tests. start_xvfb SCREEN (e.g. 1024x768x24) starts Xvfb on a
# free display, waits until it takes clients and exports DISPLAY; the server's process is $xvfb.
# A server that names its display but then takes no client is replaced, up to three tries.
start_xvfb() {
    local try
    for try in 1 2 3; do
        launch_xvfb "$1" && xvfb_answers && return 0
        kill "$xvfb" 2>/dev/null
        echo "Xvfb try $try did not take clients" >&2
    done
    echo "Xvfb did not start"
    return 1
}

launch_xvfb() { # SCREEN
    local ready number=""
    ready="$(mktemp -u)"
    mkfifo "$ready"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 30 number <"$ready" || true
    rm -f "$ready"
    [[ -n "$number" ]] || return 1
    export DISPLAY=":$number"
}

xvfb_answers() { # within 10 s
    local _
    for _ in $(seq 1 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        kill -0 "$xvfb" 2>/dev/null || return 1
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

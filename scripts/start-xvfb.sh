# Sourced by ./run and the host tests. start_xvfb SCREEN (e.g. 1024x768x24) starts Xvfb on a
# free display, waits until it takes clients and exports DISPLAY; the server's process is $xvfb.
start_xvfb() {
    local ready number=""
    ready="$(mktemp -u)"
    mkfifo "$ready"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 30 number <"$ready" || true
    rm -f "$ready"
    if [[ -z "$number" ]]; then
        kill "$xvfb" 2>/dev/null
        echo "Xvfb did not start"
        return 1
    fi
    export DISPLAY=":$number"
}

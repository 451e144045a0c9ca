# Sourced by the end-to-end scripts that drive the real window under Xvfb with xdotool:
# start_xvfb and start_xvfb_session (from scripts/start-xvfb.sh) and the steps every script
# takes with real keys.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/start-xvfb.sh"

# Seconds to let the window settle after keys; a script may set it higher.
key_pause="${key_pause:-0.3}"

wait_for_window() { # name pattern -> id of a shown window, within 30 s
    local id=""
    for _ in $(seq 1 300); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
keys() { xdotool key --clearmodifiers --delay 40 "$@"; sleep "$key_pause"; }
typed() { xdotool type --delay 30 "$1"; sleep 0.3; }
focus() { xdotool windowfocus --sync "$1"; sleep 0.3; }

#!/bin/bash
# The whole editor window (menus, tool panels, ruler, status bar) under Xvfb with a long letter
# opened through the demo host: real key events at a typing pace on page 1, and the CPU the
# host process spends a key (all its threads, from /proc), typing, Return and Backspace.
# Usage: bench/surface/window-bench.sh BUILD_DIR [KEYS] [DELAY_MS]
set -u
build="$(cd "${1:?build directory}" && pwd)"
keys="${2:-60}"
delay="${3:-120}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/start-xvfb.sh"
start_xvfb_session 1280x900x24 || exit 1
cleanup() { kill "$host" "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

QT_QPA_PLATFORM=offscreen "$build/bench/richtext/bench_richtext" generate "$work/letters" || exit 1
letter="$work/letters/letter-1m.rtf"
"$build/host/corrivo-demo" --mode 2 --text "$letter" >"$work/host.log" 2>&1 &
host=$!
editor=""
for _ in $(seq 1 200); do
    editor="$(xdotool search --name 'Inkalo' 2>/dev/null | tail -1)"
    [[ -n "$editor" ]] && break
    sleep 0.1
done
[[ -n "$editor" ]] || { echo "no editor window"; cat "$work/host.log"; exit 1; }
sleep 3 # the rest of the letter is laid out while the window waits
xdotool windowfocus --sync "$editor"
xdotool key --clearmodifiers ctrl+Home
sleep 1

# The host's CPU time in ms to the nanosecond, from every thread's scheduler figures (the
# process's own figures count 10 ms ticks). A thread that ends takes its time with it, so the
# threads are listed too, and a span in which one ended is marked.
cpu_ms() { cat /proc/"$host"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.3f", ns / 1e6 }'; }
threads() { ls /proc/"$host"/task | sort | tr '\n' ' '; }
per_key() { # label, then the xdotool arguments that send $keys keys
    local label="$1" before after threads_before note=""
    shift
    sleep 1
    threads_before="$(threads)"
    before="$(cpu_ms)"
    xdotool "$@"
    sleep 1 # what the keys left to do
    after="$(cpu_ms)"
    [[ "$(threads)" == "$threads_before" ]] || note=" (a thread began or ended: not exact)"
    awk -v l="$label" -v b="$before" -v a="$after" -v k="$keys" -v d="$delay" -v n="$note" \
        'BEGIN { printf "%-34s %6.2f ms CPU a key (%d keys, one every %d ms, 1 s after them)%s\n", l, (a - b) / k, k, d, n }'
}
echo "letter: $(du -k "$letter" | cut -f1) KB RTF, editor window 1280x900 under Xvfb, cursor on page 1"
per_key "idle (no keys, same span)" sleep "$(awk -v k="$keys" -v d="$delay" 'BEGIN { print k * d / 1000 }')"
per_key "typing" type --delay "$delay" "$(head -c "$keys" /dev/zero | tr '\0' 'x')"
per_key "Return" key --delay "$delay" $(yes Return | head -n "$keys")
per_key "Backspace" key --delay "$delay" $(yes BackSpace | head -n "$keys")

#!/bin/bash
# Time from starting a program to its editing window being shown, under Xvfb: the demo host
# opening the editor on a new letter, beside LibreOffice Writer and AbiWord opening a new
# document. The programs run in turns (the order rotates each round); each figure is the
# median of the rounds, with the fastest and slowest beside it. The window is looked for every
# few milliseconds with xdotool, so figures carry that much resolution.
# Usage: [ROUNDS=n] bench/surface/window-startup.sh BUILD_DIR
set -u
build="$(cd "${1:?build directory}" && pwd)"
rounds="${ROUNDS:-5}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/start-xvfb.sh"
start_xvfb_session 1280x900x24 || exit 1
pid=""
# Ends the program last started with all it started: its own process group, by id.
end_program() {
    [[ -n "$pid" ]] || return 0
    kill -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
}
cleanup() { end_program; kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

programs=(scriblet)
# A LibreOffice without a window plugin (the -nogui packages) converts files but shows no window.
if compgen -G "/usr/lib/libreoffice/program/libvclplug_*" >/dev/null; then
    programs+=(libreoffice)
elif command -v soffice >/dev/null; then
    echo "LibreOffice is installed without a window plugin: not timed"
fi
command -v abiword >/dev/null && programs+=(abiword)

start_program() { # program; its process, leading a process group of its own, goes to $pid
    case "$1" in
    scriblet) setsid "$build/host/corrivo-demo" >/dev/null 2>&1 & ;;
    libreoffice) setsid soffice "-env:UserInstallation=file://$work/lo-profile" --norestore \
        --nologo --writer >/dev/null 2>&1 & ;;
    abiword) setsid abiword >"$work/abiword.log" 2>&1 & ;;
    esac
    pid=$!
}
title_of() {
    case "$1" in
    scriblet) echo "Inkalo" ;;
    libreoffice) echo "LibreOffice Writer" ;;
    abiword) echo "^Untitled" ;; # its new document, before the title names the program
    esac
}
# Seconds until a visible window with the title shows, or "timeout".
time_window() { # program
    local title start now
    title="$(title_of "$1")"
    start="$(date +%s%N)"
    start_program "$1"
    while :; do
        if xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; then
            now="$(date +%s%N)"
            awk -v a="$start" -v b="$now" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
            break
        fi
        now="$(date +%s%N)"
        if ((now - start > 20000000000)); then
            echo timeout
            break
        fi
        sleep 0.005
    done
    end_program
    sleep 1
}

# LibreOffice makes its profile on the first start: once before the rounds.
[[ " ${programs[*]} " == *" libreoffice "* ]] && time_window libreoffice >/dev/null

declare -A times
for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < ${#programs[@]}; i++)); do
        program="${programs[$(((i + round) % ${#programs[@]}))]}"
        times[$program]+="$(time_window "$program") "
    done
done
echo "window shown after start, under Xvfb, $rounds rounds in turns (seconds)"
printf '%-12s %8s %8s %8s %9s\n' program median fastest slowest timeouts
for program in "${programs[@]}"; do
    runs="$(tr ' ' '\n' <<<"${times[$program]}" | grep -v '^$')"
    missed="$(grep -c timeout <<<"$runs")"
    grep -v timeout <<<"$runs" | sort -n | awk -v p="$program" -v missed="$missed" '
        { v[NR] = $1 }
        END {
            if (NR == 0) printf "%-12s %8s %8s %8s %9d\n", p, "-", "-", "-", missed
            else printf "%-12s %8s %8s %8s %9d\n", p, v[int((NR + 1) / 2)], v[1], v[NR], missed
        }'
done

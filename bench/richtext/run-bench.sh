#!/bin/bash
# RTF load and save throughput for generated letters of 100 KB, 1 MB and 10 MB, beside the
# time LibreOffice (headless) and pandoc take to open the same files, start-up excluded.
# Usage: bench/richtext/run-bench.sh [BUILD_DIR]   (default: ./build, built if needed)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$build" --target bench_richtext >/dev/null || exit 1
bench="$(find "$build" -name bench_richtext -type f -perm -u+x | head -1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$bench" generate "$work/letters" || exit 1
printf '{\\rtf1 x\\par}\n' >"$work/tiny.rtf"

# Seconds (wall clock) and peak memory in MB of one command.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
    local status=$?
    read -r seconds kilobytes < <(tail -n 1 "$work/time") || { seconds=0; kilobytes=0; }
    echo "$seconds $((kilobytes / 1024)) $status"
}

best_of_three() { # prints the fastest of three runs: seconds, peak MB
    local best="" line
    for _ in 1 2 3; do
        line="$(measure "$@")"
        if [[ -z "$best" ]] || awk "BEGIN { exit !(${line%% *} < ${best%% *}) }"; then best="$line"; fi
    done
    echo "$best"
}

soffice_convert=(soffice "-env:UserInstallation=file://$work/lo-profile" --headless --norestore
    --convert-to "txt:Text (encoded):UTF8" --outdir "$work/lo")

echo "== Scriblet (RtfReader/RtfWriter into the document model; one process per file)"
for size in 100k 1m 10m; do
    "$bench" measure "$work/letters/letter-$size.rtf" 2>/dev/null
done

have_soffice=0; have_pandoc=0
command -v soffice >/dev/null && have_soffice=1
command -v pandoc >/dev/null && have_pandoc=1
if ((have_soffice)); then
    "${soffice_convert[@]}" "$work/tiny.rtf" >/dev/null 2>&1 # the first run creates the profile
    read -r lo_start _ <<<"$(best_of_three "${soffice_convert[@]}" "$work/tiny.rtf")"
fi
if ((have_pandoc)); then
    read -r pandoc_start _ <<<"$(best_of_three pandoc -f rtf -t plain -o /dev/null "$work/tiny.rtf")"
fi

echo
echo "== Open times, start-up excluded (seconds; start-up: LibreOffice ${lo_start:-n/a} s, pandoc ${pandoc_start:-n/a} s)"
printf '%-16s %10s %10s %10s %12s %12s %10s\n' file MB scriblet "MB/s" libreoffice pandoc "peak MB"
for size in 100k 1m 10m; do
    file="$work/letters/letter-$size.rtf"
    ours="$("$bench" measure "$file" 2>/dev/null)"
    load="$(sed -E 's/.*load ([0-9.]+) s.*/\1/' <<<"$ours")"
    rate="$(sed -E 's/.*load [0-9.]+ s \(([0-9.]+) MB\/s\).*/\1/' <<<"$ours")"
    peak="$(sed -E 's/.*peak ([0-9]+) MB.*/\1/' <<<"$ours")"
    megabytes="$(sed -E 's/^[^\t]*\t([0-9.]+) MB.*/\1/' <<<"$ours")"
    lo="n/a"; pd="n/a"
    if ((have_soffice)); then
        read -r seconds _ status <<<"$(measure "${soffice_convert[@]}" "$file")"
        lo="$(awk "BEGIN { printf \"%.2f\", $seconds - $lo_start }")"
        ((status == 0)) || lo="failed"
    fi
    if ((have_pandoc)); then
        read -r seconds _ status <<<"$(measure timeout 600 pandoc -f rtf -t plain -o /dev/null "$file")"
        pd="$(awk "BEGIN { printf \"%.2f\", $seconds - $pandoc_start }")"
        ((status == 124)) && pd=">600"
        ((status == 0 || status == 124)) || pd="failed"
    fi
    printf '%-16s %10s %10s %10s %12s %12s %10s\n' "letter-$size.rtf" "$megabytes" "$load" "$rate" \
        "$lo" "$pd" "$peak"
done

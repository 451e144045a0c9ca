#!/bin/bash
# RTF open times for generated letters (100 KB, 1 MB, 10 MB): Scriblet in-process (read into
# the document model, and write back) and as a whole process (read, write the text, exit),
# beside LibreOffice (headless), pandoc, unrtf and AbiWord converting the same files to text.
# Every program runs once a round, in turns (the order rotates each round); figures are the
# medians of the rounds. Whole-process times include start-up; each program's start-up (the
# same conversion of a one-line file, measured in the same rounds) is shown beside them, and
# "open" is the whole time less the start-up, shown only where it is above the start-up's own
# spread.
# Usage: [ROUNDS=n] [SIZES="100k 1m 10m"] [TIMEOUT=s] bench/richtext/run-bench.sh [BUILD_DIR]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
rounds="${ROUNDS:-3}"
sizes="${SIZES:-100k 1m 10m}"
limit="${TIMEOUT:-300}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$build" --target bench_richtext >/dev/null || exit 1
bench="$(find "$build" -name bench_richtext -type f -perm -u+x | head -1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$bench" generate "$work/letters" || exit 1
printf '{\\rtf1 x\\par}\n' >"$work/letters/letter-tiny.rtf"

# The programs, each converting FILE to text in $work/out.
run_tool() { # tool file
    local file="$2"
    case "$1" in
    scriblet) "$bench" convert "$file" "$work/out/scriblet.txt" ;;
    libreoffice) soffice "-env:UserInstallation=file://$work/lo-profile" --headless --norestore \
        --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" "$file" ;;
    pandoc) pandoc -f rtf -t plain -o "$work/out/pandoc.txt" "$file" ;;
    unrtf) (cd "$work/out" && unrtf --text "$file" >unrtf.txt) ;; # writes pictures to the cwd
    abiword) abiword --to=txt -o "$work/out/abiword.txt" "$file" ;;
    esac
}
tools=(scriblet)
command -v soffice >/dev/null && tools+=(libreoffice)
command -v pandoc >/dev/null && tools+=(pandoc)
command -v unrtf >/dev/null && tools+=(unrtf)
command -v abiword >/dev/null && tools+=(abiword)
mkdir -p "$work/out"
run_tool libreoffice "$work/letters/letter-tiny.rtf" >/dev/null 2>&1 # creates the profile

# Wall seconds of one run (nanosecond clock), "timeout" or "failed".
time_run() { # tool file
    local start end status
    start=$(date +%s%N)
    timeout "$limit" bash -c "$(declare -f run_tool); bench='$bench' work='$work' run_tool $1 '$2'" \
        >/dev/null 2>&1
    status=$?
    end=$(date +%s%N)
    if ((status == 124)); then echo timeout
    elif ((status != 0)); then echo failed
    else awk "BEGIN { printf \"%.3f\", ($end - $start) / 1e9 }"; fi
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "n/a"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
spread() { sort -g | awk '{v[NR] = $1} END {print (NR ? v[NR] - v[1] : 0)}'; }

declare -A times
files=(tiny $sizes)
for round in $(seq "$rounds"); do
    for size in "${files[@]}"; do
        n=${#tools[@]}
        for i in $(seq 0 $((n - 1))); do
            tool="${tools[$(((i + round) % n))]}"
            times["$tool/$size"]+="$(time_run "$tool" "$work/letters/letter-$size.rtf") "
        done
        line="$("$bench" measure "$work/letters/letter-$size.rtf" 2>/dev/null)"
        times["inprocess/$size"]+="$(sed -E 's/.*load ([0-9.]+) s.*/\1/' <<<"$line") "
        times["save/$size"]+="$(sed -E 's/.*save ([0-9.]+) s.*/\1/' <<<"$line") "
    done
done

figure() { # key: median of the numeric runs, or what went wrong
    local runs="${times[$1]:-}" numeric
    numeric="$(tr ' ' '\n' <<<"$runs" | grep -E '^[0-9.]+$')"
    if [[ -z "$numeric" ]]; then tr ' ' '\n' <<<"$runs" | grep -v '^$' | head -1; return; fi
    median <<<"$numeric"
}

echo "== $rounds rounds, programs in turns; medians in seconds (wall clock)"
printf '%-12s %9s' program start-up
for size in $sizes; do printf ' %11s %9s' "whole $size" "open"; done
echo
for tool in "${tools[@]}"; do
    startup="$(figure "$tool/tiny")"
    noise="$(tr ' ' '\n' <<<"${times[$tool/tiny]}" | grep -E '^[0-9.]+$' | spread)"
    printf '%-12s %9s' "$tool" "$startup"
    for size in $sizes; do
        whole="$(figure "$tool/$size")"
        open="n/a"
        if [[ "$whole" =~ ^[0-9.]+$ && "$startup" =~ ^[0-9.]+$ ]]; then
            open="$(awk "BEGIN { d = $whole - $startup; if (d > $noise) printf \"%.3f\", d; else printf \"<%.3f\", $noise }")"
        fi
        printf ' %11s %9s' "$whole" "$open"
    done
    echo
done
printf '%-12s %9s' "scriblet in-process load" ""
for size in $sizes; do printf ' %11s %9s' "$(figure "inprocess/$size")" ""; done
echo
printf '%-12s %9s' "scriblet in-process save" ""
for size in $sizes; do printf ' %11s %9s' "$(figure "save/$size")" ""; done
echo

#!/bin/sh
# Prints a three-page letter with page numbers to PDF, renders its pages to PNG, and captures
# the print preview window at 34% (pages 1 to 3) and at 100% (page 2's footer) under Xvfb.
# Usage: bench/printing/print-screenshots.sh BUILD_DIR OUTPUT_DIR
set -eu
build=${1:?build directory}
out=${2:?output directory}
[ -x "$build/bench/printing/print_screenshots" ] || {
    echo "build the print_screenshots target first" >&2
    exit 1
}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/ready-* "$out"/shot-*
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    build=$1; out=$2
    "$build/bench/printing/print_screenshots" "$out" &
    program=$!
    for name in preview-34-page1 preview-34-page2 preview-34-page3 preview-100-page2-footer; do
        waited=0
        while [ ! -e "$out/ready-$name" ]; do
            sleep 0.2; waited=$((waited + 1))
            [ $waited -lt 150 ] || { echo "no $name view" >&2; kill $program; exit 1; }
        done
        window=$(xdotool search --name "^Print Preview\$" | head -n 1)
        import -window "$window" "$out/$name.png"
        import -window root "$out/$name-screen.png"
        touch "$out/shot-$name"
    done
    wait $program
' sh "$build" "$out"
pdftoppm -r 60 -png "$out/letter.pdf" "$out/letter-page"
ls "$out"/*.png

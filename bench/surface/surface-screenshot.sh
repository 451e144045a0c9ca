#!/bin/sh
# Captures the two-page letter at 75% zoom with the ruler from an Xvfb screen.
# Usage: bench/surface/surface-screenshot.sh BUILD_DIR OUTPUT.png
set -eu
build=${1:?build directory}
out=${2:?output png}
xvfb-run -a -s "-screen 0 1024x1000x24" sh -c "
    '$build/bench/surface/surface_screenshot' 6 &
    sleep 3
    xwd -root -silent | convert xwd:- '$out'
    wait
"
echo "$out"

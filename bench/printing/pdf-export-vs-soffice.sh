#!/bin/bash
# The PDF export of a 200-page letter beside LibreOffice's export of the same RTF.
# Usage: pdf-export-vs-soffice.sh BUILD_DIR
set -eu
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/long.rtf" <<'PY'
import sys
words = ("thank you for the order that came with your letter we have checked each item "
         "against our stock and can send all of them next week the invoice will follow").split()
out = [r"{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}}"
       r"\paperw12240\paperh15840\margl1440\margr1440\margt1440\margb1440\f0\fs24 "]
for p in range(2250):
    text = " ".join(words[(p + i) % len(words)] for i in range(60))
    out.append(r"{\b Paragraph %d.} %s\par " % (p + 1, text))
out.append("}")
open(sys.argv[1], "w").write("".join(out))
PY
echo "Scriblet:    $(QT_QPA_PLATFORM=offscreen "$build/bench/printing/pdf_export_bench" "$work/long.rtf" "$work/scriblet.pdf")"
echo "             fonts: $(pdffonts "$work/scriblet.pdf" | tail -n +3 | awk '{print $1, "emb=" $(NF-4)}' | tr '\n' ' ')"
# LibreOffice's time includes its start; a one-line RTF shows what that costs alone.
timed_soffice() { # RTF -> seconds
    local start end
    start=$(date +%s.%N)
    soffice --headless --convert-to pdf --outdir "$work" "$1" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
echo '{\rtf1 short\par}' >"$work/short.rtf"
short=$(timed_soffice "$work/short.rtf")
long=$(timed_soffice "$work/long.rtf")
printf "LibreOffice: %.2f s (a one-line RTF: %.2f s), pages %s, %s bytes\n" "$long" "$short" \
    "$(pdfinfo "$work/long.pdf" | awk '/^Pages:/ {print $2}')" "$(stat -c %s "$work/long.pdf")"
echo "             fonts: $(pdffonts "$work/long.pdf" | tail -n +3 | awk '{print $1, "emb=" $(NF-4)}' | tr '\n' ' ')"

"""Checks the letter of design-a-letterhead, from scriblet-convert's JSON dump: the return
address and a date field first, then the letter's own text unchanged."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from letter_dump import LetterDump  # noqa: E402

letter = LetterDump(sys.argv[1])
paragraphs = letter.dump["paragraphs"]
texts = [p["text"] for p in paragraphs]
while texts and not texts[-1]:
    texts.pop()
return_address = ["Harbour View Stationers", "Margaret O'Neill", "14 Quay Street",
                  "Galway H91 X2Y4", "Ireland"]
typed = ["Dr. Aoife Kelly", "Department of Botany", "University Road", "Cork T12 YN60", "",
         "Dear Aoife,"]
date_runs = [run for run in paragraphs[5].get("runs", []) if run.get("field") == "DATE"] \
    if len(texts) > 5 else []
letter.expect(texts[:5] == return_address, "return address first: %r" % texts[:5])
letter.expect(date_runs and texts[5].strip(), "a date field after it: %r" % texts[5:6])
letter.expect(texts[6:] == typed, "the letter after the letterhead: %r" % texts[6:])
letter.finish()

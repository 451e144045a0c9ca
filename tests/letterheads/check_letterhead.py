"""Checks the letter of design-a-letterhead, from scriblet-convert's JSON dump: the return
address and a date field first, then the letter's own text unchanged."""
import json
import sys

dump = json.load(open(sys.argv[1], encoding="utf-8"))
texts = [p["text"] for p in dump["paragraphs"]]
while texts and not texts[-1]:
    texts.pop()
return_address = ["Harbour View Stationers", "Margaret O'Neill", "14 Quay Street",
                  "Galway H91 X2Y4", "Ireland"]
letter = ["Dr. Aoife Kelly", "Department of Botany", "University Road", "Cork T12 YN60", "",
          "Dear Aoife,"]
date_runs = [run for run in dump["paragraphs"][5].get("runs", []) if run.get("field") == "DATE"] \
    if len(texts) > 5 else []
failures = []
if texts[:5] != return_address:
    failures.append("return address first: %r" % texts[:5])
if not date_runs or not texts[5].strip():
    failures.append("a date field after it: %r" % texts[5:6])
if texts[6:] != letter:
    failures.append("the letter after the letterhead: %r" % texts[6:])
if failures:
    print("FAILED:", "; ".join(failures))
    print(json.dumps(dump, indent=1)[:3000])
    sys.exit(1)
print("letter checked:", texts)

"""Checks the letter started from a template by save-and-use-template (scriblet-convert's dump)."""
import json
import sys

dump = json.load(open(sys.argv[1], encoding="utf-8"))
paragraphs = dump["paragraphs"]
text = "\n".join(p["text"] for p in paragraphs)
runs = [run for p in paragraphs for run in p.get("runs", [])]
failures = []

def expect(condition, message):
    if not condition:
        failures.append(message)

expect(text.startswith("Dr. Aoife Kelly\nDepartment of Botany"), "address block from the template")
expect("Dear Aoife," in text, "greeting from the template")
expect("many thanks for your generous gift." in text, "sentence from the template")
expect("scratch" not in text, "the scratch letter replaced")
bold = [r for r in runs if r.get("bold")]
expect(any(r["text"] == "generous" for r in bold), "'generous' bold")
expect(not any("gift" in r["text"] for r in bold), "bold switched off again")

if failures:
    print("FAILED:", "; ".join(failures))
    print(json.dumps(dump, indent=1)[:3000])
    sys.exit(1)
print("letter checked:", repr(text[:200]))

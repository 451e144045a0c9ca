"""Checks the letter started from a template by save-and-use-template (scriblet-convert's dump)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from letter_dump import LetterDump  # noqa: E402

letter = LetterDump(sys.argv[1])
text, runs, expect = letter.text, letter.runs, letter.expect

expect(text.startswith("Dr. Aoife Kelly\nDepartment of Botany"), "address block from the template")
expect("Dear Aoife," in text, "greeting from the template")
expect("many thanks for your generous gift." in text, "sentence from the template")
expect("scratch" not in text, "the scratch letter replaced")
bold = letter.bold_runs()
expect(any(r["text"] == "generous" for r in bold), "'generous' bold")
expect(not any("gift" in r["text"] for r in bold), "bold switched off again")

letter.finish()

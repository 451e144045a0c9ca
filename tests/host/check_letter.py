"""Checks the letter typed by type-a-letter, from scriblet-convert's JSON dump."""
import datetime
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from letter_dump import LetterDump  # noqa: E402

letter = LetterDump(sys.argv[1])
text, runs, expect = letter.text, letter.runs, letter.expect

expect(text.startswith("Dr. Aoife Kelly\nDepartment of Botany"), "address block first")
expect("Dear Aoife," in text, "greeting typed")
expect("thank you for the wonderful visit on " in text, "sentence typed")
bold = letter.bold_runs()
address_bold = [r for r in bold if r["text"] in ("Dr. Aoife Kelly",)]
expect(any(r["text"] == "wonderful" for r in bold), "'wonderful' bold")
expect(not any("visit" in r["text"] for r in bold), "bold switched off again")
expect(address_bold and address_bold[0].get("font") in ("Arial", "Liberation Sans"),
       "address in the address font")
def typed_in_startup_font(words):
    typed = [r for r in runs if words in r["text"]]
    expect(typed and typed[0].get("font") == "Times New Roman" and typed[0].get("size") == 10
           and not typed[0].get("bold"),
           "%r in the startup font (Times New Roman 10): %r" % (words, typed[:1]))

typed_in_startup_font("Dear Aoife,")
expect("Typed at fifty. Typed at twenty-five." in text, "typed at 50% and 25%")
typed_in_startup_font("Typed at fifty.")
today = datetime.date.today()
expect(str(today.year) in text and today.strftime("%B") in text, "long date inserted")
yours = text.split(". Yours ", 1)
expect(len(yours) == 2 and len(yours[1].strip()) >= 1, "a symbol after 'Yours'")
symbol_runs = [r for r in runs if r["text"] and yours[-1].strip().startswith(r["text"][:1])
               and r.get("font") not in ("Times New Roman",)]
expect(bool(symbol_runs), "the symbol in its own font")

letter.finish()

"""A letter as scriblet-convert's JSON dump shows it, and the expectations a check collects."""
import json
import sys


class LetterDump:
    def __init__(self, path):
        self.dump = json.load(open(path, encoding="utf-8"))
        paragraphs = self.dump["paragraphs"]
        self.text = "\n".join(p["text"] for p in paragraphs)
        self.runs = [run for p in paragraphs for run in p.get("runs", [])]
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)

    def bold_runs(self):
        return [r for r in self.runs if r.get("bold")]

    def finish(self):
        """Exits with the failures and the dump, or reports the letter checked."""
        if self.failures:
            print("FAILED:", "; ".join(self.failures))
            print(json.dumps(self.dump, indent=1)[:3000])
            sys.exit(1)
        print("letter checked:", repr(self.text[:200]))

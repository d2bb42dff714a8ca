#!/usr/bin/env python3
"""Compares two JSON-lines dumps (Chromium's and ours) page by page; prints each difference."""
import json, os, sys

def load(path):
    return {os.path.abspath(r["page"]): r for r in map(json.loads, open(path))}

chromium, ours = load(sys.argv[1]), load(sys.argv[2])
differences = 0
pages_differing = set()
for page in sorted(chromium):
    a, b = chromium[page], ours.get(page)
    if b is None:
        print(f"{page}: missing from our dump"); differences += 1; continue
    fields = [("outerHTML of the document", a["h"], b["h"]), ("innerText of body", a["bt"], b["bt"])]
    if a["t"] and b["t"]:
        fields += [(f"#t {k}", a["t"][k], b["t"][k]) for k in ("outer", "inner", "text")]
    for name, want, got in fields:
        if want != got:
            differences += 1
            pages_differing.add(page)
            # Show the neighbourhood of the first difference.
            first = next((i for i, (x, y) in enumerate(zip(want, got)) if x != y), min(len(want), len(got)))
            start = max(0, first - 80)
            print(f"{page}: {name} differs at {first}\n  chromium: {want[start:first + 120]!r}\n"
                  f"  ours:     {got[start:first + 120]!r}")
pages = len(chromium)
print(f"{pages} pages compared, {differences} differences on {len(pages_differing)} pages")
sys.exit(1 if differences else 0)

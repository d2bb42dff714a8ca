#!/usr/bin/env python3
"""Writes the document cases of the html5lib tree-construction corpus as pages for the Chromium
comparison: those without script, frames, NUL or non-ASCII bytes (a file page has no declared
encoding, so those would be decoded differently), one file per case."""
import glob, os, sys

corpus, out = sys.argv[1], sys.argv[2]
for path in sorted(glob.glob(os.path.join(corpus, "tree-construction", "*.dat"))):
    for number, case in enumerate(open(path, "rb").read().split(b"#data\n")[1:]):
        if b"#document-fragment" in case or b"#script-on" in case:
            continue
        data = case.split(b"\n#errors")[0]
        lower = data.lower()
        if b"<script" in lower or b"<frame" in lower or b"\0" in data or any(b > 127 for b in data):
            continue
        name = "%s_%03d.html" % (os.path.basename(path)[:-4], number)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

#!/usr/bin/env python3
"""Records what Chromium's querySelectorAll gives for each selector of selectors/selectors.txt
on each page of selectors/ (target.html with the fragment #sec2), as lines of
"page<TAB>selector<TAB>result" in selectors/expected.txt: the result is "error" (a SyntaxError)
or the positions of the matches among document.getElementsByTagName('*'), "none" when nothing
matches. The embedded engine's selector test compares itself with that file.

Usage: tests/chromium/record_selectors.py   (needs Debian's chromium; run again after changing
the pages or the selectors)"""
import html, json, os, re, subprocess, sys, tempfile

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "selectors")
pages = ["structure.html", "forms.html", "attributes.html", "quirks.html", "target.html#sec2"]
selectors = []
for line in open(os.path.join(here, "selectors.txt"), encoding="utf-8"):
    line = line.rstrip("\n")
    if line and not line.startswith("//"):
        selectors.append(line)

work = tempfile.mkdtemp(prefix="lksp-selectors-")
harness = os.path.join(work, "harness.html")
with open(harness, "w", encoding="utf-8") as f:
    f.write("""<!DOCTYPE html><meta charset="utf-8"><body><pre id=out></pre><iframe id=f></iframe><script>
const pages = %s; const selectors = %s; const results = [];
function run(d, line) {
  let root = d, selector = line;
  const scoped = /^in #([^:]+): (.*)$/.exec(line);
  if (scoped) { root = d.getElementById(scoped[1]); selector = scoped[2]; }
  try {
    const all = Array.from(d.getElementsByTagName('*'));
    const found = Array.from(root.querySelectorAll(selector)).map(e => all.indexOf(e));
    return found.length ? found.join(' ') : 'none';
  } catch (e) { return 'error'; }
}
function next() {
  if (pages.length == 0) { out.textContent = JSON.stringify(results); f.remove(); return; }
  const page = pages.shift();
  f.onload = () => {
    for (const s of selectors) results.push([page, s, run(f.contentDocument, s)]);
    next();
  };
  f.src = 'file://%s/' + page;
}
next();
</script>""" % (json.dumps(pages), json.dumps(selectors), here))
args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(work, "profile"),
        "--allow-file-access-from-files", "--virtual-time-budget=60000", "--dump-dom", "file://" + harness]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")
dump = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
match = re.search(r'<pre id="out">(.*?)</pre>', dump, re.S)
if not match:
    sys.exit("chromium gave no results")
with open(os.path.join(here, "expected.txt"), "w", encoding="utf-8") as out:
    for page, selector, result in json.loads(html.unescape(match.group(1))):
        out.write(f"{page}\t{selector}\t{result}\n")
print(f"{len(selectors)} selectors on {len(pages)} pages recorded in {here}/expected.txt")

#!/usr/bin/env python3
"""Records what headless Chromium (script off) gives as the body's innerText of each page of
tests/chromium/style_pages, into a .txt file beside the page (UTF-8, exactly the text). The
embedded engine's style golden test compares itself with those files.

Usage: tests/chromium/record_inner_text.py [page.html...]   (needs Debian's chromium; run again
after changing a page)"""
import glob, html, json, os, re, subprocess, sys, tempfile

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "style_pages")
pages = [os.path.abspath(p) for p in sys.argv[1:]] or sorted(glob.glob(os.path.join(here, "*.html")))
work = tempfile.mkdtemp(prefix="lksp-inner-text-")
harness = os.path.join(work, "harness.html")
with open(harness, "w", encoding="utf-8") as f:
    f.write("""<!DOCTYPE html><meta charset="utf-8"><body><pre id=out></pre>
<iframe id=f sandbox="allow-same-origin" style="width:1280px;height:720px;border:0"></iframe><script>
const pages = %s; const results = [];
function next() {
  if (pages.length == 0) { out.textContent = JSON.stringify(results); f.remove(); return; }
  const page = pages.shift();
  f.onload = () => { const d = f.contentDocument; results.push([page, d.body ? d.body.innerText : '']); next(); };
  f.src = 'file://' + page;
}
next();
</script>""" % json.dumps(pages))
args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(work, "profile"),
        "--allow-file-access-from-files", "--window-size=1400,900", "--virtual-time-budget=60000",
        "--dump-dom", "file://" + harness]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")
dump = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
match = re.search(r'<pre id="out">(.*?)</pre>', dump, re.S)
if not match:
    sys.exit("chromium gave no results")
for page, text in json.loads(html.unescape(match.group(1))):
    with open(page[:-len(".html")] + ".txt", "w", encoding="utf-8", newline="") as out:
        out.write(text)
print(f"{len(pages)} pages recorded")

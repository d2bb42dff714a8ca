#!/usr/bin/env python3
"""Loads each page in headless Chromium and prints, as JSON lines, what its DOM gives: the
document's outerHTML, body.innerText, and the outerHTML, innerHTML and innerText of #t if any."""
import html, json, os, re, subprocess, sys, tempfile

# --sandbox: no script runs in the pages (for corpora whose markup holds scripts).
sandbox = len(sys.argv) > 1 and sys.argv[1] == "--sandbox"
pages = [os.path.abspath(p) for p in sys.argv[2 if sandbox else 1:]]
work = tempfile.mkdtemp(prefix="lksp-chromium-")
harness = os.path.join(work, "harness.html")
with open(harness, "w") as f:
    f.write("""<!DOCTYPE html><body><pre id=out></pre><iframe id=f %s></iframe><script>
const pages = %s; const results = [];
function next() {
  if (pages.length == 0) { out.textContent = JSON.stringify(results); f.remove(); return; }
  const page = pages.shift();
  f.onload = () => {
    const d = f.contentDocument; const t = d.getElementById('t');
    results.push({page, h: d.documentElement.outerHTML, bt: d.body ? d.body.innerText : '',
                  t: t ? {outer: t.outerHTML, inner: t.innerHTML, text: t.innerText} : null});
    next();
  };
  f.src = 'file://' + page;
}
next();
</script>""" % ('sandbox="allow-same-origin"' if sandbox else "", json.dumps(pages)))
args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(work, "profile"),
        "--allow-file-access-from-files", "--virtual-time-budget=60000", "--dump-dom", "file://" + harness]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")
dump = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
match = re.search(r'<pre id="out">(.*?)</pre>', dump, re.S)
if not match:
    sys.exit("chromium gave no results")
for result in json.loads(html.unescape(match.group(1))):
    print(json.dumps(result))

#!/usr/bin/env python3
"""Loads each page in headless Chromium, with script off, and prints, as JSON lines, what its DOM
gives: the document's outerHTML, body.innerText, and the outerHTML, innerHTML and innerText of #t
if any."""
import html, json, os, re, subprocess, sys, tempfile

# The pages load in a sandboxed frame: no script runs, as in the embedded engine (noscript
# content is markup and is shown). --sandbox is still taken, for the callers that pass it.
args_pages = [p for p in sys.argv[1:] if p != "--sandbox"]
sandbox = True
pages = [os.path.abspath(p) for p in args_pages]
work = tempfile.mkdtemp(prefix="lksp-chromium-")


# One browser run per batch of pages: a run that loads too many misses its time budget.
def dump_batch(batch, number):
    harness = os.path.join(work, f"harness{number}.html")
    with open(harness, "w") as f:
        f.write("""<!DOCTYPE html><body><pre id=out></pre><iframe id=f %s style="width:1280px;height:720px;border:0"></iframe><script>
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
</script>""" % ('sandbox="allow-same-origin"' if sandbox else "", json.dumps(batch)))
    args = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + os.path.join(work, "profile"), "--allow-file-access-from-files",
            "--window-size=1400,900", "--virtual-time-budget=60000", "--dump-dom",
            "file://" + harness]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    dump = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
    match = re.search(r'<pre id="out">(.*?)</pre>', dump, re.S)
    if not match or not match.group(1):
        sys.exit("chromium gave no results")
    return json.loads(html.unescape(match.group(1)))


for number, start in enumerate(range(0, len(pages), 100)):
    for result in dump_batch(pages[start:start + 100], number):
        print(json.dumps(result))

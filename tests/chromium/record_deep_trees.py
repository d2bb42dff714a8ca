#!/usr/bin/env python3
"""Records what headless Chromium's HTML parser builds past its depth bound: each case is N
elements opened and then some markup, parsed as a page (script off), and printed as a row of the
table in web/dom/bad_input_test.cpp (DeepTreesAsChromiumBuildsThem): the body's
innerHTML with each run of the same opening or closing tag written once with its count
("<div>*509").

Usage: tests/chromium/record_deep_trees.py   (needs Debian's chromium)"""
import html, json, os, re, subprocess, sys, tempfile

DEPTHS = [500, 509, 510, 511, 512, 513, 1000, 3000]
CASES = [  # (opened, markup after them)
    ("<div>", "<p>shown</p>"),
    ("<div>", "<p>a<b>c</b>d</p>e"),
    ("<div>", "<!--c--><span>x<i>y</i></span>z"),
    ("<div>", "<ul><li>one<li>two</ul>after"),
    ("<span>", "<p>text</p>"),
    ("<div>", "<table><tr><td>cell</td></tr></table>"),
    ("<div>", "<b>x<p>y</b>z"),
    ("<div>", "<br><!--c--><img>x"),
]

work = tempfile.mkdtemp(prefix="lksp-deep-")
pages = []
for opened, markup in CASES:
    for depth in DEPTHS:
        path = os.path.join(work, f"page{len(pages)}.html")
        with open(path, "w") as f:
            f.write("<!DOCTYPE html><body>" + opened * depth + markup)
        pages.append((path, opened, depth, markup))

harness = os.path.join(work, "harness.html")
with open(harness, "w") as f:
    f.write("""<!DOCTYPE html><body><pre id=out></pre><iframe id=f sandbox="allow-same-origin"></iframe><script>
const pages = %s; const results = [];
function next() {
  if (pages.length == 0) { out.textContent = JSON.stringify(results); f.remove(); return; }
  const page = pages.shift();
  f.onload = () => { results.push(f.contentDocument.body.innerHTML); next(); };
  f.src = 'file://' + page;
}
next();
</script>""" % json.dumps([p[0] for p in pages]))
args = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + os.path.join(work, "profile"), "--allow-file-access-from-files",
        "--virtual-time-budget=60000", "--dump-dom", "file://" + harness]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")
dump = subprocess.run(args, capture_output=True, text=True, timeout=300).stdout
match = re.search(r'<pre id="out">(.*?)</pre>', dump, re.S)
if not match:
    sys.exit("chromium gave no results")


# Runs of one tag, then runs of a pair of tags ("</div><div>", as siblings beside the bound make),
# each written once with its count: the engine's test writes its own tree the same way.
def compact(markup):
    def runs(pattern, text, wrap):
        return re.sub(pattern, lambda m: wrap(m.group(1)) + f"*{len(m.group(0)) // len(m.group(1))}",
                      text)
    markup = runs(r"(</?[a-z]+>)\1+", markup, lambda unit: unit)
    return runs(r"((?:</?[a-z]+>){2})\1+", markup, lambda unit: "{" + unit + "}")


for (path, opened, depth, markup), body in zip(pages, json.loads(html.unescape(match.group(1)))):
    print('    {"%s", %d, "%s",\n     "%s"},' % (opened, depth, markup.replace('"', '\\"'),
                                                compact(body).replace('"', '\\"')))

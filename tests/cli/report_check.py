#!/usr/bin/env python3
"""Opens a run report in headless Chromium, through its DevTools protocol on a pipe, and checks
it as a reader would: the steps in order with their lines, the failed step marked and linked
from the header, the pictures decoded at the page's size, the markup frame showing the page's
text, j/k and the failed-steps filter, no console error, no request beyond the report itself.

  report_check.py REPORT EXPECTED.json

EXPECTED: {"steps": ["file.lks:1", ...], "failed": [numbers], "first_failed": number or null,
"picture_size": [w, h] or null, "pictures": least number, "markup_text": text or null,
"absent": [texts that must appear nowhere in the file]}"""
import json, os, shutil, subprocess, sys, tempfile, time

report, expected_path = os.path.abspath(sys.argv[1]), sys.argv[2]
expected = json.load(open(expected_path))
problems = []

raw = open(report, "rb").read()
for text in expected.get("absent", []):
    if text.encode() in raw:
        problems.append(f"the report holds {text!r}")

profile = tempfile.mkdtemp(prefix="lksp-report-check-")
to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()
args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--remote-debugging-pipe",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile, "--window-size=1200,900", "about:blank"]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")


def child_fds():
    os.dup2(to_browser_r, 3)
    os.dup2(from_browser_w, 4)


browser = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=child_fds,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_browser_r)
os.close(from_browser_w)
pending = b""
events = []
next_id = 0


def read_message(deadline):
    global pending
    while b"\0" not in pending:
        if time.monotonic() > deadline:
            raise TimeoutError("the browser did not answer")
        chunk = os.read(from_browser_r, 1 << 20)
        if not chunk:
            raise EOFError("the browser went away")
        pending += chunk
    message, pending = pending.split(b"\0", 1)
    return json.loads(message)


def call(method, params=None, session=None, timeout=30):
    global next_id
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    deadline = time.monotonic() + timeout
    while True:
        reply = read_message(deadline)
        if reply.get("id") == next_id:
            if "error" in reply:
                raise RuntimeError(f"{method}: {reply['error']}")
            return reply["result"]
        events.append(reply)


def wait_event(name, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        for event in events:
            if event.get("method") == name:
                events.remove(event)
                return event
        events.append(read_message(deadline))


def evaluate(session, expression, context=None):
    params = {"expression": expression, "awaitPromise": True, "returnByValue": True}
    if context:
        params["contextId"] = context
    result = call("Runtime.evaluate", params, session)
    if "exceptionDetails" in result:
        raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
    return result["result"].get("value")


try:
    target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Network", "Log"):
        call(domain + ".enable", {}, session)
    # A sandboxed frame may live in a process of its own: it is reached as a target of its own.
    call("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": False,
                                  "flatten": True}, session)
    url = "file://" + report
    call("Page.navigate", {"url": url}, session)
    wait_event("Page.loadEventFired")

    page = evaluate(session, """(async () => {
      const steps = [...document.querySelectorAll('main#steps > .step')].map(s => ({
        id: s.id, where: s.querySelector('.where').textContent,
        failed: s.classList.contains('failed') || s.classList.contains('call-failed')}));
      const link = document.getElementById('first-failed');
      const pictures = [];
      for (const img of document.querySelectorAll('img.picture')) {
        let decoded = true;
        try { await img.decode(); } catch (e) { decoded = false; }
        pictures.push({decoded, width: img.naturalWidth, height: img.naturalHeight});
      }
      return {steps, first_failed: link ? link.getAttribute('href') : null, pictures,
              result: document.querySelector('header#run dd.result').textContent};
    })()""")
    wheres = [s["where"] for s in page["steps"]]
    if wheres != expected["steps"]:
        problems.append(f"steps {wheres}, expected {expected['steps']}")
    numbered = [s["id"] for s in page["steps"]]
    if numbered != [f"step-{i + 1}" for i in range(len(numbered))]:
        problems.append(f"steps not numbered in order: {numbered}")
    failed = [i + 1 for i, s in enumerate(page["steps"]) if s["failed"]]
    if failed != expected["failed"]:
        problems.append(f"failed steps {failed}, expected {expected['failed']}")
    want_link = f"#step-{expected['first_failed']}" if expected.get("first_failed") else None
    if page["first_failed"] != want_link:
        problems.append(f"header links {page['first_failed']}, expected {want_link}")
    if len(page["pictures"]) < expected.get("pictures", 0):
        problems.append(f"{len(page['pictures'])} pictures, expected at least {expected['pictures']}")
    for picture in page["pictures"]:
        size = [picture["width"], picture["height"]]
        if not picture["decoded"] or (expected.get("picture_size") and size != expected["picture_size"]):
            problems.append(f"a picture {picture}, expected {expected.get('picture_size')}")

    # The keyboard: j goes to the next step, k back; the filter leaves the failed steps only.
    def key(name, code):
        for kind in ("keyDown", "keyUp"):
            call("Input.dispatchKeyEvent", {"type": kind, "key": name, "code": code,
                                            "text": name if kind == "keyDown" and len(name) == 1 else ""},
                 session)
        return evaluate(session, "document.querySelector('.step.current')?.id ?? null")
    if len(numbered) >= 2:
        evaluate(session, "history.replaceState(null, '', '#'); window.dispatchEvent(new HashChangeEvent('hashchange')); true")
        moves = [key("j", "KeyJ"), key("j", "KeyJ"), key("k", "KeyK"), key("ArrowDown", "ArrowDown")]
        # The first step was chosen by the address or nothing was: from there, j, j, k, down.
        if moves[1] == moves[0] or moves[2] != moves[0] or moves[3] != moves[1]:
            problems.append(f"j/k/down moved through {moves}")
    shown = evaluate(session, """(() => {
      const box = document.getElementById('only-failed'); box.click();
      const shown = [...document.querySelectorAll('main#steps > .step')]
          .filter(s => getComputedStyle(s).display !== 'none').map(s => s.id);
      box.click(); return shown; })()""")
    if shown != [f"step-{n}" for n in expected["failed"]]:
        problems.append(f"the failed-steps filter shows {shown}")

    # The markup frame: the last step with one, opened as a reader opens it.
    if expected.get("markup_text") is not None:
        step = evaluate(session, """(() => {
          const frames = document.querySelectorAll('iframe[data-markup]');
          if (!frames.length) return null;
          const step = frames[frames.length - 1].closest('.step');
          step.click(); return step.id; })()""")
        if step is None:
            problems.append("no markup frame")
        else:
            time.sleep(0.5)
            call("Runtime.evaluate", {"expression": "1"}, session)  # takes in the events so far
            read_text = "document.body ? document.body.innerText : ''"
            texts = []
            tree = call("Page.getFrameTree", {}, session)["frameTree"]
            for child in tree.get("childFrames", []):
                world = call("Page.createIsolatedWorld", {"frameId": child["frame"]["id"]}, session)
                texts.append(evaluate(session, read_text, world["executionContextId"]))
            for event in [e for e in events if e.get("method") == "Target.attachedToTarget"]:
                if event["params"]["targetInfo"]["type"] == "iframe":
                    texts.append(evaluate(event["params"]["sessionId"], read_text))
            if not any(expected["markup_text"] in (t or "") for t in texts):
                problems.append(f"no markup frame shows {expected['markup_text']!r}: {texts}")
            sandboxed = evaluate(session, f"document.querySelector('#{step} iframe').getAttribute('sandbox')")
            if sandboxed != "":
                problems.append(f"the markup frame's sandbox is {sandboxed!r}")
    time.sleep(0.3)
    call("Runtime.evaluate", {"expression": "1"}, session)  # takes in the events so far

    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Network.requestWillBeSent":
            requested = params["request"]["url"]
            if requested.split("#")[0] != url and not requested.startswith("data:"):
                problems.append(f"a request for {requested}")
        elif method == "Runtime.exceptionThrown":
            problems.append(f"an exception: {params['exceptionDetails']}")
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
            problems.append(f"a console {params['type']}: {params.get('args')}")
        elif method == "Log.entryAdded" and params["entry"].get("level") in ("error", "warning"):
            problems.append(f"a console {params['entry']['level']}: {params['entry'].get('text')}")
finally:
    browser.kill()
    browser.wait()
    shutil.rmtree(profile, ignore_errors=True)

if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
print(f"the report reads as expected: {len(wheres)} steps, {len(page['pictures'])} pictures")

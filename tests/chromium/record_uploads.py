#!/usr/bin/env python3
"""Records what Chromium sends when a user chooses each file of uploads/files.txt in a form's
file input and submits it (multipart/form-data): the part's filename as sent and its
Content-Type, as lines "file<TAB>filename<TAB>type" in uploads/expected.txt, and checks that the
part holds the file's bytes. The embedded engine's upload test compares itself with that file.

Chromium is driven over its DevTools pipe (DOM.setFileInputFiles, as a user's choice), against
the loopback test site, whose request log gives the raw bodies.

Usage: tests/chromium/record_uploads.py BUILD_BIN   (needs Debian's chromium; run again after
changing files.txt)"""
import json, os, re, subprocess, sys, tempfile, time

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "uploads")
binary_dir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
contents = b"line one\r\nline two\x00\xff--boundary--\r\n"
names = [line.rstrip("\n") for line in open(os.path.join(here, "files.txt"), encoding="utf-8")
         if line.strip() and not line.startswith("//")]
# "line" stands for a name with a line break, which no file system of the test machine refuses.
names = ["line\nbreak.txt" if n == "line" else n for n in names]

work = tempfile.mkdtemp(prefix="lksp-uploads-")
files = os.path.join(work, "files")
os.mkdir(files)
for i, name in enumerate(names):
    os.mkdir(os.path.join(files, str(i)))
    with open(os.path.join(files, str(i), name), "wb") as f:
        f.write(contents)

log = os.path.join(work, "requests.log")
port_file = os.path.join(work, "port")
site = subprocess.Popen([os.path.join(binary_dir, "larkspur-test-site"), "--root", work,
                         "--port-file", port_file, "--log", log], stdout=subprocess.DEVNULL)
try:
    for _ in range(200):
        if os.path.exists(port_file) and open(port_file).read().strip():
            break
        time.sleep(0.05)
    port = open(port_file).read().strip()

    to_chrome_r, to_chrome_w = os.pipe()
    from_chrome_r, from_chrome_w = os.pipe()
    def plumb():
        os.dup2(to_chrome_r, 3)
        os.dup2(from_chrome_w, 4)
    args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--remote-debugging-pipe",
            "--user-data-dir=" + os.path.join(work, "profile"), "about:blank"]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    chrome = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=plumb,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(to_chrome_r)
    os.close(from_chrome_w)
    pending = b""
    next_id = [0]
    def command(method, params=None, session=None):
        global pending
        next_id[0] += 1
        message = {"id": next_id[0], "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(to_chrome_w, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in pending:
                pending += os.read(from_chrome_r, 1 << 16)
            raw, pending = pending.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == next_id[0]:
                if "error" in reply:
                    sys.exit(f"{method}: {reply['error']}")
                return reply["result"]

    target = command("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = command("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    command("Page.enable", session=session)
    results = []
    for i, name in enumerate(names):
        before = os.path.getsize(log) if os.path.exists(log) else 0
        command("Page.navigate", {"url": f"http://127.0.0.1:{port}/upload"}, session)
        for _ in range(100):
            state = command("Runtime.evaluate", {"expression": "document.readyState"}, session)
            if state["result"]["value"] == "complete":
                break
            time.sleep(0.05)
        root = command("DOM.getDocument", {}, session)["root"]["nodeId"]
        node = command("DOM.querySelector", {"nodeId": root, "selector": "input[type=file]"},
                       session)["nodeId"]
        command("DOM.setFileInputFiles",
                {"files": [os.path.join(files, str(i), name)], "nodeId": node}, session)
        command("Runtime.evaluate", {"expression": "document.forms.upload.submit()"}, session)
        for _ in range(200):
            if os.path.getsize(log) > before and b"POST /upload" in open(log, "rb").read()[before:]:
                break
            time.sleep(0.05)
        time.sleep(0.2)
        raw = open(log, "rb").read()[before:]
        part = re.search(rb'name="document"; filename="(.*?)"\r\nContent-Type: (.*?)\r\n\r\n', raw, re.S)
        if not part:
            sys.exit(f"no file part for {name!r}")
        start = part.end()
        if raw[start:start + len(contents)] != contents:
            sys.exit(f"the bytes of {name!r} were not sent whole")
        results.append((name.replace("\n", "\\n"), part.group(1).decode("utf-8"),
                        part.group(2).decode()))
    chrome.terminate()
    chrome.wait()
finally:
    site.terminate()
    site.wait()

with open(os.path.join(here, "expected.txt"), "w", encoding="utf-8") as out:
    for name, sent, content_type in results:
        out.write(f"{name}\t{sent}\t{content_type}\n")
print(f"{len(results)} uploads recorded in {here}/expected.txt")

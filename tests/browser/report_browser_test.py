#!/usr/bin/env python3
"""The import report in a real browser: headless Chromium, driven over the DevTools protocol,
opens the report of each page given from the file system with the network off, and checks that
every picture decodes, that nothing is fetched, that each sprite's outline lies at the sprite's
rectangle in the movie document at a 1280-pixel viewport, that nothing overflows sideways at
480 pixels, that the page prints to PDF, and that every finding of the page check is in it.
With --update-with PAGE, the first page's movie is updated with PAGE, and the report of the
update shows, as laid out, every member and sprite line of the update's summary.

Usage: report_browser_test.py TOOL WORK_DIR [--update-with PAGE] PAGE...
Exits 77 (skipped) when chromium or Python's websocket client is not installed.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77

try:
    import websocket  # Debian's python3-websocket
except ImportError:
    print("skipped: Python's websocket client (python3-websocket) is not installed")
    sys.exit(SKIP)

CHROMIUM = shutil.which("chromium")
if CHROMIUM is None:
    print("skipped: chromium is not on PATH")
    sys.exit(SKIP)

failures = []


def fail(page, what):
    failures.append(f"{os.path.basename(page)}: {what}")
    print(f"FAIL {os.path.basename(page)}: {what}")


class Browser:
    """One headless Chromium and one page target, spoken to over the browser's websocket."""

    def __init__(self, profile):
        args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--remote-debugging-port=0", f"--user-data-dir={profile}",
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or len(open(port_file).read().split()) < 2:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError(f"chromium did not write its DevTools port to {port_file} "
                                   "within 30 s" if self.process.poll() is None else
                                   f"chromium ended ({self.process.returncode}) before it "
                                   "wrote its DevTools port")
            time.sleep(0.1)
        port, path = open(port_file).read().split()[:2]
        self.socket = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=30)
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]

    def receive(self, deadline, waiting_for):
        """The browser's next message, read before `deadline`; an event is also kept in
        self.events. Running out of time, or the browser closing the socket, says what was
        awaited."""
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise RuntimeError(f"waited in vain for {waiting_for}")
        self.socket.settimeout(remaining)
        try:
            message = json.loads(self.socket.recv())
        except websocket.WebSocketTimeoutException:
            raise RuntimeError(f"waited in vain for {waiting_for}") from None
        except (websocket.WebSocketException, OSError) as error:
            raise RuntimeError(f"the browser's socket failed while waiting for {waiting_for}: "
                               f"{error!r}") from None
        if "method" in message:
            self.events.append(message)
        return message

    def call(self, method, params=None, session=None, seconds=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        deadline = time.monotonic() + seconds
        waiting_for = f"the answer to {method} for {seconds} s"
        while True:
            answer = self.receive(deadline, waiting_for)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]

    def page(self, method, params=None):
        return self.call(method, params, self.session)

    def wait_for(self, what, matches, seconds=30):
        """The first event, recorded or still to come, for which `matches` holds; `what` names
        it in the message when none comes within `seconds`."""
        deadline = time.monotonic() + seconds
        waiting_for = f"{what} for {seconds} s"
        seen = 0
        while True:
            for event in self.events[seen:]:
                if matches(event):
                    return event
            seen = len(self.events)
            self.receive(deadline, waiting_for)

    def navigate(self, url):
        """Opens `url` in the page and returns once that document has loaded: the load that
        counts is the one of the frame and loader Page.navigate answers with, so an earlier
        page's load event, still among the recorded ones, cannot end the wait. The events are
        cleared first, so that what is recorded afterwards is this page's alone."""
        self.events.clear()
        self.page("Page.setLifecycleEventsEnabled", {"enabled": True})
        answer = self.page("Page.navigate", {"url": url})
        if answer.get("errorText"):
            raise RuntimeError(f"Page.navigate to {url}: {answer['errorText']}")
        frame, loader = answer.get("frameId"), answer.get("loaderId")
        if not frame or not loader:
            raise RuntimeError(f"Page.navigate to {url} started no new document: {answer}")
        self.wait_for(f"the load of {url} (frame {frame}, loader {loader})",
                      lambda e: e["method"] == "Page.lifecycleEvent"
                      and e["params"].get("name") == "load"
                      and e["params"].get("frameId") == frame
                      and e["params"].get("loaderId") == loader)
        shown = self.evaluate("document.URL")
        if shown != url:
            raise RuntimeError(f"after the load of {url} the page shows {shown}")

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        if "value" not in result["result"]:
            raise RuntimeError(f"{expression} gave no value: {result['result']}")
        return result["result"]["value"]

    def viewport(self, width):
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": False})

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run_tool(command, seconds=120):
    """The tool's run, its output kept; a run that does not end within `seconds` stops the test
    with the command it ran."""
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise RuntimeError(f"{' '.join(command)} did not end within {seconds} s") from None


def text_of(value):
    """A host text of a JSON document: a string, or the escaped form the report shows too."""
    return value if isinstance(value, str) else value["escaped"]


def squeeze(text):
    return " ".join(text.split())


def sprite_rects(movie):
    """Each sprite of the playhead's frame: its rectangle (loc less the member's regPoint, at the
    member's size), by channel, as the movie document gives it."""
    members = {}
    for lib in movie["castLibs"]:
        for member in lib["members"]:
            members[(lib.get("number", 1), member["number"])] = member
    rects = {}
    for frame in movie["score"]["frames"]:
        if frame["frame"] != movie["frame"]:
            continue
        for sprite in frame["sprites"]:
            ref = sprite["member"]
            member = members.get((ref["castLib"], ref["member"]))
            if member is None or member["type"] != "bitmap":
                continue
            reg = member.get("regPoint", {"h": 0, "v": 0})
            rects[sprite["channel"]] = (ref["member"], sprite["loc"]["h"] - reg["h"],
                                        sprite["loc"]["v"] - reg["v"], member["width"],
                                        member["height"])
    return rects


LAYOUT = """(() => {
  const stage = document.querySelector('.stage img');
  const s = stage.getBoundingClientRect();
  const scale = stage.naturalWidth / s.width;
  const box = e => { const r = e.getBoundingClientRect();
    return [(r.left - s.left) * scale, (r.top - s.top) * scale, r.width * scale, r.height * scale]; };
  return {
    outlines: [...document.querySelectorAll('.outline[data-channel]')].map(e =>
      ({channel: +e.dataset.channel, member: +e.dataset.member, box: box(e)})),
    skipped: [...document.querySelectorAll('.outline.skipped')].map(e =>
      ({layer: +e.dataset.layer, box: box(e)})),
  };
})()"""


def check_report(browser, tool, work, page):
    name = os.path.splitext(os.path.basename(page))[0]
    report = os.path.join(work, name + "-report.html")
    movie_path = os.path.join(work, name + "-movie.json")
    for path in (report, movie_path):
        if os.path.exists(path):
            os.remove(path)
    imported = run_tool([tool, page, "--score", "--behaviours", "--no-prefs",
                         "--save", movie_path, "--report", report])
    if imported.returncode != 0 or not os.path.exists(report):
        fail(page, f"the import with --report answered {imported.returncode}: {imported.stderr}")
        return
    checked = run_tool([tool, page, "--check", "--json", "--score", "--behaviours"])
    account = json.loads(checked.stdout)
    movie = json.load(open(movie_path))
    url = "file://" + os.path.abspath(report)

    browser.page("Network.enable")
    browser.page("Network.emulateNetworkConditions",
                 {"offline": True, "latency": 0, "downloadThroughput": -1,
                  "uploadThroughput": -1})
    browser.page("Page.enable")
    browser.viewport(1280)
    browser.navigate(url)

    # Every picture decodes.
    images = browser.evaluate(
        "[...document.images].map(i => ({alt: i.alt, w: i.naturalWidth, "
        "data: i.src.startsWith('data:image/png;base64,')}))")
    if not images:
        fail(page, "the report has no picture")
    for image in images:
        if image["w"] <= 0:
            fail(page, f"the picture \"{image['alt']}\" does not decode")
        if not image["data"]:
            fail(page, f"the picture \"{image['alt']}\" is not a data: URI")
    print(f"{name}: {len(images)} pictures, each decoded")

    # Nothing is fetched: the file itself and data: URIs only.
    requests = [e["params"]["request"]["url"] for e in browser.events
                if e["method"] == "Network.requestWillBeSent"]
    for request in requests:
        if request != url and not request.startswith("data:"):
            fail(page, f"a request went out: {request}")
    if url not in requests:
        fail(page, "the report itself was not seen loading: the network events are not recorded")
    print(f"{name}: {len(requests)} requests, all the file itself or data: URIs")

    # Each outline at its sprite's rectangle, every sprite outlined.
    layout = browser.evaluate(LAYOUT)
    rects = sprite_rects(movie)
    outlined = set()
    for outline in layout["outlines"]:
        channel = outline["channel"]
        outlined.add(channel)
        if channel not in rects:
            fail(page, f"an outline names channel {channel}, which has no sprite in the movie")
            continue
        member, left, top, width, height = rects[channel]
        if outline["member"] != member:
            fail(page, f"channel {channel}: outlined as member {outline['member']}, "
                       f"the movie has {member}")
        expected = (left, top, width, height)
        if any(abs(a - b) > 1.0 for a, b in zip(outline["box"], expected)):
            fail(page, f"channel {channel}: the outline is at {outline['box']}, the sprite at "
                       f"{list(expected)}")
    for channel in sorted(set(rects) - outlined):
        fail(page, f"the sprite of channel {channel} has no outline")
    print(f"{name}: {len(layout['outlines'])} outlines, each at its sprite's rectangle")

    # Each skipped layer dashed at its top-left.
    skipped = {layer["number"]: layer for layer in account["layers"] if layer["skipped"]}
    seen = {outline["layer"]: outline for outline in layout["skipped"]}
    for number, layer in skipped.items():
        if number not in seen:
            fail(page, f"skipped layer {number} is not marked on the stage")
        elif any(abs(a - b) > 1.0 for a, b in zip(seen[number]["box"][:2],
                                                  (layer["left"], layer["top"]))):
            fail(page, f"skipped layer {number} is marked at {seen[number]['box'][:2]}, "
                       f"the page puts it at {layer['left']}, {layer['top']}")
    print(f"{name}: {len(skipped)} skipped layers, each marked at its place")

    # The findings of the check.
    text = squeeze(browser.evaluate("document.body.innerText"))
    for finding in account["findings"]:
        if squeeze(text_of(finding["text"])) not in text:
            fail(page, f"the finding [{finding['kind']}] is not in the report")
    for note in account["notes"]:
        if squeeze(text_of(note["text"])) not in text:
            fail(page, f"the note [{note['kind']}] is not in the report")
    print(f"{name}: {len(account['findings'])} findings and {len(account['notes'])} notes, "
          "each in the report")

    # Narrow: nothing overflows sideways.
    browser.viewport(480)
    width = browser.evaluate("document.documentElement.scrollWidth")
    if width > 480:
        fail(page, f"at 480 pixels the page is {width} wide")
    print(f"{name}: at 480 pixels the page is {width} wide")

    # Printed.
    pdf = base64.b64decode(browser.page("Page.printToPDF", {})["data"])
    if not pdf.startswith(b"%PDF"):
        fail(page, "printing to PDF gave no PDF")
    print(f"{name}: printed to a PDF of {len(pdf)} bytes")

    # The same report the check writes.
    check_report_path = os.path.join(work, name + "-check-report.html")
    by_check = run_tool([tool, page, "--check", "--score", "--behaviours",
                         "--report", check_report_path])
    if not os.path.exists(check_report_path):
        fail(page, f"--check --report wrote no report: {by_check.stderr}")
        return
    browser.viewport(1280)
    browser.navigate("file://" + os.path.abspath(check_report_path))
    if browser.evaluate("[...document.images].some(i => i.naturalWidth <= 0)"):
        fail(page, "a picture of the check's report does not decode")
    if browser.evaluate("document.querySelectorAll('.finding[data-kind]').length") != \
            len(account["findings"]):
        fail(page, "the check's report does not list each finding")


def check_update_report(browser, tool, work, page, update_with):
    """The first page's saved movie updated with `update_with`: the report's "Members updated"
    section shows each member and sprite line of the summary, and stays within 480 pixels."""
    name = os.path.splitext(os.path.basename(page))[0]
    movie_path = os.path.join(work, name + "-movie.json")
    report = os.path.join(work, name + "-update-report.html")
    if os.path.exists(report):
        os.remove(report)
    updated_movie = os.path.join(work, name + "-updated-movie.json")
    updated = run_tool([tool, update_with, "--no-prefs", "--update", "--movie", movie_path,
                        "--insert-at", "1", "--report", report, "--save", updated_movie])
    if updated.returncode != 0 or not os.path.exists(report):
        fail(update_with, f"the update with --report answered {updated.returncode}: "
                          f"{updated.stderr}")
        return
    browser.viewport(1280)
    browser.navigate("file://" + os.path.abspath(report))
    rows = browser.evaluate(
        "[...document.querySelectorAll('#update ~ div tr.updated, #update ~ div tr.shifted')]"
        ".map(r => [...r.cells].map(c => c.innerText))")
    members = []
    sprites = []
    for line in updated.stdout.splitlines():
        if line.startswith("  member "):
            number, rest = line[len("  member "):].split(" of castLib ", 1)
            label = rest.split('"', 2)[1]
            change = rest.split(": updated with a change: ", 1)
            members.append([number, label,
                            "with a change" if len(change) == 2 else "with no change",
                            change[1] if len(change) == 2 else ""])
        elif line.startswith("  channel "):
            channel, rest = line[len("  channel "):].split(" from frame ", 1)
            frame, rest = rest.split(": member ", 1)
            member, shift = rest.split(", ", 1)
            sprites.append([channel, frame, member, shift])
    if not members or not sprites:
        fail(update_with, f"the summary lists no member or no sprite:\n{updated.stdout}")
    if rows != members + sprites:
        fail(update_with, f"the report shows {rows}, the summary {members + sprites}")

    # The update's layers are accounted for by the members it updated: none is skipped, and each
    # outline lies at its sprite's rectangle in the updated movie.
    layout = browser.evaluate(LAYOUT)
    if layout["skipped"]:
        fail(update_with, f"the update's report marks layers skipped: {layout['skipped']}")
    listed = browser.evaluate("[...document.querySelectorAll('.layers li')]"
                              ".filter(l => l.innerText.includes('Skipped')).length")
    if listed:
        fail(update_with, f"the update's layer list calls {listed} layers skipped")
    rects = sprite_rects(json.load(open(updated_movie)))
    outlined = set()
    for outline in layout["outlines"]:
        channel = outline["channel"]
        outlined.add(channel)
        if channel not in rects:
            fail(update_with, f"an outline names channel {channel}, which has no sprite")
            continue
        member, left, top, width, height = rects[channel]
        if outline["member"] != member or any(
                abs(a - b) > 1.0 for a, b in zip(outline["box"], (left, top, width, height))):
            fail(update_with, f"channel {channel}: the outline of member {outline['member']} is "
                              f"at {outline['box']}, the sprite of member {member} at "
                              f"{[left, top, width, height]}")
    for channel in sorted(set(rects) - outlined):
        fail(update_with, f"the sprite of channel {channel} has no outline after the update")

    # A member given a new image shows it on its card; the others show what they showed before.
    cards = browser.evaluate(
        "Object.fromEntries([...document.querySelectorAll('li.card')].map(c => "
        "[c.dataset.member, (c.querySelector('img') || {}).src || '']))")
    before = {}
    for number, src in re.findall(r'<li class="card" data-member="(\d+)">\s*<img src="([^"]*)"',
                                  open(os.path.join(work, name + "-report.html")).read()):
        before[number] = src
    redrawn = [m[0] for m in members if "a new image" in m[3]]
    if not redrawn:
        fail(update_with, "the re-export gives no member a new image")
    for number, _, _, change in members:
        if not cards.get(number) or number not in before:
            fail(update_with, f"member {number} has no thumbnail before or after the update")
        elif (cards[number] != before[number]) != ("a new image" in change):
            fail(update_with, f"member {number}: the card's thumbnail "
                              f"{'changed' if cards[number] != before[number] else 'is the same'}"
                              f", the summary says \"{change or 'no change'}\"")
    browser.viewport(480)
    width = browser.evaluate("document.documentElement.scrollWidth")
    if width > 480:
        fail(update_with, f"at 480 pixels the update's report is {width} wide")
    print(f"{name} updated: {len(members)} members and {len(sprites)} sprites shown as the "
          f"summary lists them; at 480 pixels the page is {width} wide; no layer skipped, "
          f"{len(layout['outlines'])} outlines at their sprites, {len(redrawn)} new thumbnails")


def main():
    args = sys.argv[1:]
    update_with = None
    if "--update-with" in args:
        at = args.index("--update-with")
        update_with = args[at + 1] if at + 1 < len(args) else None
        del args[at:at + 2]
    if len(args) < 3:
        print(__doc__)
        return 2
    tool, work, pages = args[0], args[1], args[2:]
    os.makedirs(work, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="report-browser-")
    browser = None
    try:
        browser = Browser(profile)
        for page in pages:
            check_report(browser, tool, work, page)
        if update_with:
            check_update_report(browser, tool, work, pages[0], update_with)
    except RuntimeError as error:
        failures.append(str(error))
        print(f"FAIL: {error}")
    finally:
        if browser:
            browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"0 passed, {len(failures)} failed")
        return 1
    print(f"{len(pages)} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Opens a page in headless Chromium at a given window width, as a phone
(below 600 px) or a desktop would show it, and prints as JSON the boxes of
what the reader sees: the standings table's cells (also with its box scrolled
sideways to the end), the chart and its legend.

Talks to the browser over the DevTools protocol on a pipe (fds 3 and 4), so
nothing listens on the network. Exit status 3 when the browser cannot start.

Usage: measure_page.py CHROMIUM PAGE WIDTH PROFILE_DIR
"""

import json
import os
import select
import subprocess
import sys
import time

TIMEOUT = 60

MEASURE = r"""
(() => {
  const box = e => { const b = e.getBoundingClientRect();
                     return [b.left, b.top, b.right, b.bottom]; };
  const table = document.querySelector('table.standings');
  const heads = table ? [...table.querySelectorAll('thead th')].map(th => th.textContent) : [];
  const rows = table ? [...table.querySelectorAll('tbody tr')].slice(0, 60)
                          .map(tr => [...tr.children].map(box)) : [];
  const svg = document.querySelector('svg.chart');
  const legend = svg ? [...svg.querySelectorAll('.legend text')].map(box) : [];
  const titles = svg ? [...svg.querySelectorAll('.legend title')].map(t => t.textContent) : [];
  const ticks = svg ? [...svg.querySelectorAll('.ticks text')].map(box) : [];
  // The table's own box scrolled to its far end: what stays in view.
  const scroller = document.querySelector('div.scroll');
  const scroll = scroller ? {scrollWidth: scroller.scrollWidth,
                             clientWidth: scroller.clientWidth} : null;
  let scrolled = [];
  if (scroller) {
    scroller.scrollLeft = scroller.scrollWidth;
    scrolled = [...table.querySelectorAll('tbody tr')].slice(0, 60)
                 .map(tr => [...tr.children].map(box));
    scroller.scrollLeft = 0;
  }
  const meta = document.querySelector('meta[name=viewport]');
  return JSON.stringify({
    innerWidth: window.innerWidth,
    scrollWidth: document.documentElement.scrollWidth,
    viewport: meta ? meta.content : '',
    heads, rows, scrolled, scroll, legend, titles, ticks,
    svg: svg ? box(svg) : null,
  });
})()
"""


class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        # In the browser, fd 3 is what it reads and fd 4 what it writes; the
        # ends are moved out of the way first, as they may be 3 and 4 already.
        def fds():
            read_end = os.dup(to_browser_r)
            write_end = os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [chromium, "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile,
                "--remote-debugging-pipe", "--hide-scrollbars", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        # Everything the browser keeps (crash reports, caches) stays in the profile.
        env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=os.path.join(profile, "config"),
                   XDG_CACHE_HOME=os.path.join(profile, "cache"))
        # The browser's messages go to a file, so that a chatty browser never
        # blocks on a full pipe; they are shown when it ends too early.
        os.makedirs(profile, exist_ok=True)
        self.log = os.path.join(profile, "browser.log")
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(args, preexec_fn=fds, close_fds=True,
                                            pass_fds=(3, 4), env=env,
                                            stdout=subprocess.DEVNULL, stderr=log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.deadline = time.monotonic() + TIMEOUT

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.wait(lambda m: m.get("id") == self.next_id)

    def wait(self, matches):
        for i, event in enumerate(self.events):
            if matches(event):
                return self.events.pop(i)
        while True:
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                message = json.loads(raw)
                if matches(message):
                    if "error" in message:
                        raise RuntimeError(json.dumps(message["error"]))
                    return message
                self.events.append(message)
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the browser did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                with open(self.log, "rb") as log:
                    raise EOFError("the browser ended: " +
                                   log.read(2000).decode(errors="replace"))
            self.buffer += chunk

    def close(self):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def start_browser(chromium, profile):
    """The browser with a blank tab, and that tab; exits with status 3 when
    the browser cannot start."""
    try:
        browser = Browser(chromium, profile)
        target = browser.send("Target.createTarget", {"url": "about:blank"})
    except Exception as failure:
        print("cannot start the browser: %s" % failure, file=sys.stderr)
        sys.exit(3)
    return browser, target


def open_page(browser, target, page, width):
    """Loads the page file in the tab at the width, as a phone below 600 px;
    returns the tab's session."""
    target_id = target["result"]["targetId"]
    session = browser.send("Target.attachToTarget",
                           {"targetId": target_id, "flatten": True})["result"]["sessionId"]
    browser.send("Page.enable", session=session)
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": 900, "deviceScaleFactor": 1,
                  "mobile": width < 600}, session=session)
    browser.send("Page.navigate", {"url": "file://" + os.path.abspath(page)}, session=session)
    browser.wait(lambda m: m.get("method") == "Page.loadEventFired"
                 and m.get("sessionId") == session)
    return session


def main():
    chromium, page, width, profile = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    browser, target = start_browser(chromium, profile)
    try:
        session = open_page(browser, target, page, width)
        result = browser.send("Runtime.evaluate", {"expression": MEASURE, "returnByValue": True},
                              session=session)
        print(result["result"]["result"]["value"])
    finally:
        browser.close()


if __name__ == "__main__":
    main()

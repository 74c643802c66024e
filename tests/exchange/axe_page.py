#!/usr/bin/env python3
"""Opens a page in headless Chromium at a given window width, runs axe-core
on it for WCAG 2.2 A and AA and axe's best practices, and prints as JSON
the rules the page breaks (each with its id, impact, help text and the
elements that break it) and the boxes of its links and controls.

Drives the browser as measure_page.py beside it does, over a pipe. Exit
status 3 when the browser cannot start.

Usage: axe_page.py CHROMIUM AXE_JS PAGE WIDTH PROFILE_DIR
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure_page import open_page, start_browser  # noqa: E402

RUN = r"""
axe.run(document, {
  runOnly: {type: 'tag',
            values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice']},
  resultTypes: ['violations'],
}).then(results => JSON.stringify({
  violations: results.violations.map(v => ({
    id: v.id, impact: v.impact, help: v.help,
    nodes: v.nodes.map(n => ({target: n.target, summary: n.failureSummary})),
  })),
  // What a finger aims at: [text, width, height], as laid out.
  targets: [...document.querySelectorAll('a[href], button, input:not([type=hidden]), select')].map(e => {
    const b = e.getBoundingClientRect();
    return [e.textContent.trim() || e.id || e.tagName, b.width, b.height];
  }),
}))
"""


def main():
    chromium, axe_js, page, width, profile = sys.argv[1:6]
    width = int(width)
    with open(axe_js, encoding="utf-8") as source:
        axe = source.read()
    browser, target = start_browser(chromium, profile)
    try:
        session = open_page(browser, target, page, width)
        loaded = browser.send("Runtime.evaluate", {"expression": axe}, session=session)
        if "exceptionDetails" in loaded["result"]:
            raise RuntimeError("axe-core did not load: %s" %
                               json.dumps(loaded["result"]["exceptionDetails"]))
        result = browser.send("Runtime.evaluate",
                              {"expression": RUN, "awaitPromise": True, "returnByValue": True},
                              session=session)
        if "exceptionDetails" in result["result"]:
            raise RuntimeError("axe-core failed: %s" %
                               json.dumps(result["result"]["exceptionDetails"]))
        print(result["result"]["result"]["value"])
    finally:
        browser.close()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reads an exported standings page with Python's HTML parser and prints, as
JSON, what a browser would show of it: the title, the heading, the standings
table's cells as text, and what the page pulls in or runs."""

import json
import sys
from html.parser import HTMLParser


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.subtitle_open = False
        self.title = ""
        self.h1 = ""
        self.rows = []
        self.heads = []
        self.in_table = False
        self.cell = None
        self.scripts = 0
        self.external = []
        self.svg = 0
        self.polylines = 0
        self.style = ""
        self.open_at_end = []
        self.viewport = ""
        self.subtitle = ""

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag not in ("meta", "br", "img", "link", "rect", "input", "hr"):
            self.stack.append(tag)
        if tag == "meta" and attrs.get("name") == "viewport":
            self.viewport = attrs.get("content", "")
        if tag == "script":
            self.scripts += 1
        for name in ("src", "href"):
            if name in attrs:
                self.external.append(attrs[name])
        if tag == "link":
            self.external.append(attrs.get("href", ""))
        self.subtitle_open = tag == "p" and "asof" in attrs.get("class", "")
        if tag == "svg":
            self.svg += 1
        if tag == "polyline":
            self.polylines += 1
        if tag == "table" and "standings" in attrs.get("class", ""):
            self.in_table = True
        if self.in_table and tag == "tr":
            self.rows.append([])
        if self.in_table and tag in ("td", "th"):
            self.cell = ""

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if self.stack and self.stack[-1] == tag:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in self.stack:
            while self.stack:
                if self.stack.pop() == tag:
                    break
        if self.in_table and tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None
        if tag == "table":
            self.in_table = False

    def handle_data(self, data):
        top = self.stack[-1] if self.stack else ""
        if top == "title" and "head" in self.stack:
            self.title += data
        elif top == "h1":
            self.h1 += data
        elif top == "p" and self.subtitle_open:
            self.subtitle += data
        elif top == "style":
            self.style += data
        if self.cell is not None:
            self.cell += data


def main():
    with open(sys.argv[1], encoding="utf-8") as source:
        page = Page()
        page.feed(source.read())
        page.close()
    json.dump({
        "title": page.title,
        "h1": page.h1,
        "head": page.rows[0] if page.rows else [],
        "rows": page.rows[1:],
        "scripts": page.scripts,
        "external": page.external,
        "svg": page.svg,
        "polylines": page.polylines,
        "printStyle": "@media print" in page.style,
        "unclosed": page.stack,
        "viewport": page.viewport,
        "subtitle": page.subtitle,
    }, sys.stdout)


if __name__ == "__main__":
    main()

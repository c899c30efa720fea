#!/usr/bin/env python3
"""Makes a declaration of its own, has somvara-cli summarise it and checks the page and
the text lines against sums counted here. With --browser the page is also loaded in
headless Chromium: its DOM shows the totals and its printed PDF holds every row, none
of them split across two pages."""

import argparse
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

HOSTILE_PAYER = 'UAB <script>alert("x")</script> & CO'
HOSTILE_NAME = "<b>Ona</b> & 'Jonas'"


def doc_escape(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")


def cents_text(cents, group=False):
    sign = "-" if cents < 0 else ""
    whole, part = divmod(abs(cents), 100)
    digits = str(whole)
    if group:
        groups = []
        while len(digits) > 3:
            groups.insert(0, digits[-3:])
            digits = digits[:-3]
        digits = "\u2009".join([digits] + groups)
    return f"{sign}{digits},{part:02d}"


def rows_of(count, letter):
    rows = []
    for i in range(count):
        code = ["01", "02", "13", "10"][i % 4]
        name = HOSTILE_NAME if i == 0 else f"GAVĖJAS {letter}{i:05d}"
        rows.append({"id": f"{letter}{i:07d}", "name": name, "class": "A" if i % 3 else "B", "code": code,
                     "n": "N" if i % 7 == 0 else "", "d": "", "payment": 100_000 + i * 37, "rate": "15",
                     "tax": -(i % 5) * 11})
    return rows


def declaration(rows_l, rows_u, header_code, page_code):
    lines = ['\ufeff<?xml version="1.0" encoding="UTF-8"?>', '<FFData Version="1">', "<Form>", "<Pages>",
             '  <Page PageDefName="GPM312" PageNumber="1">', '    <Fields Count="9">',
             f'    <Field Name="B_MM_ID">{header_code}</Field>',
             f'    <Field Name="B_MM_Pavad">{doc_escape(HOSTILE_PAYER)}</Field>',
             '    <Field Name="B_ML_Metai">2024</Field>', "    </Fields>", "  </Page>"]
    number = 1
    for letter, rows, per_page, fields in (("L", rows_l, 10, 13), ("U", rows_u, 5, 15)):
        for start in range(0, len(rows), per_page):
            number += 1
            lines.append(f'    <Page PageDefName="GPM312{letter}" PageNumber="{number}">')
            for n, row in enumerate(rows[start:start + per_page], 1):
                values = [row["id"], "1", doc_escape(row["name"]), row["class"], row["code"], row["n"], row["d"],
                          cents_text(row["payment"]), row["rate"], cents_text(row["tax"])]
                values += [""] * (fields - len(values))
                for field, value in enumerate(values, 1):
                    lines.append(f'        <Field Name="{letter}{field}-{n}">{value}</Field>')
            lines += [f'        <Field Name="B_MM_ID">{page_code}</Field>',
                      '        <Field Name="B_ML_Metai">2024</Field>', "    </Page>"]
    lines += ["</Pages>", "</Form>", "</FFData>"]
    return "\r\n".join(lines) + "\r\n"


VOID = {"meta", "br", "hr", "img", "input", "link", "rect", "line", "circle", "path"}


class StrictPage(html.parser.HTMLParser):
    """Fails on what a browser would have to repair: an end tag that closes no open element,
    an element left open, a doubled id, a script or an external resource."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.ids, self.errors, self.text, self.title = [], set(), [], [], ""

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "script":
            self.errors.append("a script element")
        for name in ("src", "href"):
            if name in attributes:
                self.errors.append(f"an external resource: {tag} {name}")
        if "id" in attributes:
            if attributes["id"] in self.ids:
                self.errors.append(f"id twice: {attributes['id']}")
            self.ids.add(attributes["id"])
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.errors.append(f"</{tag}> closes {self.stack[-1] if self.stack else 'nothing'}")
            return
        self.stack.pop()

    def handle_data(self, data):
        if self.stack[-2:] == ["head", "title"]:
            self.title += data
        self.text.append(data)

    def close(self):
        super().close()
        if self.stack:
            self.errors.append(f"left open: {self.stack}")


def parse(page_text):
    parser = StrictPage()
    parser.feed(page_text)
    parser.close()
    return parser


def compact(text):
    return "".join(text.split()).replace("\u2009", "")


def expect(condition, what):
    if not condition:
        print("FAILED:", what, file=sys.stderr)
        sys.exit(1)


def check_totals(text, rows_l, rows_u, where):
    flat = compact(text)
    for letter, rows in (("L", rows_l), ("U", rows_u)):
        payments = sum(r["payment"] for r in rows)
        tax = sum(r["tax"] for r in rows)
        expect(f"IšvisopriedeGPM312{letter}{len(rows)}{compact(cents_text(payments, True))}"
               f"{compact(cents_text(tax, True))}" in flat, f"{where}: annex {letter} totals {payments} {tax}")


def chromium(args, work):
    profile = tempfile.mkdtemp(dir=work)
    command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    try:
        return subprocess.run(command + args, capture_output=True, text=True, timeout=300, check=True).stdout
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", required=True)
    ap.add_argument("--rows", type=int, default=23)
    ap.add_argument("--browser", action="store_true")
    ap.add_argument("--screenshot")
    args = ap.parse_args()

    rows_l, rows_u = rows_of(args.rows, "L"), rows_of(max(1, args.rows // 4), "U")
    with tempfile.TemporaryDirectory() as work:
        decl = os.path.join(work, "GPM312.ffdata")
        with open(decl, "w", encoding="utf-8", newline="") as f:
            f.write(declaration(rows_l, rows_u, "111", "222"))
        page_path = os.path.join(work, "santrauka.html")
        run = subprocess.run([args.cli, "summary", decl, "-o", page_path, "--text"], capture_output=True, text=True)
        expect(run.returncode == 0, f"summary exits {run.returncode}: {run.stderr}")

        # the text lines, field by field
        lines = [line.split("\t") for line in run.stdout.splitlines()]
        expect(lines[0] == ["header", "111", HOSTILE_PAYER, "2024", "document"], f"header line {lines[0]}")
        expect(["page-code", "222"] in lines and ["flag", "payer-code-differs"] in lines, "the pages' other code")
        for letter, rows, per_page in (("L", rows_l, 10), ("U", rows_u, 5)):
            annex = ["annex", letter, str(len(rows)), str(-(-len(rows) // per_page)), str(len(rows)),
                     cents_text(sum(r["payment"] for r in rows)), cents_text(sum(r["tax"] for r in rows))]
            expect(annex in lines, f"annex line {annex}")

        with open(page_path, encoding="utf-8") as f:
            page_text = f.read()
        page = parse(page_text)
        expect(not page.errors, f"page does not parse cleanly: {page.errors[:5]}")
        expect(page.title == f"GPM312 deklaracijos santrauka – {HOSTILE_PAYER} – 2024", f"title {page.title!r}")
        text = "".join(page.text)
        # the hostile texts are shown as text, never taken for markup
        expect(HOSTILE_NAME in text and HOSTILE_PAYER in text, "hostile texts shown as text")
        expect(HOSTILE_NAME not in page_text and "<script" not in page_text, "hostile texts escaped")
        check_totals(text, rows_l, rows_u, "page")

        if not args.browser:
            return
        dom = parse(chromium(["--dump-dom", "file://" + page_path], work))
        expect(not dom.errors, f"DOM: {dom.errors[:5]}")
        check_totals("".join(dom.text), rows_l, rows_u, "DOM")

        pdf = os.path.join(work, "santrauka.pdf")
        chromium(["--no-pdf-header-footer", f"--print-to-pdf={pdf}", "file://" + page_path], work)
        printed = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                                 check=True).stdout
        check_totals(printed, rows_l, rows_u, "PDF")
        pages = [compact(p) for p in printed.split("\f")]
        expect(len(pages) > 2, "the page prints on several sheets")
        for row in rows_l[1:] + rows_u[1:]:
            # a row's identifier and its amount stand on one printed page
            cell = row["id"] + compact(row["name"])
            holding = [p for p in pages if cell in p]
            expect(len(holding) == 1, f"row {row['id']} printed {len(holding)} times")
            expect(compact(cents_text(row["payment"], True)) in holding[0], f"row {row['id']} split across pages")
        if args.screenshot:
            chromium([f"--screenshot={args.screenshot}", "--window-size=1100,1500", "file://" + page_path], work)


if __name__ == "__main__":
    main()

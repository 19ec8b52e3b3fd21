#!/usr/bin/env python3
"""Builds the HTML help of one program from the help sources.

  build_help.py OUTDIR PROGRAM RUSSIAN_PAGES LOGOLIB REFERENCE TUTORIAL NAMES_DOC

PROGRAM is the program the pages are for: its own texts (headings, messages quoted with
{{key}}) and its second names come from the program itself (--dump-texts,
--list-aliases), so nothing the program says is typed twice. RUSSIAN_PAGES is 1 for the
Russian program's pages (Russian prose, examples in Russian names), 0 for English.
NAMES_DOC is docs/primitives-ru.md, generated from the Russian program and kept up to date
by its test: its lists of built-in words and colour names give the keys whose texts in
PROGRAM fill the translation tables beside the primitives.

The output folder holds index.html (contents), keywords.html (the index of every name),
one page per primitive or library procedure, where-to-start.html, to-english.html and
from-english.html, and keywords.tsv: every name a user may look up, with its page, for
the help window's keyword lookup.
"""

import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import helpsource  # noqa: E402

# Headings and other texts of the pages: keys of the program's text table.
LABELS = ("Help", "Contents", "Index", "Inputs", "Outputs", "What it does", "Errors",
          "Other names", "Example", "Prints", "See also", "Where to Start", "To English",
          "From English", "English", "Russian", "Library procedure", "Primitive",
          "No inputs.", "Nothing.", "Examples", "Needs a device", "Release Notes",
          "Primitives and library procedures", "Built-in words", "Colour names", "Other name")

# The help topics that are not names of procedures, with their pages.
TOPICS = (("To English", "to-english.html"), ("From English", "from-english.html"),
          ("Where to Start", "where-to-start.html"), ("Contents", "index.html"))

STYLE = """body { font-family: sans-serif; margin: 1em 2em; }
pre { background: #f4f4ec; padding: 0.5em; }
pre.prints { background: #eef4f8; }
h1 code, td code { font-size: 100%; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 2px 8px; text-align: left; }
"""


def page_file(name):
    """A file name for the page of name: letters, digits, '.' and '-' kept, others hex."""
    safe = "".join(c if (c.isascii() and (c.isalnum() or c in ".-")) else f"_{ord(c):02x}"
                   for c in name)
    if safe.startswith("."):
        safe = "_2e" + safe[1:]
    return safe + ".html"


class Builder:
    def __init__(self, outdir, program, russian, names):
        self.outdir = outdir
        self.program = program
        self.russian = russian
        self.names = names
        self.aliases = dict(helpsource.primitive_aliases(program))
        self.scratch = os.path.join(outdir, "texts.keys")

    def texts(self, keys):
        try:
            return helpsource.dump_texts(self.program, keys, self.scratch)
        finally:
            if os.path.exists(self.scratch):
                os.remove(self.scratch)

    def prepare(self, pages, sections):
        keys = set(LABELS)
        for item in pages + sections:
            for kind, value in item.order:
                if kind != "example":
                    keys.update(re.findall(r"\{\{(.+?)\}\}", self.pick(value)))
        self.text = self.texts(sorted(keys))
        self.pages = pages
        self.page_of = {}
        for page in pages:
            for name in page.all_names():
                self.page_of[name] = page

    def pick(self, pair):
        english, russian = pair
        return russian if self.russian and russian else english

    def second_name(self, name):
        """The program's other name for a primitive or library procedure, or None."""
        alias = self.aliases.get(name)
        if alias and alias != name:
            return alias
        if self.russian and name in self.names.russian:
            return self.names.russian[name]
        return None

    def shown_name(self, name):
        return self.second_name(name) if self.russian and self.second_name(name) else name

    def prose(self, pair, page_name):
        text = html.escape(self.pick(pair), quote=False)

        def program_text(match):
            message = self.text.get(html.unescape(match.group(1)), html.unescape(match.group(1)))
            message = message.replace("%p", page_name).replace("%s", "…").replace("%t", "…")
            return "&quot;" + html.escape(message, quote=False) + "&quot;"

        text = re.sub(r"\{\{(.+?)\}\}", program_text, text)
        return re.sub(r"`([^`]+)`", lambda m: self.code_link(html.unescape(m.group(1))), text)

    def code_link(self, word):
        page = self.page_of.get(word)
        shown = self.shown_name(word) if page else word
        if page:
            return f'<a href="{page_file(page.name)}"><code>{html.escape(shown)}</code></a>'
        return f"<code>{html.escape(self.logo(word))}</code>"

    def logo(self, line):
        return helpsource.translate_line(line, self.names.russian) if self.russian else line

    def example_html(self, example):
        lines = example.russian_code(self.names.russian) if self.russian else example.code
        code = "\n".join(lines)
        out = f'<pre class="code">{html.escape(code)}</pre>\n'
        if example.device:
            out += (f'<p><em>{html.escape(self.text["Needs a device"])}: '
                    f"{html.escape(self.pick(example.device))}</em></p>\n")
        printed = example.expected_for(self.russian)
        if printed:
            out += (f'<p>{html.escape(self.text["Prints"])}:</p>\n'
                    f'<pre class="prints">{html.escape(chr(10).join(printed))}</pre>\n')
        return out

    def document(self, title, body):
        lang = "ru" if self.russian else "en"
        return (f'<!DOCTYPE html>\n<html lang="{lang}">\n<head>\n<meta charset="utf-8">\n'
                f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
                f'<p><a href="index.html">{html.escape(self.text["Contents"])}</a> · '
                f'<a href="keywords.html">{html.escape(self.text["Index"])}</a> · '
                f'<a href="where-to-start.html">{html.escape(self.text["Where to Start"])}</a></p>\n'
                f"{body}</body>\n</html>\n")

    def write(self, filename, title, body):
        with open(os.path.join(self.outdir, filename), "w", encoding="utf-8") as handle:
            handle.write(self.document(title, body))

    def page_html(self, page):
        name = self.shown_name(page.name)
        body = f"<h1><code>{html.escape(name)}</code></h1>\n"
        kind = "Library procedure" if page.name in self.names.library else "Primitive"
        body += f"<p><em>{html.escape(self.text[kind])}</em> · {html.escape(self.pick(page.group))}</p>\n"
        others = [n for n in page.all_names() if n != name]
        others += [self.second_name(n) for n in page.all_names()
                   if self.second_name(n) and self.second_name(n) not in others + [name]]
        if others:
            body += (f"<h2>{html.escape(self.text['Other names'])}</h2>\n<p>" +
                     ", ".join(f"<code>{html.escape(o)}</code>" for o in others) + "</p>\n")
        body += f"<h2>{html.escape(self.text['Inputs'])}</h2>\n"
        inputs = page.fields["in"]
        if inputs:
            body += "<ul>\n" + "".join(f"<li>{self.prose(i, name)}</li>\n" for i in inputs) + "</ul>\n"
        else:
            body += f"<p>{html.escape(self.text['No inputs.'])}</p>\n"
        body += f"<h2>{html.escape(self.text['Outputs'])}</h2>\n"
        outputs = page.fields["out"]
        body += "".join(f"<p>{self.prose(o, name)}</p>\n" for o in outputs) or \
            f"<p>{html.escape(self.text['Nothing.'])}</p>\n"
        body += f"<h2>{html.escape(self.text['What it does'])}</h2>\n"
        body += "".join(f"<p>{self.prose(d, name)}</p>\n" for d in page.fields["does"])
        if page.fields["err"]:
            body += f"<h2>{html.escape(self.text['Errors'])}</h2>\n"
            body += "".join(f"<p>{self.prose(e, name)}</p>\n" for e in page.fields["err"])
        heading = "Example" if len(page.examples) == 1 else "Examples"
        body += f"<h2>{html.escape(self.text[heading])}</h2>\n"
        body += "".join(self.example_html(e) for e in page.examples)
        see = [w for pair in page.fields["see"] for w in pair[0].split()]
        if see:
            body += (f"<h2>{html.escape(self.text['See also'])}</h2>\n<p>" +
                     ", ".join(self.code_link(w) for w in see) + "</p>\n")
        self.write(page_file(page.name), name, body)

    def contents_html(self):
        groups = {}
        for page in self.pages:
            groups.setdefault(self.pick(page.group), []).append(page)
        body = f"<h1>{html.escape(self.text['Help'])}</h1>\n<ul>\n"
        body += f'<li><a href="where-to-start.html">{html.escape(self.text["Where to Start"])}</a></li>\n'
        body += f'<li><a href="keywords.html">{html.escape(self.text["Index"])}</a></li>\n'
        body += f'<li><a href="to-english.html">{html.escape(self.text["To English"])}</a></li>\n'
        body += f'<li><a href="from-english.html">{html.escape(self.text["From English"])}</a></li>\n'
        # The examples folder and the release notes sit beside the programs, as help/ does.
        examples = "index-ru.html" if self.russian else "index.html"
        body += f'<li><a href="../../examples/{examples}">{html.escape(self.text["Examples"])}</a></li>\n'
        body += f'<li><a href="../../kestrel.txt">{html.escape(self.text["Release Notes"])}</a></li>\n'
        body += "</ul>\n"
        for group, members in groups.items():
            body += f"<h2>{html.escape(group)}</h2>\n<p>"
            body += " · ".join(self.code_link(p.name) for p in members) + "</p>\n"
        self.write("index.html", self.text["Help"], body)

    def keywords(self):
        """Every name a user may look up: English names, the table's second names and the
        library's Russian names in the Russian pages."""
        entries = {}
        for page in self.pages:
            for name in page.all_names():
                entries.setdefault(name, page)
                second = self.second_name(name)
                if second:
                    entries.setdefault(second, page)
        return sorted(entries.items(), key=lambda item: (item[0].lower(), item[0]))

    def index_html(self, entries):
        body = f"<h1>{html.escape(self.text['Index'])}</h1>\n<ul>\n"
        for name, page in entries:
            body += f'<li><a href="{page_file(page.name)}"><code>{html.escape(name)}</code></a></li>\n'
        body += "</ul>\n"
        self.write("keywords.html", self.text["Index"], body)
        with open(os.path.join(self.outdir, "keywords.tsv"), "w", encoding="utf-8") as handle:
            for name, page in entries:
                handle.write(f"{name}\t{page_file(page.name)}\n")
            # The topics the Help menu asks for by name, in English as the menu asks.
            for topic, page in TOPICS:
                handle.write(f"{topic}\t{page}\n")

    def translation_html(self, filename, title, to_english, word_lists):
        """The table of every name with its other name, in one direction, in three parts:
        the primitives and library procedures, the built-in words, the colour names."""
        parts = [("Primitives and library procedures",
                  [(n, self.second_name(n)) for p in self.pages for n in p.all_names()])]
        parts += [(heading, [(key, self.word_text[key]) for key in keys])
                  for heading, keys in word_lists]
        # The second names are Russian in the Russian program, pseudo-localised elsewhere.
        second = "Russian" if self.russian else "Other name"
        left, right = (second, "English") if to_english else ("English", second)
        body = f"<h1>{html.escape(title)}</h1>\n"
        for heading, pairs in parts:
            pairs = [(second, name) if to_english else (name, second)
                     for name, second in pairs if second and second != name]
            if not pairs:
                continue
            pairs.sort(key=lambda pair: (pair[0].lower(), pair[0]))
            body += f"<h2>{html.escape(self.text[heading])}</h2>\n<table>\n"
            body += (f"<tr><th>{html.escape(self.text[left])}</th>"
                     f"<th>{html.escape(self.text[right])}</th></tr>\n")
            for first, second in pairs:
                body += (f"<tr><td><code>{html.escape(first)}</code></td>"
                         f"<td><code>{html.escape(second)}</code></td></tr>\n")
            body += "</table>\n"
        self.write(filename, title, body)

    def read_word_lists(self, names_doc):
        """The built-in words and colour names listed in the names document, with this
        program's text for each."""
        sections, current = [], None
        with open(names_doc, encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("## "):
                    heading = line[3:].strip()
                    current = {"Built-in words": "Built-in words",
                               "Colour names": "Colour names"}.get(heading)
                    if current:
                        sections.append((current, []))
                    continue
                match = re.match(r"^\| `([^`]+)` \|", line)
                if current and match:
                    sections[-1][1].append(match.group(1))
        keys = [key for _, section in sections for key in section]
        self.word_text = self.texts(keys) if keys else {}
        return sections

    def tutorial_html(self, sections):
        body = f"<h1>{html.escape(self.text['Where to Start'])}</h1>\n"
        for section in sections:
            body += f"<h2>{html.escape(self.pick(section.title))}</h2>\n"
            for kind, value in section.order:
                if kind == "example":
                    body += self.example_html(value)
                elif kind == "h":
                    body += f"<h3>{self.prose(value, '')}</h3>\n"
                else:
                    body += f"<p>{self.prose(value, '')}</p>\n"
        self.write("where-to-start.html", self.text["Where to Start"], body)


def main(argv):
    if len(argv) != 8:
        print(__doc__, file=sys.stderr)
        return 2
    outdir, program, russian, logolib, reference, tutorial, names_doc = argv[1:]
    russian = russian == "1"
    os.makedirs(outdir, exist_ok=True)
    names = helpsource.Names(program, program, logolib)
    if not russian:
        names.russian = {}  # English pages show the English names in their Logo
    pages = helpsource.read_reference(reference)
    sections = helpsource.read_tutorial(tutorial)
    builder = Builder(outdir, program, russian, names)
    builder.prepare(pages, sections)
    for page in pages:
        builder.page_html(page)
    builder.contents_html()
    builder.index_html(builder.keywords())
    word_lists = builder.read_word_lists(names_doc)
    builder.translation_html("to-english.html", builder.text["To English"], True, word_lists)
    builder.translation_html("from-english.html", builder.text["From English"], False,
                             word_lists)
    builder.tutorial_html(sections)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

"""Reads the help sources: the reference pages and the tutorial (format in help/README.md).

A page is a primitive or library procedure with its other names, its inputs, what it
outputs and does, its errors and its examples. An example is one or more Logo lines
and the lines it must print. Texts are written "English | Russian"; the Russian half
may be left out only where the line holds no prose (inputs written as Logo names).
"""

import os
import re
import subprocess

FIELDS = ("in", "out", "does", "err", "see")


class Example:
    def __init__(self, source, line):
        self.source = source  # file:line, for messages
        self.line = line
        self.code = []
        self.expected = []
        self.expected_ru = None  # None: the same as the English
        self.device = None  # (English, Russian): the device it needs, if any
        self.phrases = []  # (English, Russian): texts the Russian version says in Russian

    def russian_code(self, names):
        """The example in the Russian program: Russian names, and its phrases in Russian."""
        lines = [translate_line(line, names) for line in self.code]
        return [self.say_in_russian(line) for line in lines]

    def say_in_russian(self, text):
        for english, russian in self.phrases:
            text = text.replace(english, russian)
        return text

    def expected_for(self, russian):
        if russian and self.expected_ru is not None:
            return self.expected_ru
        if russian:
            return [self.say_in_russian(line) for line in self.expected]
        return self.expected


class Page:
    def __init__(self, names, group, source):
        self.name = names[0]
        self.aliases = names[1:]
        self.group = group
        self.source = source
        self.fields = {key: [] for key in FIELDS}
        self.examples = []

    def all_names(self):
        return [self.name] + self.aliases


class SourceError(Exception):
    pass


def split_pair(text, where):
    if " | " in text:
        english, russian = text.split(" | ", 1)
        return english.strip(), russian.strip()
    return text.strip(), None


def read_blocks(path):
    """Yields (kind, header, lines) for each '@'-block of a file; lines keep numbers."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    current = None
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip()
        if line.startswith("#") and current is None:
            continue
        if line.startswith("@ "):
            if current:
                yield current
            current = (line[2:].strip(), number, [])
        elif current is not None:
            current[2].append((number, line))
        elif line.strip():
            raise SourceError(f"{path}:{number}: text before the first page")
    if current:
        yield current


def read_example_line(example, key, value):
    if key == "ex":
        example.code.append(value)
    elif key == "=>":
        example.expected.append(value)
    elif key == "ru=>":
        if example.expected_ru is None:
            example.expected_ru = []
        example.expected_ru.append(value)


def parse_body(lines, path, sink, allow_prose):
    """Reads the field lines of a block into sink (a Page or a tutorial section)."""
    example = None
    for number, line in lines:
        where = f"{path}:{number}"
        if not line.strip() or line.startswith("#"):
            example = None if not line.strip() else example
            continue
        match = re.match(r"^(ex|=>|ru=>|device|say|in|out|does|err|see|p|h):(?: (.*))?$", line) or re.match(
            r"^(=>|ru=>)(?: (.*))?$", line)
        if not match:
            raise SourceError(f"{where}: cannot read the line: {line}")
        key, value = match.group(1), match.group(2) or ""
        if key == "ex":
            if example is None or example.expected or example.expected_ru is not None:
                example = Example(where, number)
                sink.examples.append(example)
                sink.order.append(("example", example))
            read_example_line(example, key, value)
        elif key in ("=>", "ru=>"):
            if example is None:
                raise SourceError(f"{where}: an output line with no example before it")
            read_example_line(example, key, value)
        elif key in ("device", "say"):
            if example is None:
                raise SourceError(f"{where}: a {key} line with no example before it")
            pair = split_pair(value, where)
            if pair[1] is None:
                raise SourceError(f"{where}: no Russian half (\" | \") in: {line}")
            if key == "device":
                example.device = pair
            else:
                example.phrases.append(pair)
        else:
            example = None
            if key in ("p", "h") and not allow_prose:
                raise SourceError(f"{where}: {key}: belongs to the tutorial")
            english, russian = split_pair(value, where)
            if russian is None and key not in ("in", "see"):
                raise SourceError(f"{where}: no Russian half (\" | \") in: {line}")
            if key in ("p", "h"):
                sink.order.append((key, (english, russian)))
            else:
                sink.fields[key].append((english, russian))
                sink.order.append((key, (english, russian)))


def read_reference(directory):
    pages = []
    for filename in sorted(os.listdir(directory)):
        if not filename.endswith(".txt"):
            continue
        path = os.path.join(directory, filename)
        group = None
        for header, number, lines in read_blocks(path):
            if header.startswith("group "):
                group = split_pair(header[len("group "):], path)
                continue
            if group is None:
                raise SourceError(f"{path}:{number}: a page before its group line")
            page = Page(header.split(), group, f"{path}:{number}")
            page.order = []
            parse_body(lines, path, page, allow_prose=False)
            pages.append(page)
    return pages


class Section:
    def __init__(self, title, source):
        self.title = title
        self.source = source
        self.fields = {key: [] for key in FIELDS}
        self.examples = []
        self.order = []


def read_tutorial(path):
    sections = []
    for header, number, lines in read_blocks(path):
        section = Section(split_pair(header, path), f"{path}:{number}")
        parse_body(lines, path, section, allow_prose=True)
        sections.append(section)
    return sections


def program_lines(program, *args):
    result = subprocess.run([program, *args], stdin=subprocess.DEVNULL, capture_output=True,
                            check=True)
    return result.stdout.decode("utf-8").split("\n")[:-1]


def primitive_aliases(program):
    """The table's names in order, each with the program's second name ('' for none)."""
    rows = []
    for line in program_lines(program, "--list-aliases"):
        english, _, alias = line.partition("\t")
        rows.append((english, alias))
    return rows


def dump_texts(program, keys, scratch):
    """The program's texts for the keys: its table's text, or the key where it has none."""
    with open(scratch, "w", encoding="utf-8") as handle:
        for key in keys:
            handle.write(key.replace("\\", "\\\\").replace("\n", "\\n") + "\n")
    texts = program_lines(program, "--dump-texts", scratch)
    return {key: (text.replace("\\n", "\n").replace("\\\\", "\\") or key)
            for key, text in zip(keys, texts)}


def library_procedures(logolib):
    """English library procedures, and the Russian name of each that has one."""
    english, russian = [], {}
    for name in sorted(os.listdir(logolib)):
        path = os.path.join(logolib, name)
        if not os.path.isfile(path) or name.startswith("lib.") or name.upper() == "README.MD":
            continue
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        alias = re.search(r'^lib\.alias "(\S+) "(\S+)', text, re.M)
        if alias:
            russian[alias.group(2)] = alias.group(1)
        else:
            english.append(name.replace("+", "?"))
    return english, russian


BUILTIN_WORDS = ("true", "false", "to", "end")


# Characters that end a bare word in a Logo line.
_WORD = re.compile(r'[^\s\[\]\(\)\{\}+\-*/=<>;|]+')
_TOKEN = re.compile(r'\[|\]|\{|\}|\|[^|]*\||;.*$|' + _WORD.pattern)


def _first_word_after(line, position):
    match = re.compile(r'\s*(\[|[^\s\[\]]+)').match(line, position)
    return match.group(1) if match else ""


def translate_line(line, names):
    """The line with each bare word that names a primitive, library procedure or built-in
    word replaced by its Russian name. Quoted words, variables, comments and words between
    bars stay, and so does a list that is data: one whose first word names no procedure
    (a list of instructions starts with one, or with a list as a template does)."""
    out, position = [], 0
    translating = [True]  # one flag per open bracket: translate the words in it?
    for match in _TOKEN.finditer(line):
        token = match.group(0)
        out.append(line[position:match.start()])
        position = match.end()
        if token == "[":
            first = _first_word_after(line, position)
            code = first == "[" or first.startswith(":") or first.lower() in names \
                or first in names.values() or first in ("?", "#")
            translating.append(translating[-1] and code)
        elif token == "{":
            translating.append(False)
        elif token in ("]", "}"):
            if len(translating) > 1:
                translating.pop()
        elif translating[-1] and not token.startswith(('"', ':', '|', ';')):
            token = names.get(token.lower(), token)
        out.append(token)
    out.append(line[position:])
    return "".join(out)


class Names:
    """The names of the running programs, read from the programs themselves."""

    def __init__(self, plain, russian, logolib):
        self.primitives = [name for name, _ in primitive_aliases(plain)]
        self.russian = {}
        for english, alias in primitive_aliases(russian):
            if alias and alias != english:
                self.russian[english] = alias
        self.library, library_russian = library_procedures(logolib)
        self.russian.update(library_russian)
        scratch = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"kestrel-help-{os.getpid()}.keys")
        try:
            words = dump_texts(russian, list(BUILTIN_WORDS), scratch)
        finally:
            if os.path.exists(scratch):
                os.remove(scratch)
        for word in BUILTIN_WORDS:
            if words[word] != word:
                self.russian[word] = words[word]

    def russian_name(self, name):
        return self.russian.get(name, name)

    def known(self):
        return set(self.primitives) | set(self.library)

#!/usr/bin/env python3
"""Checks the help sources against the programs.

  check_help.py names PLAIN RUSSIAN LOGOLIB REFERENCE
      every primitive of the table and every library procedure has a page, and every name
      a page gives is one of them;
  check_help.py examples PLAIN RUSSIAN LOGOLIB REFERENCE [TUTORIAL...]
      every example runs in the console mode of the English program and, with the
      Russian names, of the Russian program, and prints what the page says it prints.
      An example that calls a primitive not built yet must only be recognised: it may
      stop with that primitive's "not built yet" error. An example marked as needing a
      device may stop with the device's error where the device is missing.
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import helpsource  # noqa: E402


def check_names(names, pages):
    problems = []
    known = names.known()
    given = {}
    for page in pages:
        for name in page.all_names():
            if name not in known:
                problems.append(f"{page.source}: {name} is neither a primitive nor a library procedure")
            if name in given:
                problems.append(f"{page.source}: {name} already has a page at {given[name]}")
            given[name] = page.source
    for name in names.primitives + names.library:
        if name not in given:
            problems.append(f"no page for {name}")
    return problems


def run_program(program, code):
    """Runs the code in a folder of its own, so that examples with files stay apart."""
    with tempfile.TemporaryDirectory(prefix="kestrel-example-") as folder:
        result = subprocess.run([program, "--console"], input=code.encode("utf-8"),
                                capture_output=True, timeout=60, cwd=folder)
    return result.stdout.decode("utf-8", "replace").split("\n")


def matches(output, expected):
    """Equal line by line; a "…" in an expected line stands for any text (a path)."""
    if len(output) != len(expected):
        return False
    for line, pattern in zip(output, expected):
        if "…" in pattern:
            if not re.fullmatch(".*".join(re.escape(p) for p in pattern.split("…")), line):
                return False
        elif line != pattern:
            return False
    return True


def words_of(code):
    return set(w.lower() for w in re.findall(r'[^\s\[\]\(\)\{\}+\-*/=<>;|"]+', code))


class ExampleRun:
    def __init__(self, names, plain, russian, unbuilt, texts):
        self.names = names
        self.programs = {False: plain, True: russian}
        self.unbuilt = unbuilt
        self.not_built = {russian: texts[russian]["%p is not built yet"] for russian in texts}
        # What an example that needs a device prints where the device is missing: the
        # device's error (shown in a box, on standard error here) stops the program.
        self.no_device = {russian: re.compile("^(" + re.escape(texts[russian]["Stopping..."]) +
                                              "|" + re.escape(texts[russian]["MIDI Error: %s"])
                                              .replace(re.escape("%s"), ".*") + ")$")
                          for russian in texts}
        # "square defined": the commander's notice of a definition, not the example's own
        # printing, so the pages leave it out.
        self.defined = {russian: re.compile("^" + re.escape(texts[russian]["%s defined"])
                                            .replace(re.escape("%s"), r"\S+") + "$")
                        for russian in texts}

    def check(self, example, russian):
        lines = example.russian_code(self.names.russian) if russian else example.code
        code = "\n".join(lines) + "\n"
        output = [line for line in run_program(self.programs[russian], code)
                  if not self.defined[russian].match(line)]
        if output and output[-1] == "":
            output.pop()
        expected = example.expected_for(russian)
        if matches(output, expected):
            return None
        if example.device and output and all(self.no_device[russian].match(l) for l in output):
            return None
        used = words_of(code)
        unbuilt = [name for name in self.unbuilt
                   if name in used or self.names.russian_name(name).lower() in used]
        message = self.not_built[russian]
        for name in unbuilt:
            for called in (name, self.names.russian_name(name)):
                if message.replace("%p", called) in output:
                    return None
        language = "Russian" if russian else "English"
        return (f"{example.source} ({language}): printed\n    " + "\n    ".join(output) +
                "\n  expected\n    " + "\n    ".join(expected) + "\n  program\n    " +
                "\n    ".join(lines))


def check_examples(names, plain, russian, examples):
    unbuilt = helpsource.program_lines(plain, "--list-unbuilt")
    scratch = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"kestrel-check-{os.getpid()}.keys")
    try:
        keys = ["%p is not built yet", "%s defined", "Stopping...", "MIDI Error: %s"]
        texts = {False: helpsource.dump_texts(plain, keys, scratch),
                 True: helpsource.dump_texts(russian, keys, scratch)}
    finally:
        if os.path.exists(scratch):
            os.remove(scratch)
    runner = ExampleRun(names, plain, russian, unbuilt, texts)
    jobs = [(example, language) for example in examples for language in (False, True)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(lambda job: runner.check(*job), jobs))
    return [result for result in results if result]


def main(argv):
    if len(argv) < 6 or argv[1] not in ("names", "examples"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, plain, russian, logolib, reference = argv[1:6]
    plain, russian = os.path.abspath(plain), os.path.abspath(russian)
    names = helpsource.Names(plain, russian, logolib)
    pages = helpsource.read_reference(reference)
    if mode == "names":
        problems = check_names(names, pages)
    else:
        examples = [example for page in pages for example in page.examples]
        for tutorial in argv[6:]:
            for section in helpsource.read_tutorial(tutorial):
                examples.extend(section.examples)
        problems = check_examples(names, plain, russian, examples)
        print(f"{len(examples)} examples checked in both programs")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

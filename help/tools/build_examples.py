#!/usr/bin/env python3
"""Builds the examples folder: each program with its picture and the index page.

  build_examples.py OUTDIR PROGRAM EXAMPLES [CONVERT]

Each EXAMPLES/NAME.lgo runs through the console mode of PROGRAM in a scratch folder with
--picture, which leaves the picture; CONVERT (ImageMagick), when given, makes a small PNG
of it for the page, otherwise the page shows the bitmap itself. A program that saves the
animation NAME.gif in its folder is shown by that animation instead. EXAMPLES/index.txt gives
each program's title and description ("English | Russian"); index.html shows them in
English, index-ru.html in Russian. A program that prints (it has NAME.out) is shown by what
it prints rather than by its picture. A program that asks with the boxes has its answers in
NAME.in: the console mode reads them after the program, as a user would type them.
"""

import html
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import helpsource  # noqa: E402


def read_index(path):
    entries = []
    for header, _, lines in helpsource.read_blocks(path):
        fields = {}
        for _, line in lines:
            if line.strip():
                key, _, value = line.partition(": ")
                fields[key] = helpsource.split_pair(value, path)
        entries.append((header, fields["t"], fields["d"]))
    return entries


def needing_device(path):
    """The examples whose index entry says they need a device (sound, say)."""
    names = set()
    for header, _, lines in helpsource.read_blocks(path):
        if any(line.startswith("device: ") for _, line in lines):
            names.add(header)
    return names


def console_input(examples, name):
    """What the console mode reads: the program, then the answers its boxes ask for."""
    with open(os.path.join(examples, name + ".lgo"), "rb") as code:
        text = code.read()
    answers = os.path.join(examples, name + ".in")
    if os.path.exists(answers):
        with open(answers, "rb") as lines:
            text = text.rstrip(b"\n") + b"\n" + lines.read()
    return text


def make_picture(program, examples, outdir, name, convert):
    bitmap = os.path.join(outdir, name + ".bmp")
    with tempfile.TemporaryDirectory(prefix="kestrel-example-") as folder:
        subprocess.run([program, "--console", "--picture", bitmap],
                       input=console_input(examples, name), cwd=folder,
                       capture_output=True, timeout=300, check=True)
        # An animation the program saved is the better picture: the page shows it playing.
        animation = os.path.join(folder, name + ".gif")
        if os.path.exists(animation):
            shutil.copy(animation, outdir)
            os.remove(bitmap)
            return name + ".gif"
    if not convert:
        return name + ".bmp"
    # The drawing, cut to what was drawn plus a margin, centred in a square thumbnail.
    subprocess.run([convert, bitmap, "-trim", "-bordercolor", "white", "-border", "20",
                    "-resize", "240x240", "-gravity", "center", "-background", "white",
                    "-extent", "240x240", os.path.join(outdir, name + ".png")], check=True,
                   capture_output=True)  # a blank picture warns that nothing was drawn
    os.remove(bitmap)
    return name + ".png"


def page(entries, pictures, russian):
    pick = 1 if russian else 0
    title = "Примеры" if russian else "Examples"
    rows = "".join(
        f'<tr><td valign="top" width="250">{pictures[name]}</td>'
        f'<td valign="top"><h2><a href="{name}.lgo">{html.escape(t[pick] or t[0])}</a></h2>'
        f"<p>{html.escape(d[pick] or d[0])}</p><p><code>load \"{name}.lgo</code></p></td></tr>\n"
        for name, t, d in entries)
    return (f'<!DOCTYPE html>\n<html lang="{"ru" if russian else "en"}">\n<head>\n'
            f'<meta charset="utf-8">\n<title>{title}</title>\n</head>\n<body>\n'
            f"<h1>{title}</h1>\n<table>\n{rows}</table>\n</body>\n</html>\n")


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    outdir, program, examples = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3]
    convert = argv[4] if len(argv) == 5 else None
    os.makedirs(outdir, exist_ok=True)
    entries = read_index(os.path.join(examples, "index.txt"))
    pictures = {}
    for name, _, _ in entries:
        source = os.path.join(examples, name + ".lgo")
        shutil.copy(source, outdir)
        picture = make_picture(program, examples, outdir, name, convert)
        printed = os.path.join(examples, name + ".out")
        if os.path.exists(printed):
            # A program that prints is shown by what it prints; its picture stays beside it.
            with open(printed, encoding="utf-8") as handle:
                pictures[name] = f"<pre>{html.escape(handle.read())}</pre>"
        else:
            pictures[name] = f'<img src="{picture}" width="240" height="240" alt="">'
    with open(os.path.join(outdir, "index.html"), "w", encoding="utf-8") as handle:
        handle.write(page(entries, pictures, False))
    with open(os.path.join(outdir, "index-ru.html"), "w", encoding="utf-8") as handle:
        handle.write(page(entries, pictures, True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

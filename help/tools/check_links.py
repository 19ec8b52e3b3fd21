#!/usr/bin/env python3
"""Checks that every link and picture of the built help pages leads to a file.

  check_links.py FOLDER...

Each FOLDER holds built pages (help/PROGRAM, examples); every href and src of every
.html file in it must name a file beside the page.
"""

import os
import re
import sys
import urllib.parse


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems, pages = [], 0
    for folder in argv[1:]:
        names = [n for n in os.listdir(folder) if n.endswith(".html")]
        if not names:
            problems.append(f"{folder}: no pages")
        for name in names:
            pages += 1
            with open(os.path.join(folder, name), encoding="utf-8") as handle:
                text = handle.read()
            for target in re.findall(r'(?:href|src)="([^"#]+)"', text):
                path = os.path.join(folder, urllib.parse.unquote(target))
                if not os.path.isfile(path):
                    problems.append(f"{folder}/{name}: {target} does not exist")
    print(f"{pages} pages checked")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Runs every program of the examples folder through the console mode.

  check_examples.py PROGRAM EXAMPLES

Each NAME.lgo must print what NAME.out holds, or nothing when there is no NAME.out (so
a drawing program is checked to run without an error); the commander's notices
"NAME defined" are left out, and a program that asks with the boxes reads its answers from
NAME.in. A program whose index entry names a device it needs may
instead stop with "Stopping..." where the device is missing (the device's error goes to
standard error in the console mode). Every program must be listed in index.txt and the other
way round.
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_examples  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, examples = os.path.abspath(argv[1]), argv[2]
    problems = []
    listed = {name for name, _, _ in build_examples.read_index(os.path.join(examples, "index.txt"))}
    present = {f[:-4] for f in os.listdir(examples) if f.endswith(".lgo")}
    devices = build_examples.needing_device(os.path.join(examples, "index.txt"))
    problems += [f"{name}.lgo is not in index.txt" for name in sorted(present - listed)]
    problems += [f"index.txt lists {name}, which has no program" for name in sorted(listed - present)]
    for name in sorted(present):
        with tempfile.TemporaryDirectory(prefix="kestrel-example-") as folder:
            result = subprocess.run([program, "--console"],
                                    input=build_examples.console_input(examples, name),
                                    cwd=folder, capture_output=True, timeout=300)
        output = [line for line in result.stdout.decode("utf-8", "replace").split("\n")
                  if not re.fullmatch(r"\S+ defined", line)]
        expected_path = os.path.join(examples, name + ".out")
        expected = ""
        if os.path.exists(expected_path):
            with open(expected_path, encoding="utf-8") as handle:
                expected = handle.read()
        stopped = name in devices and output[0].startswith("Stopping...")
        if ("\n".join(output) != expected and not stopped) or result.returncode != 0:
            problems.append(f"{name}.lgo printed:\n" + "\n".join(output) + f"\nexpected:\n{expected}")
    print(f"{len(present)} example programs run")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

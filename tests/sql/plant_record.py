#!/usr/bin/env python3
"""Maps every fault of a plant list to its latest result in the list's record
(plant_faults.last beside it) and says whether that result still holds: a
result holds on the present code only if no commit after the one it ran on
changed the file the fault patches.

    python3 tests/sql/plant_record.py tests/sql/drivers/plant_faults.py [--unmarked COMMIT]

A record line is "N. caught|MISSED  what (...)  [COMMIT ...]", or "[on commit
COMMIT ...]", or "re-aimed on COMMIT: caught  what (...)"; it is matched to a
fault by the fault's name, so lines numbered by an older list still count. A
line without a commit counts as STALE, unless --unmarked names the commit the
unmarked lines of the record's opening section ran on (before its first line
starting "Total" or "Numbered", as an old record's header may say). Prints one line per fault,
then the summary line; --order prints the STALE and never-run numbers oldest
commit first, one a line.
"""
import argparse
import importlib.util
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
RESULT = re.compile(r"^\s*(?:(\d+)(?:-(\d+))?\.|re-aimed on ([0-9a-f]{7,}):)\s+(caught|MISSED)\s+(.*)$")
# An older form: "re-aimed on COMMIT: what: caught (...)".
REAIMED = re.compile(r"^re-aimed on ([0-9a-f]{7,}): (.*): (caught|MISSED) ")
COMMIT = [re.compile(r"\[([0-9a-f]{7,}) \d\d:\d\d"), re.compile(r"\[[^\]]*?\bon (?:commit )?([0-9a-f]{7,})\b")]


def git(*args):
    return subprocess.run(["git", *args], cwd=ROOT, capture_output=True, text=True, check=True).stdout.strip()


def load_faults(script):
    sys.path.insert(0, str(ROOT / "tests" / "support"))
    found = importlib.util.spec_from_file_location("plant_list", script)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.FAULTS


def record_lines(path, names, unmarked):
    """Yields (fault numbers, status, commit, line) for every result line of the record."""
    by_length = sorted(names, key=len, reverse=True)
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith(("Total", "Numbered")):
            unmarked = None
        found, older = RESULT.match(line), REAIMED.match(line)
        if found:
            first, last, reaimed, status, rest = found.groups()
        elif older:
            first, last, (reaimed, rest, status) = None, None, older.groups()
        else:
            continue
        commit = reaimed or next((m.group(1) for c in COMMIT for m in [c.search(line)] if m), unmarked)
        if re.search(r"by hand|by its helper", line):
            commit = None
        name = next((n for n in by_length if rest.startswith(n) and rest[len(n):len(n) + 1] in ("", " ")), None)
        if name is not None:
            numbers = [names[name]]
        elif last:  # a range of faults given by number alone
            numbers = list(range(int(first), int(last) + 1))
        else:
            print(f"no fault of the list is named so: {line.strip()[:110]}", file=sys.stderr)
            continue
        yield numbers, status, commit, line.strip()


def commit_date(commit, dates={}):
    if commit not in dates:
        dates[commit] = int(git("show", "-s", "--format=%ct", commit)) if commit else 0
    return dates[commit]


def latest_results(faults, record, unmarked=None):
    """Maps each fault's number to (status, commit, line) of its latest record line."""
    names = {fault[0]: number for number, fault in enumerate(faults, 1)}
    latest = {}
    for numbers, status, commit, line in record_lines(record, names, unmarked):
        for number in numbers:
            # Ties keep the later line: the record is appended in the order of the runs.
            if number not in latest or commit_date(commit) >= commit_date(latest[number][1]):
                latest[number] = (status, commit, line)
    return latest


def judged(faults, latest):
    """Yields (number, kind, commit, what, note) per fault: kind caught, MISSED, STALE or never run."""
    for number, (what, file, *_) in enumerate(faults, 1):
        if number not in latest:
            yield number, "never run", None, what, ""
            continue
        status, commit, line = latest[number]
        if status == "MISSED":
            yield number, "MISSED", commit, what, line
        elif not commit:
            yield number, "STALE", None, what, "no commit: " + line
        else:
            later = git("log", "--format=%h", f"{commit}..HEAD", "--", file).split()
            note = f"{file} changed since (commit {later[-1]})" if later else ""
            yield number, "STALE" if later else "caught", commit, what, note


def summary(rows):
    def listed(kind):
        chosen = [str(r[0]) for r in rows if r[1] == kind]
        return len(chosen), ", ".join(chosen) or "none"
    caught = sum(r[1] == "caught" for r in rows)
    return (f"All {len(rows)} faults: {caught} caught on the present code of the file each patches, "
            "{} missed ({}), {} caught only on older code (STALE: {}), {} never run ({}).".format(
                *listed("MISSED"), *listed("STALE"), *listed("never run")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("script")
    parser.add_argument("--unmarked", help="commit of the opening section's lines that name none")
    parser.add_argument("--order", action="store_true")
    args = parser.parse_args()
    script = pathlib.Path(args.script).resolve()
    faults = load_faults(script)
    rows = list(judged(faults, latest_results(faults, script.with_name("plant_faults.last"), args.unmarked)))
    if args.order:
        todo = [r for r in rows if r[1] in ("STALE", "never run")]
        for row in sorted(todo, key=lambda r: (r[1] != "never run", commit_date(r[2]), r[0])):
            print(row[0], row[1], row[2] or "-", row[3], sep="\t")
        return 0
    for number, kind, commit, what, note in rows:
        print(f"{number:3}. {kind:9} {commit or '-':10} {what}  {note}")
    print(summary(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())

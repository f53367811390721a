#!/usr/bin/env python3
"""The bounce reader over public collections of real bounce messages.

Usage: bench/bounces.py [--sources DIR] [--classify PROGRAM] [--misses]

Each collection is a git repository, cloned into DIR (default
~/.cache/skyvane-bench/bounces) on the first run; a folder of that name
already there is used as it is:

  set-of-emails  github.com/sisimai/set-of-emails   the messages (BSD 2-clause)
  p5-sisimai     github.com/sisimai/p5-sisimai      their labels, in t/*.t (BSD 2-clause)
  flufl.bounce   github.com/wRAR/flufl.bounce        GNU Mailman's bounces and their
                                                     addresses (LGPL 3)
  mail-mime-parser github.com/zbateson/mail-mime-parser  ordinary mail (BSD 2-clause)

Only the collections' data (messages and label tables) is read; none of
their code is run. PROGRAM (default build/release/bench/bounceclassify)
prints what the program makes of each file; this script compares it with
the labels and prints the share right per source.

A collection's label becomes hard, soft or none (not a bounce) as
bench/README.md explains. A message counts as right when the program
finds the same kinds for it (and, where the collection names addresses,
the same addresses); a control (none) counts as right when the program
finds no bounce in it, so that no address would be suppressed.
"""
import argparse
import ast
import collections
import os
import re
import subprocess
import sys

REPOSITORIES = {
    "set-of-emails": "https://github.com/sisimai/set-of-emails",
    "p5-sisimai": "https://github.com/sisimai/p5-sisimai",
    "flufl.bounce": "https://github.com/wRAR/flufl.bounce",
    "mail-mime-parser": "https://github.com/zbateson/mail-mime-parser",
}

# sisimai's reasons for a message that is no bounce at all.
NOT_BOUNCES = {"vacation", "feedback", "delivered"}
# Reasons that are temporary whatever the status says: the address is there.
SOFT_REASONS = {"mailboxfull", "expired"}


def fetch(sources):
    os.makedirs(sources, exist_ok=True)
    for name, url in REPOSITORIES.items():
        path = os.path.join(sources, name)
        if not os.path.isdir(path):
            subprocess.run(["git", "clone", "--quiet", "--depth", "1", url, path], check=True)


def sisimai_label(status, reason):
    """hard, soft or none for one recipient of sisimai's tables."""
    if reason in NOT_BOUNCES or status.startswith("2"):
        return "none"
    if reason in SOFT_REASONS or status.startswith("4"):
        return "soft"
    if status.startswith("5"):
        return "hard"
    return None  # no status and no telling reason: not scored


def sisimai_cases(sources):
    """(source, file, [labels], None) for each labelled public sample."""
    tests = os.path.join(sources, "p5-sisimai", "t")
    maildir = os.path.join(sources, "set-of-emails", "maildir", "bsd")
    entry = re.compile(r"'(\d+)'\s*=>\s*\[((?:\s*\[[^\]]*\],?)+)\s*\]")
    recipient = re.compile(r"\[\s*'([^']*)'\s*,\s*'([^']*)'\s*,\s*'([^']*)'\s*,\s*(\d)\s*(?:,\s*'[^']*'\s*)?\]")
    for test in sorted(os.listdir(tests)):
        if not test.endswith(".t"):
            continue
        text = open(os.path.join(tests, test), encoding="utf-8", errors="replace").read()
        engine = re.search(r"\$enginename\s*=\s*'([^']+)'", text)
        table = re.search(r"\$isexpected\s*=\s*\{(.*?)\n\};", text, re.S)
        if not engine or not table:
            continue
        name = engine.group(1).lower()
        if name in ("arf", "rfc3464", "rfc3834"):
            prefix = name
        else:
            prefix = ("rhost-" if "-rhost-" in test else "lhost-") + name
        for number, rows in entry.findall(table.group(1)):
            path = os.path.join(maildir, "%s-%02d.eml" % (prefix, int(number)))
            labels = [sisimai_label(status, reason) for status, _, reason, _ in recipient.findall(rows)]
            if not os.path.isfile(path) or not labels or None in labels:
                continue
            yield ("sisimai " + prefix.split("-", 1)[-1] if prefix.startswith(("lhost", "rhost")) else "sisimai " + prefix,
                   path, labels, None)
    for name in sorted(os.listdir(os.path.join(sources, "set-of-emails", "maildir", "not"))):
        yield ("sisimai not-a-bounce", os.path.join(sources, "set-of-emails", "maildir", "not", name), ["none"], None)


def flufl_cases(sources):
    """GNU Mailman's bounces with the addresses and the permanence its tests expect."""
    root = os.path.join(sources, "flufl.bounce", "flufl", "bounce")
    text = open(os.path.join(root, "_detectors", "tests", "detectors.py"), encoding="utf-8").read()
    table = ast.literal_eval(re.search(r"^DATA = (\(.*?^    \))", text, re.S | re.M).group(1))
    expected = collections.defaultdict(lambda: [set(), "hard"])
    for row in table:
        module, name, addresses = row[:3]
        if not addresses:
            continue
        expected[name][0].update(a.decode().lower() for a in addresses)
        expected[name][1] = "soft" if len(row) > 3 and row[3] else "hard"
    for name, (addresses, kind) in sorted(expected.items()):
        yield ("mailman " + name.rsplit("_", 1)[0], os.path.join(root, "tests", "data", name),
               [kind] * len(addresses), addresses)


def ordinary_cases(sources):
    folder = os.path.join(sources, "mail-mime-parser", "tests", "_data", "emails")
    for name in sorted(os.listdir(folder)):
        if re.match(r"m\d+\.txt$", name):
            yield ("ordinary mail", os.path.join(folder, name), ["none"], None)


def classify(program, files):
    found = {}
    for start in range(0, len(files), 200):
        out = subprocess.run([program] + files[start:start + 200], check=True, capture_output=True, text=True,
                             errors="replace").stdout
        for line in out.splitlines():
            path, message_type, bounces = (line.split("\t") + ["", ""])[:3]
            found[path] = (message_type, [b.split(" ") for b in bounces.split(";") if b])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sources", default=os.path.expanduser("~/.cache/skyvane-bench/bounces"))
    parser.add_argument("--classify", default="build/release/bench/bounceclassify")
    parser.add_argument("--misses", action="store_true", help="print each message scored wrong")
    args = parser.parse_args()
    fetch(args.sources)
    cases = list(sisimai_cases(args.sources)) + list(flufl_cases(args.sources)) + list(ordinary_cases(args.sources))
    found = classify(args.classify, [path for _, path, _, _ in cases])

    totals = collections.OrderedDict()
    wrong_addresses = []  # messages where the program named an address the labels do not
    for source, path, labels, addresses in cases:
        message_type, bounces = found.get(path, ("error", []))
        want = sorted(l for l in labels if l != "none")
        got = sorted(b[0] for b in bounces)
        right = got == want
        if addresses is not None:
            named = {b[1].lower() for b in bounces}
            right = right and named == addresses
            if named - addresses:
                wrong_addresses.append("%s: %s" % (os.path.basename(path), ", ".join(sorted(named - addresses))))
        kind = "control" if want == [] else "bounce"
        for key in ((source, kind), (source.split(" ")[0] + " (all)", kind)):
            totals.setdefault(key, [0, 0])
            totals[key][0] += 1
            totals[key][1] += right
        if args.misses and not right:
            print("MISS %s want %s%s got %s %s" % (os.path.basename(path), want,
                                                    " " + str(sorted(addresses)) if addresses else "", message_type,
                                                    bounces))
    print("%-28s %-8s %6s %6s %7s" % ("source", "messages", "count", "right", "share"))
    for (group, kind), (count, right) in sorted(totals.items(), key=lambda item: ("(all)" in item[0][0], item[0])):
        print("%-28s %-8s %6d %6d %6.1f %%" % (group, kind, count, right, 100.0 * right / count))
    count = sum(c for (g, _), (c, _) in totals.items() if "(all)" in g)
    right = sum(r for (g, _), (_, r) in totals.items() if "(all)" in g)
    print("%-28s %-8s %6d %6d %6.1f %%" % ("all", "", count, right, 100.0 * right / count))
    print("messages with an address the labels do not name (mailman): %d" % len(wrong_addresses))
    for line in wrong_addresses:
        print("  " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())

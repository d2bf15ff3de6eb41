#!/usr/bin/env python3
"""Checks that no object of a lower layer needs a symbol that only a higher
layer defines: what the include check (check_layers.py) sees in the source,
this sees in what the compiler made of it, as the linker will.

Usage: check_links.py [--nm NM] --layer NAME OBJECT... [--layer NAME OBJECT...]...

The layers come lowest first; layers given the same name are one layer. Each
object's undefined symbols ("U" in nm) must be defined by an object of its
own layer or a lower one, or by none of the objects given (the system's
libraries). Exit status 1 and one line per fault.
"""
import subprocess
import sys

# nm's letters for a symbol an object defines (text, data, read-only data,
# bss, weak, unique, common).
DEFINED = set("TtDdRrBbWwVvuCiGgSs")


def parse_args(argv):
    nm, layers, order = "nm", {}, []
    i = 0
    current = None
    while i < len(argv):
        arg = argv[i]
        if arg == "--nm":
            nm = argv[i + 1]
            i += 2
            continue
        if arg == "--layer":
            current = argv[i + 1]
            if current not in layers:
                layers[current] = []
                order.append(current)
            i += 2
            continue
        if current is None:
            sys.exit("check_links.py: an object before the first --layer: " + arg)
        # A build may hand a layer's objects over as one ";"-separated list.
        layers[current].extend(part for part in arg.split(";") if part)
        i += 1
    return nm, order, layers


def short_name(path):
    # CMake puts an object at <target>.dir/<source path>.o.
    if ".dir/" in path:
        path = path.split(".dir/", 1)[1]
    path = path.lstrip("./")
    return path[:-2] if path.endswith(".o") else path


def symbols(nm, path):
    out = subprocess.run([nm, "--no-sort", path], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("check_links.py: %s cannot read %s: %s" % (nm, path, out.stderr.strip()))
    defined, needed = set(), set()
    for line in out.stdout.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[-2] == "U":
            needed.add(parts[-1])
        elif len(parts) >= 3 and parts[-2] in DEFINED:
            defined.add(parts[-1])
    return defined, needed


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    readable = out.stdout.splitlines() if out.returncode == 0 else []
    return dict(zip(names, readable)) if len(readable) == len(names) else {n: n for n in names}


def main():
    nm, order, layers = parse_args(sys.argv[1:])
    rank = {name: r for r, name in enumerate(order)}
    objects = []  # (layer, short name, defined, needed)
    definers = {}  # symbol -> [(rank, object)]
    for layer in order:
        for path in layers[layer]:
            defined, needed = symbols(nm, path)
            objects.append((layer, short_name(path), defined, needed))
            for sym in defined:
                definers.setdefault(sym, []).append((rank[layer], short_name(path)))
    faults = []
    for layer, name, _, needed in objects:
        for sym in sorted(needed):
            found = definers.get(sym)
            if not found or min(r for r, _ in found) <= rank[layer]:
                continue
            above = sorted({obj for _, obj in found})
            faults.append((name, layer, sym, above))
    readable = demangle([sym for _, _, sym, _ in faults])
    for name, layer, sym, above in faults:
        print("%s (%s) needs %s, which only %s above it defines%s" %
              (name, layer, readable.get(sym, sym), " and ".join(above),
               "" if len(above) == 1 else " (each)"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that no object of a lower layer needs a symbol that only a higher
layer defines: what the include check (check_layers.py) sees in the source,
this sees in what the compiler made of it, as the linker will.

Usage: check_links.py [--nm NM] --layer NAME [--above LOWER] OBJECT... [--layer ...]...
       check_links.py @FILE       the same arguments, one a line, from FILE

The layers come lowest first, each above all those before it; layers given
the same name are one layer. A layer given --above LOWER stands beside that
chain instead (a backend): above LOWER and what is below LOWER, and below
nothing, so no other layer may need what only it defines. Each object's
undefined symbols ("U" in nm) must be defined by an object of its own layer
or one below it, or by none of the objects given (the system's libraries).
Exit status 1 and one line per fault.
"""
import subprocess
import sys

# nm's letters for a symbol an object defines (text, data, read-only data,
# bss, weak, unique, common).
DEFINED = set("TtDdRrBbWwVvuCiGgSs")
# And for one it needs: undefined, or a weak reference to it.
NEEDED = set("Uwv")


def expand(argv):
    """Arguments with each @FILE replaced by the lines of FILE."""
    out = []
    for arg in argv:
        if arg.startswith("@"):
            try:
                with open(arg[1:]) as f:
                    out.extend(line.strip() for line in f if line.strip())
            except OSError as e:
                sys.exit("check_links.py: cannot read %s: %s" % (arg[1:], e.strerror))
        else:
            out.append(arg)
    return out


def parse_args(argv):
    """The nm to use, the layers in order, each layer's objects, and each
    layer's set of the layers below it."""
    nm, layers, order, beside = "nm", {}, [], {}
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
        if arg == "--above":
            if current is None or argv[i + 1] not in layers or argv[i + 1] == current:
                sys.exit("check_links.py: --above names no layer given before it: " + argv[i + 1])
            beside[current] = argv[i + 1]
            i += 2
            continue
        if current is None:
            sys.exit("check_links.py: an object before the first --layer: " + arg)
        # A build may hand a layer's objects over as one ";"-separated list.
        layers[current].extend(part for part in arg.split(";") if part)
        i += 1
    below, chain = {}, []
    for name in order:
        if name in beside:
            below[name] = {beside[name]} | below[beside[name]]
        else:
            below[name] = set(chain)
            chain.append(name)
    return nm, order, layers, below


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
        # A needed symbol has no address; a weak one ("w", "v") is needed as
        # much as any, as a call through it goes wherever the linker finds it.
        if len(parts) == 2 and parts[0] in NEEDED:
            needed.add(parts[1])
        elif len(parts) >= 3 and parts[-2] in DEFINED:
            defined.add(parts[-1])
    return defined, needed


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    readable = out.stdout.splitlines() if out.returncode == 0 else []
    return dict(zip(names, readable)) if len(readable) == len(names) else {n: n for n in names}


def main():
    nm, order, layers, below = parse_args(expand(sys.argv[1:]))
    objects = []  # (layer, short name, defined, needed)
    definers = {}  # symbol -> [(layer, object)]
    for layer in order:
        for path in layers[layer]:
            defined, needed = symbols(nm, path)
            objects.append((layer, short_name(path), defined, needed))
            for sym in defined:
                definers.setdefault(sym, []).append((layer, short_name(path)))
    faults = []
    for layer, name, _, needed in objects:
        for sym in sorted(needed):
            found = definers.get(sym)
            if not found or any(d == layer or d in below[layer] for d, _ in found):
                continue
            # Above it when every layer that defines it has this one below;
            # else at least one stands beside it.
            where = "above" if all(layer in below[d] for d, _ in found) else "beside"
            faults.append((name, layer, sym, sorted({obj for _, obj in found}), where))
    readable = demangle([sym for _, _, sym, _, _ in faults])
    for name, layer, sym, others, where in faults:
        print("%s (%s) needs %s, which only %s %s it defines%s" %
              (name, layer, readable.get(sym, sym), " and ".join(others), where,
               "" if len(others) == 1 else " (each)"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

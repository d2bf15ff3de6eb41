#!/usr/bin/env python3
"""Checks that every include under src/ points down the program's layers.

The layers, lowest first, are the build's (cmake/layers.cmake hands them
over; HACKING.md says what each holds):

    common -> platform -> ui -> engine, dict, help -> input -> commands -> shell

A file may include its own layer and the layers below it. engine, dict and
help are one layer, the subsystems' cores. Within the platform, only the
backends include a backend's headers. The backend contract and the tests'
hooks are no part of what the program calls: outside the platform only the
program's mains (the window's, the browser's) include platform/backend.h, and nothing includes
platform/test_hooks.h. A header and its source file are one module, and no
chain of includes may lead from a module back to itself.

Usage: check_layers.py --layers "common platform ... engine,dict,help ..." SRC_DIR
       (the layers lowest first, a layer's folders joined by commas; exit
       status 1 and one line per fault)
"""
import os
import re
import sys

# Each folder's place among the layers, lowest 0; set from --layers.
RANK = {}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
# Headers of the platform that the program above it does not include, and
# the files above the platform that may.
# The browser build has a main of its own, shell/web_main.cpp, and the
# terminal's program one more, shell/text_main.cpp.
PLATFORM_ONLY = {"platform/backend.h": {"shell/main.cpp", "shell/web_main.cpp",
                                         "shell/text_main.cpp"},
                 "platform/test_hooks.h": set()}


def folder_of(path):
    return path.split("/", 1)[0]


def is_backend(path):
    return path.startswith("platform/backend/")


def module_of(path):
    return os.path.splitext(path)[0]


def read_tree(src):
    """Every source file under src as its path there, with the includes that name a file of src."""
    files = {}
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith(SOURCE_ENDINGS):
                full = os.path.join(root, name)
                files[os.path.relpath(full, src).replace(os.sep, "/")] = full
    includes = {}
    for path, full in files.items():
        with open(full, encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = os.path.dirname(path)
        found = []
        for name in INCLUDE.findall(text):
            # An include names a file from src/ or, failing that, beside the includer.
            if name in files:
                found.append(name)
            elif os.path.normpath(os.path.join(here, name)).replace(os.sep, "/") in files:
                found.append(os.path.normpath(os.path.join(here, name)).replace(os.sep, "/"))
        includes[path] = found
    return includes


def layer_faults(includes):
    faults = []
    for path, names in sorted(includes.items()):
        if folder_of(path) not in RANK:
            faults.append(f"{path}: {folder_of(path)}/ is not a layer; "
                          "put the file in a layer's folder")
            continue
        for name in names:
            if folder_of(name) not in RANK:
                continue  # reported for the included file itself
            if RANK[folder_of(name)] > RANK[folder_of(path)]:
                faults.append(f"{path}: includes {name}, which lies in a higher layer "
                              f"({folder_of(name)}/ above {folder_of(path)}/)")
            elif is_backend(name) and not is_backend(path) and folder_of(path) == "platform":
                faults.append(f"{path}: includes {name}; only the backends and the program's "
                              "main include a backend")
            elif (name in PLATFORM_ONLY and folder_of(path) != "platform"
                  and path not in PLATFORM_ONLY[name]):
                faults.append(f"{path}: includes {name}, which only the platform and its "
                              "backends use")
    return faults


def circle_faults(includes):
    edges = {}
    for path, names in includes.items():
        mine = module_of(path)
        edges.setdefault(mine, set())
        for name in names:
            if module_of(name) != mine:
                edges[mine].add(module_of(name))
    faults = []
    state = {}  # absent: not seen, 1: on the current chain, 2: done
    chain = []

    def visit(module):
        state[module] = 1
        chain.append(module)
        for nxt in sorted(edges.get(module, ())):
            if state.get(nxt) == 1:
                circle = chain[chain.index(nxt):] + [nxt]
                faults.append("a circle of includes: " + " -> ".join(circle))
            elif nxt not in state:
                visit(nxt)
        chain.pop()
        state[module] = 2

    for module in sorted(edges):
        if module not in state:
            visit(module)
    return faults


def main(argv):
    if len(argv) != 4 or argv[1] != "--layers" or not argv[2].split() or not os.path.isdir(argv[3]):
        print('usage: check_layers.py --layers "LAYER LAYER,LAYER ..." SRC_DIR', file=sys.stderr)
        return 2
    for rank, folders in enumerate(argv[2].split()):
        for folder in folders.split(","):
            RANK[folder] = rank
    includes = read_tree(argv[3])
    faults = layer_faults(includes) + circle_faults(includes)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) in the layers; the order is in HACKING.md")
        return 1
    print(f"{len(includes)} files: every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

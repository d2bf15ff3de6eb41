#!/usr/bin/env python3
"""Every object linked into the installed programs is compiled with the
hardening.

The objects are those the build links into each program named (its own and
those of the static libraries it links), read from ninja itself, so a
library the hardening's list forgot is found however the list is made.
Each object's compile command, from the build's compile_commands.json, must
carry every flag named; an object without a compile command is a fault too.

  check_hardening.py COMPILE_COMMANDS --flag=F [--flag=F ...]
                     (--ninja BUILD_DIR --program P... | --object OBJECT...)
"""
import argparse
import json
import os
import shlex
import subprocess
import sys


def query(build, target):
    """The explicit inputs of target and the static libraries it links."""
    out = subprocess.run(['ninja', '-C', build, '-t', 'query', target], check=True,
                         capture_output=True, text=True).stdout
    explicit, archives, section = [], [], None
    for line in out.splitlines():
        stripped = line.strip()
        if stripped.startswith('input:'):
            section = 'input'
            continue
        if stripped.startswith('outputs:'):
            section = None
            continue
        if section != 'input':
            continue
        if stripped.startswith('||'):
            continue
        if stripped.startswith('|'):
            name = stripped[1:].strip()
            if name.endswith('.a') and not os.path.isabs(name):
                archives.append(name)
            continue
        explicit.append(stripped)
    return explicit, archives


def linked_objects(build, program):
    explicit, archives = query(build, program)
    # A target's own name is an alias of the file it makes.
    if len(explicit) == 1 and not archives and not explicit[0].endswith('.o'):
        explicit, archives = query(build, explicit[0])
    objects = [o for o in explicit if o.endswith('.o')]
    seen = set()
    while archives:
        archive = archives.pop()
        if archive in seen:
            continue
        seen.add(archive)
        inside, more = query(build, archive)
        objects += [o for o in inside if o.endswith('.o')]
        archives += more
    return objects


def object_of(command):
    words = shlex.split(command)
    for i, word in enumerate(words[:-1]):
        if word == '-o':
            return words[i + 1], words
    return None, words


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('commands')
    parser.add_argument('--flag', action='append', required=True)
    parser.add_argument('--ninja', metavar='BUILD_DIR')
    parser.add_argument('--object', action='append', default=[])
    parser.add_argument('--program', action='append', default=[])
    args = parser.parse_args()
    with open(args.commands, encoding='utf-8') as f:
        entries = json.load(f)
    compiled = {}
    for entry in entries:
        output, words = object_of(entry.get('command', ''))
        if output:
            compiled[output] = (entry['file'], words)

    objects = list(args.object)
    for program in args.program:
        found = linked_objects(args.ninja, program)
        if not found:
            print('%s: no object of it is linked' % program)
            return 1
        objects += found

    faults = []
    for obj in sorted(set(objects)):
        if obj not in compiled:
            faults.append('%s: no compile command makes it' % obj)
            continue
        source, words = compiled[obj]
        missing = [flag for flag in args.flag if flag not in words]
        if missing:
            faults.append('%s is compiled without %s' % (source, ' '.join(missing)))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print('%d objects, every one compiled with %s' % (len(set(objects)), ' '.join(args.flag)))
    return 0


if __name__ == '__main__':
    sys.exit(main())

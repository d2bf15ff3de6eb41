#!/usr/bin/env python3
"""What a pipe of 10,000 questions into a fresh directory must give, worked
out with the independent model of the bit memory and the reply generator
(tests/scenario/reference/model.py), not with the program: the reply lines
and the bytes of KESTRIM.m0 and KESTRIM.ch after the save at the end of the
input, as FNV-1a hashes, with the first replies for a reader.

The questions come from the generator below, which pipe_test.cpp repeats:
between them stand lines that hold nothing a question keeps (asked nothing),
and some lines end with CR LF.

Run it to rewrite pipe_reference.inc beside it (it takes a while):
    python3 tests/text/reference/pipe_model.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scenario", "reference"))
import model  # noqa: E402

QUESTIONS = 10000
WORDS = ["A", "I", "O", "UP", "IS", "it", "me", "NO", "GO", "SO", "we", "HI", "OK", "you"]
JUNK = "12 34;;"


class Generator:
    def __init__(self):
        self.state = 2027

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 16) % n


def input_lines():
    """The lines of the pipe, and which of them are questions."""
    g = Generator()
    for i in range(QUESTIONS):
        if i % 97 == 0:
            yield JUNK, False
        words = [WORDS[g.next(len(WORDS))] for _ in range(1 + g.next(2))]
        yield " ".join(words), True


def fnv1a(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    memory = model.Memory()
    table = [0] * 259
    replies = []
    for typed, is_question in input_lines():
        if not is_question:
            continue
        question = "".join(model.vowel_rule(c) for c in typed)[:model.QUESTION_LIMIT].rstrip(" \t")
        padded = question + " " * len(question)
        reply = model.compose(memory, table, padded).rstrip(" \t").lstrip(" ") + "."
        replies.append(reply)
    out = "".join(r + "\n" for r in replies).encode("latin-1")
    ch = bytes(5) + bytes((259 & 0xFF, 259 >> 8)) + bytes(table)
    lines = [
        "// Written by pipe_model.py beside it from the independent model of the",
        "// memory and the reply generator; do not edit, run the script.",
        "// clang-format off",
        "constexpr int kPipeQuestions = %d;" % len(replies),
        "constexpr uint64_t kPipeRepliesHash = 0x%016XULL;" % fnv1a(out),
        "constexpr uint64_t kPipeMemoryHash = 0x%016XULL;" % fnv1a(memory.file_bytes()),
        "constexpr uint64_t kPipeTableHash = 0x%016XULL;" % fnv1a(ch),
        "const char* const kPipeFirstReplies[] = {",
    ]
    lines += ["    %s," % model.c_string(r) for r in replies[:8]]
    lines += ["};", "// clang-format on", ""]
    with open(os.path.join(HERE, "pipe_reference.inc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()

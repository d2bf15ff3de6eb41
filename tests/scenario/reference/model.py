#!/usr/bin/env python3
"""What a conversation from a fresh directory must leave behind, worked out
from the rules of the bit memory and the reply generator alone, without the
program: the replies shown, the spelled texts given to the speech command and
the bytes of KESTRIM.m0 and KESTRIM.ch after the farewell save.

Run it to rewrite reference_conversation.inc beside it:
    python3 tests/scenario/reference/model.py
"""
import os

CELLS = 1 << 18
QUESTION_LIMIT = 39

# What the user types, one question a line; Esc empties the line before each,
# and the last one ends the conversation.
QUESTIONS = [
    "YOU",
    "WHAT",
    "  A  B  ",
    "HELLO",
    "YES",
    "OK",
    "how are you",
    "WHERE IS VELUNDRA",
    "WHO IS KESTRIM",
    "WHAT",
    "THE SKY IS BLUE",
    "OK",
    "ME TOO",
    "GOOD DAY",
    "bye",
]


class Memory:
    def __init__(self):
        self.cells = bytearray(CELLS)
        self.cursor = 1
        self.last = 0

    def feed(self, bit):
        x = bit ^ self.last
        if self.cursor >= CELLS:
            self.cursor = 1
        out = self.cells[self.cursor]
        self.cells[self.cursor] = x
        self.cursor = 2 * self.cursor + x
        self.last = out
        return out

    def file_bytes(self):
        words = bytearray()
        for w in range(CELLS // 16):
            value = 0
            for b in range(16):
                if self.cells[16 * w + b]:
                    value |= 0x8000 >> b
            words += bytes((value & 0xFF, value >> 8))
        return b"KESTRIM" + bytes(words)


def vowel_rule(c):
    if c.upper() in "AEIOU":
        return c
    return c.upper() if "a" <= c <= "z" else c


def compose(memory, table, padded):
    reply = []
    ended = False
    for ch in padded:
        c = ord(vowel_rule(ch))
        level = c - 256 if c >= 128 else c
        total = sum(memory.feed(1 if level > k else 0) for k in range(258))
        out = table[total]
        table[total] = c
        if out == 0:
            ended = True
        if not ended:
            reply.append(chr(out))
    return "".join(reply)


def converse():
    memory = Memory()
    table = [0] * 259
    shown, spoken = [], []
    for typed in QUESTIONS:
        # The line editor takes each character through the vowel rule.
        question = "".join(vowel_rule(c) for c in typed)[:QUESTION_LIMIT].rstrip(" \t")
        padded = question + " " * len(question)
        if padded.upper().strip(" ").rstrip(" \t")[:3] == "BYE":
            break
        if not question:
            continue
        reply = compose(memory, table, padded).rstrip(" \t").lstrip(" ") + "."
        shown.append(reply)
        if reply[0] != ".":
            spoken.append("".join(c + "." for c in reply.rstrip(" \t")[:-1]))
    ch = bytes(5) + bytes((259 & 0xFF, 259 >> 8)) + bytes(table)
    return shown, spoken, memory.file_bytes(), ch


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    shown, spoken, m0, ch = converse()
    words = [(i, m0[7 + 2 * i] | m0[8 + 2 * i] << 8) for i in range(16384)]
    lines = [
        "// Written by model.py beside it from the rules of the bit memory and the",
        "// reply generator; do not edit, run the script.",
        "// clang-format off",
        "const char* const kReferenceQuestions[] = {",
    ]
    lines += ["    %s," % c_string(q) for q in QUESTIONS]
    lines += ["};", "// The spelled forms of the replies; the replies shown were:"]
    lines += ["//   %s" % c_string(r) for r in shown]
    lines += ["const char* const kReferenceSpelled[] = {"]
    lines += ["    %s," % c_string(s) for s in spoken]
    lines += ["};", "// KESTRIM.m0: the words of the memory that are not zero, index and value.",
              "const uint16_t kReferenceMemoryWords[][2] = {"]
    lines += ["    {%d, 0x%04X}," % (i, v) for i, v in words if v]
    lines += ["};", "// KESTRIM.ch, all 266 bytes.", "const uint8_t kReferenceCharFile[] = {"]
    for row in range(0, len(ch), 12):
        lines.append("    " + " ".join("0x%02X," % b for b in ch[row:row + 12]))
    lines += ["};", "// clang-format on", ""]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference_conversation.inc")
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()

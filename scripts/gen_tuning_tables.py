#!/usr/bin/env python3
"""Generates packages/tuning/TuningTables.h and packages/tuning/TuningTables.cpp.

Usage: gen_tuning_tables.py <tables.md> [<output folder>]

The input is a Markdown document that lists the tuning values of every tuning-data script
class: a table of the 39 classes (slot, class, base name, index block), the order in which the
manager builds them, and per class a block of bullets, one bullet per run of registrations in
one group, each value written as its index, its quoted name and its default.

The build never runs this script; its output is committed. Run it again only when the tables
change, and review the diff.
"""

import re
import struct
import sys
from pathlib import Path

VALUE_COUNT = 1414
CLASS_COUNT = 39

# Values the tables leave open. Each entry fills in what the listing does not give; the script
# refuses to run if an open value is not covered here or an entry here is not needed.
#   index: (name or None to keep the listed one, default text or None to keep the listed one)
OPEN_VALUES = {
    # The warrior's second cosmetic-shield strength. A name of its own keeps it apart from
    # index 40 in a script's text form, so that each can be tuned alone.
    41: ("CosmeticShields2", None),
    # The royal warriors' slash strengths: their other strengths equal the warrior's, whose
    # slash strength is 16.
    265: (None, "16.0"),
    329: (None, "16.0"),
    # The railgun's ammunition drop, named after its ammunition (the player's "Slug" capacity)
    # like every other weapon's pair; the minimum is 0 like all others, the maximum the
    # railgun's own "MaxNumber".
    1262: ("MinSlugs", "0.0"),
    1263: ("MaxSlugs", "10.0"),
}

HEADING = re.compile(r"^# [^:]*: (.*)$")
CLASS_ROW = re.compile(r"^\| (\d+) \| `(TuningDataScript_\w+)` \| \"([^\"]+)\" \| (\d+) to (\d+) \|$")
BLOCK_HEAD = re.compile(
    r"^`(TuningDataScript_\w+)`: slot (\d+), base name \"([^\"]+)\", "
    r"indices (\d+) to (\d+) \((\d+) values?\)\.( Registration order:)?\s*$"
)
BULLET = re.compile(r"^- \"([^\"]+)\": (.*)$")
ENTRY_FULL = re.compile(r"^(\d+) \"([^\"]+)\" (-?\d+(?:\.\d+)?)$")
ENTRY_OPEN_DEFAULT = re.compile(r"^(\d+) \"([^\"]+)\" \([^)]*\)$")
ENTRY_OPEN_NAME = re.compile(r"^(\d+) \([^)]*\) (-?\d+(?:\.\d+)?)$")
ENTRY_OPEN_BOTH = re.compile(r"^(\d+) \([^)]*\)$")


def fail(message):
    sys.exit("gen_tuning_tables: " + message)


def split_entries(text):
    """Splits a bullet's values at "; ", but not inside parentheses."""
    entries, depth, current = [], 0, ""
    i = 0
    while i < len(text):
        c = text[i]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        if depth == 0 and text.startswith("; ", i):
            entries.append(current)
            current = ""
            i += 2
            continue
        current += c
        i += 1
    entries.append(current)
    return [e.strip() for e in entries if e.strip()]


def check_float(text, where):
    """The default must read back as a 32-bit float without surprises (finite)."""
    value = float(text)
    as_float = struct.unpack("<f", struct.pack("<f", value))[0]
    if value != 0.0 and abs(as_float - value) > abs(value) * 1e-6:
        fail(f"{where}: default {text} is not close to a 32-bit float")
    return text


def parse(lines):
    sections = []  # (title, first line, end line)
    for i, line in enumerate(lines):
        m = HEADING.match(line)
        if m:
            sections.append([m.group(1), i, len(lines)])
    for a, b in zip(sections, sections[1:]):
        a[2] = b[1]

    class_rows = {}
    for line in lines:
        m = CLASS_ROW.match(line)
        if m:
            slot = int(m.group(1))
            class_rows[slot] = (m.group(2), m.group(3), int(m.group(4)), int(m.group(5)))
    if sorted(class_rows) != list(range(1, CLASS_COUNT + 1)):
        fail(f"expected class rows for slots 1 to {CLASS_COUNT}, found {sorted(class_rows)}")

    creation_order = None
    for line in lines:
        if "CreateScripts` (set" in line and "in this order:" in line:
            tail = line.split("in this order:", 1)[1]
            tail = tail.split(". ", 1)[0]
            creation_order = re.findall(r"`(TuningDataScript_\w+)`", tail)
            break
    if creation_order is None or len(creation_order) != CLASS_COUNT:
        fail("could not find the order in which the manager builds the scripts")

    blocks = {}
    used_open = set()
    for title, start, end in sections:
        if not title.startswith("Tuning tables of"):
            continue
        current = None
        for line in lines[start:end]:
            head = BLOCK_HEAD.match(line)
            if head:
                name, slot, base, first, last, count = head.group(1, 2, 3, 4, 5, 6)
                current = {
                    "class": name,
                    "slot": int(slot),
                    "base": base,
                    "first": int(first),
                    "last": int(last),
                    "count": int(count),
                    "values": [],
                }
                if current["slot"] in blocks:
                    fail(f"slot {slot} listed twice")
                blocks[current["slot"]] = current
                continue
            if current is None:
                continue
            if not line.strip():
                continue
            bullet = BULLET.match(line)
            if not bullet:
                current = None
                continue
            group = bullet.group(1)
            for entry in split_entries(bullet.group(2)):
                where = f"{current['class']} entry '{entry}'"
                m = ENTRY_FULL.match(entry)
                if m:
                    index, vname, default = int(m.group(1)), m.group(2), m.group(3)
                else:
                    index = name_text = default = None
                    for pattern, has_name, has_default in (
                        (ENTRY_OPEN_DEFAULT, True, False),
                        (ENTRY_OPEN_NAME, False, True),
                        (ENTRY_OPEN_BOTH, False, False),
                    ):
                        m = pattern.match(entry)
                        if m:
                            index = int(m.group(1))
                            vname = m.group(2) if has_name else None
                            if has_default:
                                default = m.group(3 if has_name else 2)
                            break
                    if index is None:
                        fail(f"{where}: cannot read")
                    if index not in OPEN_VALUES:
                        fail(f"{where}: open value without a chosen fill-in")
                    used_open.add(index)
                    chosen_name, chosen_default = OPEN_VALUES[index]
                    if vname is None:
                        if chosen_name is None:
                            fail(f"{where}: name is open but none chosen")
                        vname = chosen_name
                    if default is None:
                        if chosen_default is None:
                            fail(f"{where}: default is open but none chosen")
                        default = chosen_default
                current["values"].append((index, vname, group, check_float(default, where)))

    unused = set(OPEN_VALUES) - used_open
    if unused:
        fail(f"fill-ins for values that are not open: {sorted(unused)}")
    return class_rows, creation_order, blocks


def validate(class_rows, creation_order, blocks):
    if sorted(blocks) != list(range(1, CLASS_COUNT + 1)):
        fail(f"expected blocks for slots 1 to {CLASS_COUNT}, found {sorted(blocks)}")
    owner = {}
    for slot, block in blocks.items():
        row = class_rows[slot]
        if (block["class"], block["base"], block["first"], block["last"]) != row:
            fail(f"slot {slot}: block header {block['class']} disagrees with the class table")
        indices = [v[0] for v in block["values"]]
        if len(indices) != block["count"]:
            fail(f"{block['class']}: {len(indices)} values listed, {block['count']} announced")
        if sorted(indices) != list(range(block["first"], block["last"] + 1)):
            fail(f"{block['class']}: indices do not fill {block['first']} to {block['last']}")
        seen = set()
        for index, vname, group, _ in block["values"]:
            if index in owner:
                fail(f"index {index} claimed by slots {owner[index]} and {slot}")
            owner[index] = slot
            if (group, vname) in seen:
                fail(f"{block['class']}: \"{group}\" \"{vname}\" registered twice")
            seen.add((group, vname))
    if sorted(owner) != list(range(VALUE_COUNT)):
        fail("the blocks do not cover every index exactly once")
    names = {row[0] for row in class_rows.values()}
    if sorted(creation_order) != sorted(names):
        fail("the build order does not name each class once")


def c_string(text):
    if any(c in text for c in '"\\') or not text.isascii():
        fail(f"unexpected character in {text!r}")
    return '"' + text + '"'


def c_float(text):
    return text + ("f" if "." in text else ".0f")


NOTICE = "// Generated by scripts/gen_tuning_tables.py; do not edit.\n"


def write_header(path, class_rows):
    class_list = "".join(
        f"    X({class_rows[slot][0]}, {slot}) \\\n" for slot in sorted(class_rows)
    )
    path.write_text(
        NOTICE
        + """// The tuning values of every tuning-data script class: per index its name, group, default
// (that of the "_GlobalNormal" set) and owning class, and per class its slot, base name, index
// block, registration order and groups in the order of its text form.
#pragma once

#include <cstdint>

namespace tuning {

constexpr int kValueCount = """
        + str(VALUE_COUNT)
        + """;
constexpr int kScriptClassCount = """
        + str(CLASS_COUNT)
        + """;

struct ValueInfo {
    int index;
    const char* name;   // the property name inside its group, as scripts spell it
    const char* group;  // the property set that holds it in a script's text form
    float defaultValue;
    int slot;  // the owning script class
};

struct ScriptClassInfo {
    int slot;  // 1 to kScriptClassCount
    const char* className;
    const char* baseName;  // script objects and their packages are named from it
    int firstIndex;
    int count;
    const int16_t* registrationOrder;  // count indices, in the order the class registers them
    const char* const* groups;         // groups in order of first registration
    int groupCount;
};

// Indexed by tuning index 0 to kValueCount - 1.
extern const ValueInfo kValues[kValueCount];
// Indexed by slot - 1.
extern const ScriptClassInfo kScriptClasses[kScriptClassCount];
// Slots in the order the manager builds one script of each class for a value set.
extern const int kScriptCreationOrder[kScriptClassCount];

// Null outside the valid range.
const ValueInfo* FindValue(int index);
const ScriptClassInfo* FindScriptClass(int slot);
const ScriptClassInfo* FindScriptClassByName(const char* className);

}  // namespace tuning

// X(class name, slot) for every script class, in slot order.
// clang-format off
#define TUNING_SCRIPT_CLASSES(X) \\
"""
        + class_list
        + """    /* end */
// clang-format on
"""
    )


def write_source(path, class_rows, creation_order, blocks):
    by_index = {}
    for slot, block in blocks.items():
        for index, vname, group, default in block["values"]:
            by_index[index] = (vname, group, default, slot)

    out = [NOTICE, '#include "packages/tuning/TuningTables.h"\n\n#include <cstring>\n\nnamespace tuning {\n']
    out.append("\n// clang-format off\nconst ValueInfo kValues[kValueCount] = {\n")
    for index in range(VALUE_COUNT):
        vname, group, default, slot = by_index[index]
        out.append(
            f"    {{{index}, {c_string(vname)}, {c_string(group)}, {c_float(default)}, {slot}}},\n"
        )
    out.append("};\n\nnamespace {\n")
    for slot in sorted(blocks):
        block = blocks[slot]
        order = [str(v[0]) for v in block["values"]]
        groups = []
        for v in block["values"]:
            if v[2] not in groups:
                groups.append(v[2])
        out.append(f"\n// {block['class']}\n")
        out.append(f"const int16_t kOrder{slot}[] = {{\n")
        for i in range(0, len(order), 12):
            out.append("    " + ", ".join(order[i : i + 12]) + ",\n")
        out.append("};\n")
        out.append(f"const char* const kGroups{slot}[] = {{\n")
        for g in groups:
            out.append(f"    {c_string(g)},\n")
        out.append("};\n")
    out.append("\n}  // namespace\n\nconst ScriptClassInfo kScriptClasses[kScriptClassCount] = {\n")
    for slot in sorted(blocks):
        b = blocks[slot]
        out.append(
            f"    {{{slot}, {c_string(b['class'])}, {c_string(b['base'])}, {b['first']}, "
            f"{b['count']}, kOrder{slot}, kGroups{slot}, "
            f"static_cast<int>(sizeof(kGroups{slot}) / sizeof(kGroups{slot}[0]))}},\n"
        )
    out.append("};\n\nconst int kScriptCreationOrder[kScriptClassCount] = {\n")
    slot_of = {row[0]: slot for slot, row in class_rows.items()}
    order = [str(slot_of[name]) for name in creation_order]
    for i in range(0, len(order), 16):
        out.append("    " + ", ".join(order[i : i + 16]) + ",\n")
    out.append(
        """};
// clang-format on

const ValueInfo* FindValue(int index) {
    if (index < 0 || index >= kValueCount) return nullptr;
    return &kValues[index];
}

const ScriptClassInfo* FindScriptClass(int slot) {
    if (slot < 1 || slot > kScriptClassCount) return nullptr;
    return &kScriptClasses[slot - 1];
}

const ScriptClassInfo* FindScriptClassByName(const char* className) {
    if (!className) return nullptr;
    for (const ScriptClassInfo& info : kScriptClasses) {
        if (std::strcmp(info.className, className) == 0) return &info;
    }
    return nullptr;
}

}  // namespace tuning
"""
    )
    path.write_text("".join(out))


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: gen_tuning_tables.py <tables.md> [<output folder>]")
    lines = Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    out_dir = Path(sys.argv[2]) if len(sys.argv) == 3 else Path(__file__).resolve().parent.parent / "packages" / "tuning"
    class_rows, creation_order, blocks = parse(lines)
    validate(class_rows, creation_order, blocks)
    write_header(out_dir / "TuningTables.h", class_rows)
    write_source(out_dir / "TuningTables.cpp", class_rows, creation_order, blocks)
    print(f"wrote {VALUE_COUNT} values of {CLASS_COUNT} classes to {out_dir}")


if __name__ == "__main__":
    main()

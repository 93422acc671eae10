#!/usr/bin/python3
"""Writes the dBASE-family test tables no other program here writes, byte by
byte from the formats' descriptions:  write-xbase-tables.py <folder>

vfp9.dbf/.fpt    Visual FoxPro with variable fields (version 0x32): NAME V(20)
                 and NOTE M, both null-capable, CODE Q(6), LONGTEXT C(300),
                 BLOB W, COUNT I null-capable, and the hidden _NullFlags.
dbase4.dbf/.dbt  dBASE IV memos: a length in each memo's head, 512-byte blocks.
utf8memo.dbf/.dbt a table without a code page mark, its text and memo UTF-8.
codepage.dbf     one text field NAME C(12) of one record, for code page cases.
widememo.dbf/.dbt a memo field 20 wide: its first record points to block
                 2^54, its second to block 1.
many.dbf         200,000 records of ID N(8) and NAME C(12).
"""

import struct
import sys
from pathlib import Path


def field(name, kind, length, decimals=0, flags=0, offset=0):
    return (name.encode().ljust(11, b"\0") + kind.encode() + struct.pack("<I", offset)
            + bytes([length % 256, decimals if kind != "C" else length // 256, flags]) + b"\0" * 13)


def table(path, version, fields, records, driver=0x03, backlink=False):
    """fields: (name, type, width, decimals, flags); records: bytes without
    the deletion flag, or (b"*", bytes) for a deleted record."""
    descriptors = b""
    offset = 1
    for name, kind, width, decimals, flags in fields:
        descriptors += field(name, kind, width, decimals, flags, offset)
        offset += width
    header_length = 32 + len(descriptors) + 1 + (263 if backlink else 0)
    head = struct.pack("<B3BIHH", version, 124, 1, 2, len(records), header_length, offset)
    head += b"\0" * 17 + bytes([driver]) + b"\0\0"
    body = []
    for record in records:
        flag, data = record if isinstance(record, tuple) else (b" ", record)
        assert len(data) == offset - 1, (path, len(data), offset - 1)
        body += [flag, data]
    Path(path).write_bytes(head + descriptors + b"\r" + (b"\0" * 263 if backlink else b"") + b"".join(body) + b"\x1a")


class FoxMemos:
    """A .FPT: a 512-byte header naming the next free block and the block
    size (both big-endian); each memo a type, a length, then its bytes."""

    def __init__(self, block=64):
        self.block = block
        self.data = bytearray(512)

    def add(self, payload, kind=1):
        number = len(self.data) // self.block
        entry = struct.pack(">II", kind, len(payload)) + payload
        self.data += entry + b"\0" * (-len(entry) % self.block)
        return number

    def write(self, path):
        struct.pack_into(">IHH", self.data, 0, len(self.data) // self.block, 0, self.block)
        Path(path).write_bytes(self.data)


class DbaseMemos:
    """A .DBT in 512-byte blocks: dBASE III memos end in two 0x1A bytes,
    dBASE IV ones start with FF FF 08 00 and their length, head included."""

    def __init__(self, fourth):
        self.fourth = fourth
        self.data = bytearray(512)

    def add(self, payload):
        number = len(self.data) // 512
        entry = (b"\xff\xff\x08\x00" + struct.pack("<I", len(payload) + 8) + payload if self.fourth
                 else payload + b"\x1a\x1a")
        self.data += entry + b"\0" * (-len(entry) % 512)
        return number

    def write(self, path):
        struct.pack_into("<I", self.data, 0, len(self.data) // 512)
        if self.fourth:
            struct.pack_into("<H", self.data, 20, 512)
        Path(path).write_bytes(self.data)


def text(value, width):
    return value.ljust(width, b" ")


def memo_pointer(block):
    return str(block).rjust(10).encode() if block else b" " * 10


def write_vfp9(folder):
    memos = FoxMemos()
    first = memos.add(b"memo one\r\nline two")
    blob = memos.add(b"\x00\x01\x02binary", kind=0)
    fields = [("NAME", "V", 20, 0, 0x02), ("CODE", "Q", 6, 0, 0x04), ("LONGTEXT", "C", 300, 0, 0),
              ("NOTE", "M", 4, 0, 0x02), ("BLOB", "W", 4, 0, 0x04), ("COUNT", "I", 4, 0, 0x02),
              ("_NullFlags", "0", 1, 0, 0x05)]
    # Null flags, in field order: NAME's length bit (0) and null bit (1),
    # CODE's length bit (2), NOTE's null bit (3), COUNT's null bit (4).

    def record(name, name_short, name_null, code, code_short, longtext, note, blob_block, count):
        flags = (name_short << 0) | (name_null << 1) | (code_short << 2) | ((note is None) << 3) | ((count is None) << 4)
        name_bytes = name.ljust(19, b"\0") + bytes([len(name)]) if name_short else name.ljust(20, b"\0")
        code_bytes = code.ljust(5, b"\0") + bytes([len(code)]) if code_short else code
        return (name_bytes + code_bytes + text(longtext, 300) + struct.pack("<I", note or 0)
                + struct.pack("<I", blob_block) + struct.pack("<i", count or 0) + bytes([flags]))

    records = [
        record(b"Anna", 1, 0, b"\x01\x02", 1, b"x" * 280 + b" end", first, blob, 42),
        record(b"ABCDEFGHIJKLMNOPQRST", 0, 0, b"ABCDEF", 0, b"short", None, 0, None),
        record(b"", 0, 1, b"", 1, b"", None, 0, -7),
    ]
    table(folder / "vfp9.dbf", 0x32, fields, records, backlink=True)
    memos.write(folder / "vfp9.fpt")


def write_dbase4(folder):
    memos = DbaseMemos(fourth=True)
    short = memos.add(b"first memo")
    long = memos.add(b"".join(b"line %d of a memo longer than a block\r\n" % i for i in range(1, 31)))
    fields = [("NAME", "C", 10, 0, 0), ("NOTES", "M", 10, 0, 0)]
    records = [text(b"short", 10) + memo_pointer(short), text(b"long", 10) + memo_pointer(long),
               text(b"none", 10) + memo_pointer(0)]
    table(folder / "dbase4.dbf", 0x8B, fields, records)
    memos.write(folder / "dbase4.dbt")


def write_utf8_memo(folder):
    memos = DbaseMemos(fourth=False)
    memo = memos.add("Zürich, Kraków\r\nand Łódź".encode())
    fields = [("CITY", "C", 16, 0, 0), ("NOTES", "M", 10, 0, 0)]
    records = [text("Zürich".encode(), 16) + memo_pointer(memo)]
    table(folder / "utf8memo.dbf", 0x83, fields, records, driver=0)
    memos.write(folder / "utf8memo.dbt")


def write_codepage(folder):
    table(folder / "codepage.dbf", 0x03, [("NAME", "C", 12, 0, 0)], [text(b"plain", 12)], driver=0)


def write_wide_memo(folder):
    memos = DbaseMemos(fourth=False)
    memo = memos.add(b"the memo of block one")
    fields = [("NOTES", "M", 20, 0, 0)]
    records = [str(2 ** 54).rjust(20).encode(), str(memo).rjust(20).encode()]
    table(folder / "widememo.dbf", 0x83, fields, records)
    memos.write(folder / "widememo.dbt")


def write_many(folder):
    fields = [("ID", "N", 8, 0, 0), ("NAME", "C", 12, 0, 0)]
    records = [b"%8d" % i + text(b"name %d" % i, 12) for i in range(200_000)]
    table(folder / "many.dbf", 0x03, fields, records)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    write_vfp9(folder)
    write_dbase4(folder)
    write_utf8_memo(folder)
    write_codepage(folder)
    write_wide_memo(folder)
    write_many(folder)


main()

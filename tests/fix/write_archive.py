#!/usr/bin/env python3
"""Writes the repair tool's test archives: RAR 4, zip or tar.

No free tool writes RAR, so the RAR 4 writer is here: a stored (uncompressed)
archive of the public RAR 1.5-4.x layout, holding the marker block, the
archive header, one file header per entry followed by its bytes, and the end
block. A header's checksum is the low 16 bits of the CRC-32 of the header from
its type byte on; a file's checksum is the CRC-32 of its stored bytes.

Usage: write_archive.py rar4|zip|tar OUT SPEC...
  file:NAME=TEXT       a file holding TEXT (UTF-8)
  dir:NAME             a folder
  program:NAME=TEXT    a file with Unix mode 4755 (executable and set-uid)
  symlink:NAME=TARGET  a symbolic link
  hardlink:NAME=TARGET a hard link (tar only)
RAR files and folders are written as a Windows archiver writes them (backslash
separators, DOS attributes); RAR programs and links need Unix host data and
use it.
"""
import io
import stat
import struct
import sys
import tarfile
import zipfile
import zlib

RAR_MARKER = b"Rar!\x1a\x07\x00"
RAR_HOST_WIN32 = 2
RAR_HOST_UNIX = 3
RAR_METHOD_STORE = 0x30
RAR_LONG_BLOCK = 0x8000
RAR_DIRECTORY = 0x00E0
PROGRAM_MODE = stat.S_IFREG | stat.S_ISUID | 0o755
# 1980-01-02 00:00:00 as a DOS date and time: the earliest date every reader takes.
DOS_TIME = 0 << 25 | 1 << 21 | 2 << 16


def parse(spec):
    kind, _, rest = spec.partition(":")
    name, _, value = rest.partition("=")
    if kind not in ("file", "program", "dir", "symlink", "hardlink"):
        raise SystemExit("write_archive: unknown entry kind: " + spec)
    return kind, name, value


def rar_block(head_type, flags, body):
    tail = struct.pack("<BHH", head_type, flags, 7 + len(body)) + body
    return struct.pack("<H", zlib.crc32(tail) & 0xFFFF) + tail


def rar_file_block(name, data, host, attr, is_dir):
    raw_name = name.encode("utf-8")
    flags = RAR_LONG_BLOCK | (RAR_DIRECTORY if is_dir else 0)
    body = struct.pack(
        "<IIBIIBBHI",
        len(data),  # packed size: stored, so the same as unpacked
        len(data),
        host,
        zlib.crc32(data) & 0xFFFFFFFF,
        DOS_TIME,
        20,  # version needed to unpack: 2.0
        RAR_METHOD_STORE,
        len(raw_name),
        attr,
    )
    return rar_block(0x74, flags, body + raw_name) + data


def write_rar4(out, entries):
    data = RAR_MARKER + rar_block(0x73, 0, b"\x00" * 6)
    for kind, name, value in entries:
        if kind == "file":
            data += rar_file_block(name.replace("/", "\\"), value.encode("utf-8"), RAR_HOST_WIN32, 0x20, False)
        elif kind == "dir":
            data += rar_file_block(name.replace("/", "\\"), b"", RAR_HOST_WIN32, 0x10, True)
        elif kind == "program":
            data += rar_file_block(name, value.encode("utf-8"), RAR_HOST_UNIX, PROGRAM_MODE, False)
        elif kind == "symlink":
            data += rar_file_block(name, value.encode("utf-8"), RAR_HOST_UNIX, stat.S_IFLNK | 0o777, False)
        else:
            raise SystemExit("write_archive: RAR 4 holds no hard links")
    data += rar_block(0x7B, 0x4000, b"")
    with open(out, "wb") as f:
        f.write(data)


def write_zip(out, entries):
    with zipfile.ZipFile(out, "w") as z:
        for kind, name, value in entries:
            if kind == "file":
                z.writestr(name, value)
            elif kind == "dir":
                z.writestr(name.rstrip("/") + "/", "")
            elif kind in ("program", "symlink"):
                info = zipfile.ZipInfo(name)
                info.create_system = 3  # Unix: the mode below is read
                info.external_attr = (PROGRAM_MODE if kind == "program" else stat.S_IFLNK | 0o777) << 16
                z.writestr(info, value)
            else:
                raise SystemExit("write_archive: zip holds no hard links")


def write_tar(out, entries):
    with tarfile.open(out, "w", format=tarfile.PAX_FORMAT) as t:
        for kind, name, value in entries:
            info = tarfile.TarInfo(name)
            if kind in ("file", "program"):
                data = value.encode("utf-8")
                info.size = len(data)
                info.mode = PROGRAM_MODE & 0o7777 if kind == "program" else 0o644
                t.addfile(info, io.BytesIO(data))
                continue
            info.type = {"dir": tarfile.DIRTYPE, "symlink": tarfile.SYMTYPE, "hardlink": tarfile.LNKTYPE}[kind]
            info.linkname = value
            t.addfile(info)


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    writers = {"rar4": write_rar4, "zip": write_zip, "tar": write_tar}
    if argv[1] not in writers:
        raise SystemExit(__doc__)
    writers[argv[1]](argv[2], [parse(s) for s in argv[3:]])


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/env python3
"""What a Windows program file carries in its resources.

    pe_resources.py PROGRAM.exe

Prints one line per fact: "icons N" (the icon images), "icon-sizes 16 32 ..."
(from the icon group), and "version NAME=VALUE" for every string of the
version information. Fails when the file is no PE program.
"""
import struct
import sys


def main():
    data = open(sys.argv[1], 'rb').read()
    if data[:2] != b'MZ':
        sys.exit('not a program file')
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        sys.exit('not a PE file')
    sections, optional_size = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
    table = pe + 24 + optional_size
    rsrc = None
    for i in range(sections):
        name, vsize, vaddr, rsize, raw = struct.unpack_from('<8sIIII', data, table + 40 * i)
        if name.rstrip(b'\0') == b'.rsrc':
            rsrc = (vaddr, raw)
    if rsrc is None:
        print('icons 0')
        return
    vbase, raw = rsrc

    def directory(offset):
        named, ids = struct.unpack_from('<HH', data, raw + offset + 12)
        for i in range(named + ids):
            ident, target = struct.unpack_from('<II', data, raw + offset + 16 + 8 * i)
            yield ident, target

    def leaves(offset):
        for ident, target in directory(offset):
            if target & 0x80000000:
                yield from leaves(target & 0x7fffffff)
            else:
                rva, size = struct.unpack_from('<II', data, raw + target)
                yield data[raw + rva - vbase:raw + rva - vbase + size]

    by_type = {}
    for ident, target in directory(0):
        if target & 0x80000000:
            by_type[ident] = list(leaves(target & 0x7fffffff))
    print('icons', len(by_type.get(3, [])))
    for group in by_type.get(14, []):
        count = struct.unpack_from('<H', group, 4)[0]
        sizes = [group[6 + 14 * i] or 256 for i in range(count)]
        print('icon-sizes', ' '.join(str(s) for s in sizes))
    for info in by_type.get(16, []):
        text = info.decode('utf-16-le', errors='replace')
        for key in ('CompanyName', 'FileDescription', 'FileVersion', 'ProductName', 'ProductVersion',
                    'OriginalFilename', 'LegalCopyright'):
            at = text.find(key + '\0')
            if at < 0:
                continue
            rest = text[at + len(key) + 1:].lstrip('\0')
            print(f'version {key}={rest.split(chr(0))[0]}')


if __name__ == '__main__':
    main()

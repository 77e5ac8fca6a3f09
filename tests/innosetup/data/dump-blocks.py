#!/usr/bin/env python3
"""Decode block 1 and block 2 of an Inno Setup installer's setup-0 data.

Usage: dump-blocks.py INSTALLER.exe OUTPUT

OUTPUT gets the 64-byte setup data ID, then for each of the two blocks a
u32 length and the decoded bytes, all compressed the way Qt's qCompress
does (u32 big-endian size, then a zlib stream): the wizard images in block 1
make the plain files large. tst_setuprecords reads these files; they let
the record readers be tested without the C++ block decoder.
Installers whose headers are encrypted (6.5.0+, "full") cannot be decoded
without the password: the script says so and exits with status 2.
"""
import lzma
import re
import struct
import sys
import zlib

TABLE_MAGIC = b'rDlPtS\xcd\xe6\xd7\x7b\x0b\x2a'


def crc(data):
    return zlib.crc32(data) & 0xffffffff


def offset0(exe):
    """Offset of setup-0 from the first loader offset table whose CRC holds."""
    for m in re.finditer(re.escape(TABLE_MAGIC), exe):
        o = m.start()
        revision, = struct.unpack_from('<I', exe, o + 12)
        if revision == 1 and crc(exe[o:o + 40]) == struct.unpack_from('<I', exe, o + 40)[0]:
            return struct.unpack_from('<I', exe, o + 32)[0]
        if revision == 2 and crc(exe[o:o + 60]) == struct.unpack_from('<I', exe, o + 60)[0]:
            return struct.unpack_from('<q', exe, o + 40)[0]
    sys.exit('no loader offset table with a valid CRC')


def version_of(data_id):
    m = re.match(rb'Inno Setup Setup Data \(([\d.]+)\)', data_id)
    if not m:
        sys.exit(f'not a setup data ID: {data_id!r}')
    return tuple(int(x) for x in m.group(1).split(b'.'))


def read_block(data, pos, wide_size):
    """Decode the block at pos; returns (decoded bytes, position after it)."""
    size_format = '<q' if wide_size else '<I'
    header_size = struct.calcsize(size_format) + 1
    header = data[pos + 4:pos + 4 + header_size]
    if crc(header) != struct.unpack_from('<I', data, pos)[0]:
        sys.exit(f'block header CRC mismatch at {pos}')
    stored, = struct.unpack_from(size_format, header)
    compressed = header[-1]
    start = pos + 4 + header_size
    stored_bytes = data[start:start + stored]
    if len(stored_bytes) != stored:
        sys.exit(f'block at {pos} is cut short')
    payload = bytearray()
    at = 0
    while at < stored:
        chunk = stored_bytes[at + 4:at + 4 + 4096]
        if crc(chunk) != struct.unpack_from('<I', stored_bytes, at)[0]:
            sys.exit(f'sub-chunk CRC mismatch in block at {pos}')
        payload += chunk
        at += 4 + len(chunk)
    if compressed:
        props = payload[0]
        dict_size, = struct.unpack_from('<I', payload, 1)
        lc, rest = props % 9, props // 9
        lp, pb = rest % 5, rest // 5
        decoder = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[
            {'id': lzma.FILTER_LZMA1, 'dict_size': dict_size, 'lc': lc, 'lp': lp, 'pb': pb}])
        payload = decoder.decompress(bytes(payload[5:]))
    return bytes(payload), start + stored


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    exe = open(sys.argv[1], 'rb').read()
    pos = offset0(exe)
    data_id = exe[pos:pos + 64]
    version = version_of(data_id)
    pos += 64
    if version >= (6, 5, 0):
        header = exe[pos + 4:pos + 4 + 49]
        if crc(header) != struct.unpack_from('<I', exe, pos)[0]:
            sys.exit('encryption header CRC mismatch')
        if header[0] == 2:
            print(f'{sys.argv[1]}: headers are encrypted, not dumped')
            sys.exit(2)
        pos += 4 + 49
    wide_size = version >= (6, 7, 0)
    block1, pos = read_block(exe, pos, wide_size)
    block2, pos = read_block(exe, pos, wide_size)
    contents = data_id
    for block in (block1, block2):
        contents += struct.pack('<I', len(block)) + block
    with open(sys.argv[2], 'wb') as out:
        out.write(struct.pack('>I', len(contents)))
        out.write(zlib.compress(contents, 9))
    print(f'{sys.argv[1]}: {data_id.rstrip(bytes(1)).decode("latin-1")}, '
          f'block 1 {len(block1)} bytes, block 2 {len(block2)} bytes')


if __name__ == '__main__':
    main()

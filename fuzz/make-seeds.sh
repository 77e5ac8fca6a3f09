#!/bin/sh
# Seeds for the format reader's fuzz targets, made from the fixture installers
# and the decoded setup-0 blocks kept for the tests:
#   fuzz/make-seeds.sh OUTDIR [FIXTURES_DIR]
# OUTDIR gets setup_headers/, installer/, installer_framed/, chunk/ and
# compiled_code/.
# Installers are rebuilt compact (offset table, the small chunks, setup-0 with
# the wizard images cut out, offsets and CRCs rewritten) so the fuzzer mutates
# what matters.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 OUTDIR [FIXTURES_DIR]" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
exec python3 - "$1" "${2:-$repo/../shared/fixtures}" "$repo" <<'PY'
import bz2, glob, hashlib, lzma, os, re, struct, sys, zlib

out, fixtures, repo = sys.argv[1:4]
TABLE_MAGIC = b'rDlPtS\xcd\xe6\xd7\x7b\x0b\x2a'


def crc(data):
    return zlib.crc32(data) & 0xffffffff


def write(folder, name, data):
    os.makedirs(os.path.join(out, folder), exist_ok=True)
    with open(os.path.join(out, folder, name), 'wb') as f:
        f.write(data)


# fuzz_setup_headers picks the layout by its index in the reader's table.
layout_src = open(os.path.join(repo, 'innosetup/version/DataVersion.cpp')).read()
table_src = layout_src[layout_src.index('Layouts[]'):layout_src.index('};', layout_src.index('Layouts[]'))]
LAYOUTS = [tuple(int(x) for x in m.group(1).split(',')) + (0,) * (4 - len(m.group(1).split(',')))
           for m in re.finditer(r'DataVersion::make\(([\d, ]+)\)', table_src)]


def parse_id(data_id):
    m = re.match(rb'Inno Setup Setup Data \(([\d.]+)\)( \(u\))?', data_id)
    v = tuple(int(x) for x in m.group(1).split(b'.'))
    v = v + (0,) * (4 - len(v))
    return v, bool(m.group(2)) or v >= (6, 3, 0, 0)


def location_size(v):
    offsets = 40 if v >= (6, 5, 2, 0) else 36
    checksum = 32 if v >= (6, 4, 0, 1) else 20
    flags = 1 if v >= (6, 4, 3, 0) else 2
    sign = 1 if (6, 3, 0, 0) <= v < (6, 4, 3, 0) else 0
    return offsets + checksum + 16 + flags + sign


def image_lists(v):
    return 6 if v >= (6, 7, 0, 0) else 4 if v >= (6, 6, 0, 0) else 2


def cut_images(block1, v):
    """Block 1 with its wizard images replaced by empty ones, found by where a
    tail of that shape starts on an image and uses up the block exactly."""
    def blobs_to_end(pos, count_max=3):
        for n in range(count_max + 1):
            if pos == len(block1):
                return n
            if pos + 4 > len(block1):
                return None
            pos += 4 + struct.unpack_from('<I', block1, pos)[0]
        return None

    def lists(pos, n):
        for _ in range(n):
            if pos + 4 > len(block1):
                return None
            count = struct.unpack_from('<i', block1, pos)[0]
            pos += 4
            if count < 0:
                continue
            for _ in range(count):
                if pos + 4 > len(block1):
                    return None
                pos += 4 + struct.unpack_from('<I', block1, pos)[0]
        return pos

    starts = sorted(m.start() for m in re.finditer(rb'BM|\x89PNG', block1))
    for at in starts:
        if v < (6, 0, 0, 0) and at >= 4:  # two single blobs
            p = at - 4
            end = p + 4 + struct.unpack_from('<I', block1, p)[0]
            if end + 4 <= len(block1):
                end += 4 + struct.unpack_from('<I', block1, end)[0]
                dlls = blobs_to_end(end)
                if dlls is not None:
                    return block1[:p] + bytes(8) + bytes(4 * dlls)
        if v >= (5, 5, 7, 0) and at >= 8:
            p = at - 8
            end = lists(p, image_lists(v))
            dlls = blobs_to_end(end) if end is not None else None
            if dlls is not None:
                return block1[:p] + bytes(4 * image_lists(v)) + bytes(4 * dlls)
    return block1


def selector(v, unicode):
    return bytes([LAYOUTS.index(v), 0 if unicode else 1])


# --- decoded blocks of the tests' fixtures: fuzz_setup_headers -------------
MAX_BLOCK = 128 << 10
public_blocks = []
for path in sorted(glob.glob(os.path.join(repo, 'tests/innosetup/data/setup0/*.z'))):
    raw = open(path, 'rb').read()
    contents = zlib.decompress(raw[4:])
    v, unicode = parse_id(contents[:64])
    n1, = struct.unpack_from('<I', contents, 64)
    block1 = contents[68:68 + n1]
    n2, = struct.unpack_from('<I', contents, 68 + n1)
    block2 = contents[72 + n1:72 + n1 + n2]
    name = os.path.basename(path)[:-2]
    # The compiled [Code]: an AnsiString whose bytes start with "IFPS".
    code = block1.find(b'IFPS')
    if code >= 4:
        length, = struct.unpack_from('<i', block1, code - 4)
        if 0 < length <= len(block1) - code:
            write('compiled_code', name, block1[code:code + length])
    block1 = cut_images(block1, v)
    if len(block1) <= MAX_BLOCK:
        write('setup_headers', name + '.block1', selector(v, unicode) + block1)
        if '__' in name:  # installers made by others: layouts our fixtures lack, no file data
            public_blocks.append((name, v, unicode, block1, block2))
    write('setup_headers', name + '.block2', selector(v, unicode) + block2)


# --- compact installers: fuzz_installer, fuzz_installer_framed --------------
def read_block(data, pos, wide):
    size_format = '<q' if wide else '<I'
    header_size = struct.calcsize(size_format) + 1
    stored, = struct.unpack_from(size_format, data, pos + 4)
    compressed = data[pos + 4 + header_size - 1]
    start = pos + 4 + header_size
    stored_bytes = data[start:start + stored]
    payload = bytearray()
    at = 0
    while at < stored:
        payload += stored_bytes[at + 4:at + 4 + 4096]
        at += 4 + 4096
    if compressed:
        props = payload[0]
        dict_size, = struct.unpack_from('<I', payload, 1)
        decoder = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[{'id': lzma.FILTER_LZMA1, 'dict_size': dict_size,
            'lc': props % 9, 'lp': props // 9 % 5, 'pb': props // 45}])
        payload = decoder.decompress(bytes(payload[5:]))
    return bytes(payload), start + stored


def lzma1(data):
    props = bytes([(2 * 5 + 0) * 9 + 3]) + struct.pack('<I', 1 << 16)
    return props + lzma.compress(data, format=lzma.FORMAT_RAW,
        filters=[{'id': lzma.FILTER_LZMA1, 'dict_size': 1 << 16, 'lc': 3, 'lp': 0, 'pb': 2}])


def frame_block(data, wide, compress):
    payload = lzma1(data) if compress else data
    stored = b''.join(struct.pack('<I', crc(payload[i:i + 4096])) + payload[i:i + 4096]
                      for i in range(0, len(payload), 4096))
    head = (struct.pack('<q', len(stored)) if wide else struct.pack('<I', len(stored))) + bytes([compress])
    return struct.pack('<I', crc(head)) + head + stored


def offset_table(revision, total, offset0, offset1):
    if revision == 1:
        body = TABLE_MAGIC + struct.pack('<IIIIiII', 1, total, 0, 0, 0, offset0, offset1)
        return body + struct.pack('<I', crc(body))
    body = TABLE_MAGIC + struct.pack('<IqqIiqqI', 2, total, 0, 0, 0, offset0, offset1, 0)
    return body + struct.pack('<I', crc(body))


# Encrypted 6.4+ seeds are re-keyed with a tiny PBKDF2 count (the real 220000
# would cost the fuzzer a second per run; 6.4.1 used 200000) and their chunks re-encrypted for
# the offsets they get here (the nonce depends on a chunk's offset).
PASSWORD = 'Secret123'.encode('utf-16-le')
SEED_ITERATIONS = 2


def rotl(v, n):
    return ((v << n) & 0xffffffff) | (v >> (32 - n))


def chacha_rounds(state):
    x = list(state)
    for _ in range(10):
        for a, b, c, d in ((0, 4, 8, 12), (1, 5, 9, 13), (2, 6, 10, 14), (3, 7, 11, 15),
                           (0, 5, 10, 15), (1, 6, 11, 12), (2, 7, 8, 13), (3, 4, 9, 14)):
            x[a] = (x[a] + x[b]) & 0xffffffff; x[d] = rotl(x[d] ^ x[a], 16)
            x[c] = (x[c] + x[d]) & 0xffffffff; x[b] = rotl(x[b] ^ x[c], 12)
            x[a] = (x[a] + x[b]) & 0xffffffff; x[d] = rotl(x[d] ^ x[a], 8)
            x[c] = (x[c] + x[d]) & 0xffffffff; x[b] = rotl(x[b] ^ x[c], 7)
    return x


SIGMA = struct.unpack('<4I', b'expand 32-byte k')


def xchacha20(key, nonce, data):
    sub = chacha_rounds(SIGMA + struct.unpack('<8I', key) + struct.unpack('<4I', nonce[:16]))
    subkey = sub[0:4] + sub[12:16]
    out = bytearray(data)
    for block in range((len(data) + 63) // 64):
        state = SIGMA + tuple(subkey) + (block & 0xffffffff, block >> 32) + struct.unpack('<2I', nonce[16:24])
        x = chacha_rounds(state)
        stream = struct.pack('<16I', *((x[i] + state[i]) & 0xffffffff for i in range(16)))
        for i in range(block * 64, min(len(data), block * 64 + 64)):
            out[i] ^= stream[i - block * 64]
    return bytes(out)


def chunk_nonce(base, start_offset, first_slice):
    xor_offset, xor_slice = struct.unpack_from('<qi', base)
    return struct.pack('<qi', xor_offset ^ start_offset, xor_slice ^ first_slice) + base[12:]


def derive(salt, iterations):
    return hashlib.pbkdf2_hmac('sha256', PASSWORD, salt, iterations, 32)


def password_test(key, base):
    return struct.unpack('<i', xchacha20(key, chunk_nonce(base, 0, -1), bytes(4)))[0]


def find_kdf_fields(block1):
    """Where PasswordTest, KDF salt, iterations and base nonce sit in a 6.4.x
    header: found by the compiler's count and confirmed by the test value."""
    for count in (200000, 220000):
        for m in re.finditer(re.escape(struct.pack('<i', count)), block1):
            p = m.start() - 20
            if p < 0:
                continue
            test, = struct.unpack_from('<i', block1, p)
            salt, base = block1[p + 4:p + 20], block1[p + 24:p + 48]
            if password_test(derive(salt, count), base) == test:
                return p, count
    return None


def find_table(exe):
    for m in re.finditer(re.escape(TABLE_MAGIC), exe):
        o = m.start()
        rev, = struct.unpack_from('<I', exe, o + 12)
        if rev == 1 and crc(exe[o:o + 40]) == struct.unpack_from('<I', exe, o + 40)[0]:
            return 1, struct.unpack_from('<I', exe, o + 32)[0], struct.unpack_from('<I', exe, o + 36)[0]
        if rev == 2 and crc(exe[o:o + 60]) == struct.unpack_from('<I', exe, o + 60)[0]:
            return 2, struct.unpack_from('<q', exe, o + 40)[0], struct.unpack_from('<q', exe, o + 48)[0]
    raise SystemExit('no offset table')


MAX_CHUNK = 12 << 10
chunk_seeds = []


def framed_seed(name, v, flags, block1, block2, setup1):
    write('installer_framed', name, bytes([LAYOUTS.index(v), flags]) + struct.pack('<I', len(block1)) + block1
          + struct.pack('<I', len(block2)) + block2 + setup1)


def compact_installer(exe_path, compress):
    exe = open(exe_path, 'rb').read()
    revision, offset0, offset1 = find_table(exe)
    data_id = exe[offset0:offset0 + 64]
    v, unicode = parse_id(data_id)
    pos = offset0 + 64
    enc = b''
    if v >= (6, 5, 0, 0):
        enc = exe[pos:pos + 53]
        if enc[4] == 2:
            return None  # headers encrypted
        pos += 53
    wide = v >= (6, 7, 0, 0)
    block1, pos = read_block(exe, pos, wide)
    block2, pos = read_block(exe, pos, wide)
    block1 = cut_images(block1, v)

    # (old key, new key, base nonce) when 6.4+ chunks are to be re-encrypted
    rekey = None
    if v >= (6, 5, 0, 0):
        salt, iterations, base = enc[5:21], struct.unpack_from('<i', enc, 21)[0], enc[25:49]
        old_key, new_key = derive(salt, iterations), derive(salt, SEED_ITERATIONS)
        body = bytearray(enc[4:])
        struct.pack_into('<i', body, 17, SEED_ITERATIONS)
        struct.pack_into('<i', body, 45, password_test(new_key, base))
        enc = struct.pack('<I', crc(bytes(body))) + bytes(body)
        rekey = (old_key, new_key, base)
    elif (6, 4, 0, 1) <= v < (6, 5, 0, 0):
        found = find_kdf_fields(block1)
        if found is not None:
            p, count = found
            salt, base = block1[p + 4:p + 20], block1[p + 24:p + 48]
            old_key, new_key = derive(salt, count), derive(salt, SEED_ITERATIONS)
            block1 = bytearray(block1)
            struct.pack_into('<i', block1, p, password_test(new_key, base))
            struct.pack_into('<i', block1, p + 20, SEED_ITERATIONS)
            block1 = bytes(block1)
            rekey = (old_key, new_key, base)

    size = location_size(v)
    wide_start = v >= (6, 5, 2, 0)
    records = [bytearray(block2[i:i + size]) for i in range(0, len(block2), size)]
    start_of = lambda r: struct.unpack_from('<q' if wide_start else '<i', r, 8)[0]
    starts = sorted({start_of(r) for r in records})
    ends = starts[1:] + [offset0 - offset1]
    # Keep the small chunks; larger ones are pointed at the first kept one
    # (their checksums then fail, which is worth reaching too).
    packed_of = {start_of(r): struct.unpack_from('<q', r, 32 if wide_start else 28)[0] for r in records}
    encrypted_chunks = 'encrypted' in os.path.basename(exe_path)

    # fuzz_installer_framed writes its own 6.5+ encryption header: one round
    # over 16 's' bytes, base nonce = the layout index then zeros.
    framed_key = derive(b's' * 16, 1)
    framed_base = bytes([LAYOUTS.index(v)]) + bytes(23)

    def moved_chunk(s, e, new_start, framed=False):
        chunk = exe[offset1 + s:offset1 + e]
        if rekey and encrypted_chunks:
            old_key, new_key, base = rekey
            if framed and v >= (6, 5, 0, 0):
                new_key, base_new = framed_key, framed_base
            else:
                base_new = base
            n = packed_of[s]
            plain = xchacha20(old_key, chunk_nonce(base, s, 0), chunk[4:4 + n])
            chunk = chunk[:4] + xchacha20(new_key, chunk_nonce(base_new, new_start, 0), plain) + chunk[4 + n:]
        return chunk

    moved, setup1, framed1 = {}, b'', b''
    for s, e in zip(starts, ends):
        if e - s <= MAX_CHUNK:
            moved[s] = len(setup1)
            framed1 += moved_chunk(s, e, len(setup1), framed=True)
            setup1 += moved_chunk(s, e, len(setup1))
    if not moved:  # one solid chunk: keep it, however large
        s, e = min(zip(starts, ends), key=lambda se: se[1] - se[0])
        moved[s] = 0
        setup1 = moved_chunk(s, e, 0)
        framed1 = moved_chunk(s, e, 0, framed=True)
    fallback = min(moved.values())
    so = 8 if wide_start else 4
    for r in records:
        old = start_of(r)
        if old in moved and not encrypted_chunks:
            sub, original, packed = struct.unpack_from('<qqq', r, 8 + so)
            chunk = exe[offset1 + old + 4:offset1 + old + 4 + packed]
            if chunk and len(chunk) == packed:
                chunk_seeds.append((os.path.basename(exe_path), old, min(sub + original, 4 << 20), chunk))
        struct.pack_into('<q' if wide_start else '<i', r, 8, moved.get(old, fallback))
    block2 = b''.join(records)

    name = os.path.basename(exe_path)
    flags = (0 if unicode else 1) | (2 if re.match('encrypted|passwordonly', name) else 0) \
        | (4 if encrypted_chunks and v >= (6, 5, 0, 0) else 0)
    framed_seed(name, v, flags, block1, block2, framed1)
    if name.startswith(('basic', 'features')) and not encrypted_chunks:
        # The same data in slices: offsets count from the slice file's start;
        # the first file also claims the call transform (its check then fails).
        head = 16 if v >= (6, 5, 2, 0) else 12
        spanned = [bytearray(r) for r in records]
        for i, r in enumerate(spanned):
            struct.pack_into('<ii', r, 0, 0, 0)
            struct.pack_into('<q' if wide_start else '<i', r, 8, start_of(r) + head)
            if i == 0:
                flag_at = (40 if wide_start else 36) + (32 if v >= (6, 4, 0, 1) else 20) + 16
                r[flag_at] |= 1 << (2 if v >= (6, 4, 3, 0) else 4)
        framed_seed('spanned-' + name, v, flags | 8, block1, b''.join(spanned), framed1)

    table_size = 44 if revision == 1 else 64
    new_offset1 = 64
    new_offset0 = new_offset1 + len(setup1)
    setup0 = data_id + enc + frame_block(block1, wide, compress) + frame_block(block2, wide, compress)
    total = new_offset0 + len(setup0)
    table = offset_table(revision, total, new_offset0, new_offset1)
    return table + bytes(64 - table_size) + setup1 + setup0


for exe_path in sorted(glob.glob(os.path.join(fixtures, '*/*.exe'))):
    name = os.path.basename(exe_path)
    if not re.match(r'(basic|encrypted|passwordonly|features|multilang|duplicates)-', name):
        continue
    # Stored blocks for some, LZMA1 for others: both framings get mutated.
    built = compact_installer(exe_path, name.startswith(('basic', 'features')))
    if built is not None:
        write('installer', name, built)
for name, v, unicode, block1, block2 in public_blocks:
    framed_seed(name, v, 0 if unicode else 1, block1, block2, b'')
# One real file as it is, and one cut inside setup-0.
small = os.path.join(fixtures, '5.5.1/basic-5.5.1.exe')
if os.path.exists(small):
    exe = open(small, 'rb').read()
    write('installer', 'asis-basic-5.5.1.exe', exe)
    _, o0, _ = find_table(exe)
    write('installer', 'cut-basic-5.5.1.exe', exe[:o0 + 64 + 2000])


# --- chunks: fuzz_chunk (u32 needed output + the bytes after "zlb\x1A") -----
seen = set()
for source, start, needed, chunk in chunk_seeds:
    key = chunk[:64]
    if key in seen:
        continue
    seen.add(key)
    write('chunk', '%s-%d' % (source, start), struct.pack('<I', needed) + chunk[:MAX_CHUNK])
text = b''.join(b'line %d of a small text file, with repeats\r\n' % i for i in range(120))
made = {
    'stored': text,
    'zlib': zlib.compress(text, 9),
    'bzip2': bz2.compress(text, 9),
    'lzma1': lzma1(text),
    'lzma2': bytes([16]) + lzma.compress(text, format=lzma.FORMAT_RAW,
        filters=[{'id': lzma.FILTER_LZMA2, 'dict_size': 1 << 20}]),
}
for name, chunk in made.items():
    write('chunk', 'made-' + name, struct.pack('<I', len(text)) + chunk)

for folder in ('setup_headers', 'installer', 'installer_framed', 'chunk', 'compiled_code'):
    files = glob.glob(os.path.join(out, folder, '*'))
    print('%s: %d seeds, %d bytes' % (folder, len(files), sum(os.path.getsize(f) for f in files)))
PY

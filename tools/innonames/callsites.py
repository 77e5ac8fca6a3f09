"""Reads a Delphi-built 32-bit PE (Inno Setup's ISCmplr.dll) and lists, for every
call instruction, the string literals and small constants its register and
stack arguments were loaded with just before the call.

Inno Setup and Pascal Script register their functions, classes, types and
constants by passing string literals to a handful of methods, so these call
sites are the registration tables as the compiler sees them."""
import re
import struct
import subprocess
import tempfile


class Image:
    def __init__(self, path):
        self.data = open(path, 'rb').read()
        pe = struct.unpack_from('<I', self.data, 0x3C)[0]
        sections = struct.unpack_from('<H', self.data, pe + 6)[0]
        optional = struct.unpack_from('<H', self.data, pe + 20)[0]
        self.base = struct.unpack_from('<I', self.data, pe + 24 + 28)[0]
        self.sections = []
        at = pe + 24 + optional
        for _ in range(sections):
            name = self.data[at:at + 8].rstrip(b'\0').decode('latin-1')
            vsize, va, rsize, raw = struct.unpack_from('<IIII', self.data, at + 8)
            self.sections.append((name, self.base + va, max(vsize, rsize), raw, rsize))
            at += 40
        self._cache = {}

    def all_literals(self):
        """Every string literal of the image: (address, file offset, byte length with header and terminator, text)."""
        found = []
        for m in re.finditer(rb'\xff\xff\xff\xff', self.data):
            at = m.start() + 8
            for name, va, size, raw, rsize in self.sections:
                if raw <= at < raw + rsize:
                    text = self.literal(va + at - raw)
                    if text is not None:
                        elem = struct.unpack_from('<H', self.data, at - 10)[0]
                        found.append((va + at - raw, at, 12 + (len(text.encode('utf-16-le' if elem == 2 else 'cp1252')) + elem), text))
                    break
        return found

    def offset(self, address):
        for _, va, size, raw, rsize in self.sections:
            if va <= address < va + size and address - va < rsize:
                return raw + address - va
        return None

    def literal(self, address):
        """The Delphi string literal (AnsiString or UnicodeString) at `address`, or None."""
        if address in self._cache:
            return self._cache[address]
        result = None
        at = self.offset(address)
        if at is not None and at >= 12:
            codepage, elem, refs, length = struct.unpack_from('<HHiI', self.data, at - 12)
            if refs == -1 and elem in (1, 2) and 0 < length < 4096:
                raw = self.data[at:at + length * elem]
                end = self.data[at + length * elem:at + length * elem + elem]
                if len(raw) == length * elem and end == b'\0' * elem:
                    try:
                        result = raw.decode('cp1252' if elem == 1 else 'utf-16-le')
                    except UnicodeDecodeError:
                        result = None
        self._cache[address] = result
        return result


LINE = re.compile(r'^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$')
SLOT = re.compile(r'DWORD PTR \[e[bs]p[+-]0x[0-9a-f]+\]')
REGS = ('eax', 'ebx', 'ecx', 'edx', 'esi', 'edi')
SUBREGS = {'al': 'eax', 'ah': 'eax', 'ax': 'eax', 'bl': 'ebx', 'bh': 'ebx', 'bx': 'ebx',
           'cl': 'ecx', 'ch': 'ecx', 'cx': 'ecx', 'dl': 'edx', 'dh': 'edx', 'dx': 'edx',
           'si': 'esi', 'di': 'edi'}


class Call:
    __slots__ = ('address', 'target', 'regs', 'pushes', 'index', 'after')

    def __init__(self, address, target, regs, pushes, index):
        self.address = address
        self.target = target
        self.regs = regs
        self.pushes = pushes
        self.index = index
        self.after = []  # immediates loaded after the call, before the next one

    def arg(self, reg):
        value = self.regs.get(reg)
        return value[1] if value and value[0] == 'str' else None

    def imm(self, reg):
        value = self.regs.get(reg)
        return value[1] if value and value[0] == 'imm' else None


def call_sites(path):
    image = Image(path)
    # Delphi puts a routine's string literals between it and the next routine;
    # disassembled as code they swallow the next routine's first instructions.
    # Disassemble a copy with the literals (and their alignment) turned into NOPs.
    patched = bytearray(image.data)
    for _, at, length, _ in image.all_literals():
        start = at - 12
        end = at - 12 + length
        end = (end + 3) & ~3
        patched[start:end] = b'\x90' * (end - start)
    with tempfile.NamedTemporaryFile(suffix='.dll') as copy:
        copy.write(patched)
        copy.flush()
        listing = subprocess.run(['objdump', '-d', '-M', 'intel', '--no-show-raw-insn', copy.name],
                                 capture_output=True, text=True, check=True).stdout
    calls = []
    regs = {}
    pushes = []

    def value_of(operand):
        operand = operand.strip()
        if operand in REGS or SLOT.fullmatch(operand):
            return regs.get(operand)
        if re.fullmatch(r'0x[0-9a-f]+', operand):
            number = int(operand, 16)
            text = image.literal(number)
            return ('str', text) if text is not None else ('imm', number)
        return None

    for line in listing.splitlines():
        m = LINE.match(line)
        if not m:
            if line.endswith('>:'):  # a new symbol: forget what was loaded
                regs, pushes = {}, []
            continue
        address, mnemonic, operands = int(m.group(1), 16), m.group(2), m.group(3)
        operands = re.sub(r'\s*<[^>]*>', '', operands)
        parts = [p.strip() for p in operands.split(',')] if operands else []
        if mnemonic == 'call':
            target = int(parts[0], 16) if parts and re.fullmatch(r'0x[0-9a-f]+', parts[0]) else None
            calls.append(Call(address, target, dict(regs), list(pushes), len(calls)))
            # eax, ecx and edx do not survive a call; the other registers and
            # the frame's slots do.
            regs = {k: v for k, v in regs.items() if k not in ('ecx', 'edx')}
            regs['eax'] = ('ret', len(calls) - 1)
            pushes = []
            continue
        if mnemonic == 'push':
            pushes.append(value_of(parts[0]) if parts else None)
            continue
        if mnemonic == 'ret' or (mnemonic == 'mov' and parts == ['ebp', 'esp']):
            regs, pushes = {}, []
            continue
        if mnemonic == 'xor' and len(parts) == 2 and parts[0] == parts[1] and parts[0] in REGS:
            regs[parts[0]] = ('imm', 0)
            if calls:
                calls[-1].after.append(0)
            continue
        if mnemonic == 'mov' and len(parts) == 2:
            dest = parts[0]
            src = value_of(parts[1])
            if src and src[0] == 'imm' and calls:
                calls[-1].after.append(src[1])
            if dest in REGS or SLOT.fullmatch(dest):
                regs[dest] = src
                continue
        if parts:
            dest = SUBREGS.get(parts[0], parts[0])
            if dest in REGS or SLOT.fullmatch(dest):
                regs[dest] = None
    return image, calls

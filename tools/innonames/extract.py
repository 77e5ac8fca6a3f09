#!/usr/bin/env python3
"""Extracts what an Inno Setup compiler registers with its Pascal Script engine
from its ISCmplr.dll: support functions, the engine's own functions, classes
with their parents and members, types, constants and event functions.

    extract.py ISCmplr.dll [HELP-FOLDER] > release.json

HELP-FOLDER is the release's ISetup.chm unpacked (7z x); its event topic
gives the event functions' parameter names.

The registration calls are found by their string arguments (callsites.py).
A few well-known registrations, present in every release, identify the
engine's methods (RegisterMethod, RegisterProperty, AddClassN, FindClass,
AddTypeS, AddConstantN) and Inno's (AddExport, its constant helpers); every
call of those methods then gives one entry. Inno's support-function tables
are arrays of declaration strings rather than calls, so a declaration string
that no registration call takes is a support function."""
import html
import json
import os
import struct
import re
import sys

from callsites import call_sites

DECLARATION = re.compile(r'^(function|procedure)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(\(|:|;|$)', re.I)
PROPERTY_ACCESS = {0: 'read write', 1: 'read', 2: 'write'}  # TPSPropType = (iptRW, iptR, iptW)


def the_target(calls, what, predicate):
    targets = {c.target for c in calls if predicate(c)}
    if len(targets) != 1:
        sys.exit(f'cannot tell which method {what} is: {sorted(hex(t or 0) for t in targets)}')
    return targets.pop()


def rtti_enum(data, name):
    """The value names of enumeration `name` from the image's Delphi RTTI, or None."""
    raw = name.encode('ascii')
    for m in re.finditer(re.escape(b'\x03' + bytes([len(raw)]) + raw), data):
        at = m.end()
        ord_type, low, high = struct.unpack_from('<Bii', data, at)
        if ord_type > 5 or low != 0 or not 0 <= high < 4096:
            continue
        at += 1 + 4 + 4 + 4
        names = []
        for _ in range(high - low + 1):
            length = data[at]
            word = data[at + 1:at + 1 + length]
            if not re.fullmatch(rb'[A-Za-z_][A-Za-z0-9_]*', word):
                break
            names.append(word.decode('ascii'))
            at += 1 + length
        if len(names) == high - low + 1:
            return names
    return None


def signed(value, type_name):
    if type_name.lower() in ('cardinal', 'longword', 'word', 'byte', 'dword'):
        return value
    return value - (1 << 32) if value >= 1 << 31 else value


def help_parameter_names(folder):
    """Event name -> its parameter names, from the help file's event topic
    (ISetup.chm unpacked into `folder`): the registration has no names."""
    names = {}
    if not folder:
        return names
    text = open(os.path.join(folder, 'topic_scriptevents.htm'), encoding='utf-8', errors='replace').read()
    text = html.unescape(re.sub(r'<[^>]+>', '', text))
    for m in re.finditer(r'(?:function|procedure)\s+([A-Z]\w+)\(([^)]*)\)', text):
        params = []
        for group in m.group(2).split(';'):
            if ':' in group:
                words = group.split(':')[0].replace('var ', ' ').replace('const ', ' ')
                params += [w.strip() for w in words.split(',') if w.strip()]
        names.setdefault(m.group(1), params)
    return names


def event_declaration(name, text, parameter_names):
    """'Boolean @LongInt' -> 'function NextButtonClick(CurPageID: LongInt): Boolean;'"""
    words = text.split()
    result, parameters = words[0], words[1:]
    names = parameter_names.get(name, [])
    if len(names) != len(parameters):
        names = [f'Param{i + 1}' for i in range(len(parameters))]
    shown = []
    for p, n in zip(parameters, names):
        shown.append(('var ' if p[0] == '!' else '') + n + ': ' + p[1:])
    params = '(' + '; '.join(shown) + ')' if shown else ''
    if result == '0':
        return f'procedure {name}{params};'
    return f'function {name}{params}: {result};'


def extract(path, help_folder=None):
    parameter_names = help_parameter_names(help_folder)
    image, calls = call_sites(path)
    by_target = {}
    for c in calls:
        by_target.setdefault(c.target, []).append(c)

    register_method = the_target(calls, 'RegisterMethod',
                                 lambda c: c.arg('edx') == 'procedure Assign(Source: TPersistent)')
    register_property = the_target(calls, 'RegisterProperty',
                                   lambda c: c.arg('edx') == 'ComponentCount' and c.arg('ecx') == 'Integer')
    add_class = the_target(calls, 'AddClassN', lambda c: c.arg('ecx') == 'TPersistent'
                           and (c.regs.get('edx') or ('',))[0] == 'ret')
    find_class = None
    for c in by_target[add_class]:
        if c.arg('ecx') == 'TPersistent':
            find_class = calls[c.regs['edx'][1]].target
    add_type = the_target(calls, 'AddTypeS', lambda c: c.arg('edx') == 'TAlignment')
    add_constant = the_target(calls, 'AddConstantN', lambda c: c.arg('edx') == 'fmCreate')
    add_export = the_target(calls, 'AddExport', lambda c: c.arg('edx') == 'InitializeSetup')
    constant_helper = the_target(calls, "Inno's constant helper", lambda c: c.arg('eax') == 'MB_OK')

    def class_of(value):
        if not value or value[0] != 'ret':
            return None
        c = calls[value[1]]
        if c.target == add_class:
            return c.arg('ecx')
        if c.target == find_class:
            return c.arg('edx')
        return None

    out = {'classes': {}, 'members': {}, 'types': {}, 'constants': {}, 'events': [], 'functions': [],
           'unresolved': []}
    for c in by_target[add_class]:
        name = c.arg('ecx')
        parent = class_of(c.regs.get('edx'))
        if name:
            out['classes'][name] = parent or ''
    method_texts = set()
    for c in by_target[register_method]:
        owner, text = class_of(c.regs.get('eax')), c.arg('edx')
        if text:
            method_texts.add(text)
        if not owner or not text:
            out['unresolved'].append(f'method at {c.address:#x}')
            continue
        out['members'].setdefault(owner, []).append(text.strip())
    for c in by_target[register_property]:
        owner, name, types = class_of(c.regs.get('eax')), c.arg('edx'), c.arg('ecx')
        access = c.pushes[-1] if c.pushes else None
        if not owner or not name or not types or not access or access[0] != 'imm':
            out['unresolved'].append(f'property at {c.address:#x}')
            continue
        words = types.split()
        index = f"[{', '.join(words[1:])}]" if len(words) > 1 else ''
        out['members'].setdefault(owner, []).append(
            f'property {name}{index}: {words[0]} {PROPERTY_ACCESS.get(access[1], "?")}')
    type_texts = set()
    for c in by_target[add_type]:
        name, text = c.arg('edx'), c.arg('ecx')
        if not name or not text:
            out['unresolved'].append(f'type at {c.address:#x}')
            continue
        type_texts.add(text)
        out['types'][name] = text
    # Inno's own wrapper of AddTypeS (6.x): name in eax, declaration in edx.
    type_helpers = {c.target for c in calls if c.arg('eax') == 'TArrayOfString' and c.arg('edx')}
    for target in type_helpers - {add_type}:
        for c in by_target[target]:
            name, text = c.arg('eax'), c.arg('edx')
            if not name or not text:
                out['unresolved'].append(f'Inno type at {c.address:#x}')
                continue
            type_texts.add(text)
            out['types'][name] = text
    # Inno registers some enumerations from their Delphi type information.
    enum_helpers = {c.target for c in calls if c.arg('eax') == 'TSetupStep' and not c.arg('edx')}
    for target in enum_helpers:
        for c in by_target[target]:
            name = c.arg('eax')
            names = rtti_enum(image.data, name) if name else None
            if not names:
                out['unresolved'].append(f'enumeration at {c.address:#x}')
                continue
            out['types'][name] = '(' + ', '.join(names) + ')'
    for c in by_target[add_constant]:
        name, type_name = c.arg('edx'), c.arg('ecx')
        if not name or not type_name:
            out['unresolved'].append(f'constant at {c.address:#x}')
            continue
        value = c.after[0] if c.after else None
        out['constants'][name] = [type_name, None if value is None else signed(value, type_name)]
    helper_type = 'LongInt'
    for c in by_target[constant_helper]:
        name, value = c.arg('eax'), c.imm('edx')
        if not name or value is None:
            out['unresolved'].append(f'Inno constant at {c.address:#x}')
            continue
        out['constants'][name] = [helper_type, signed(value, helper_type)]
    for c in by_target[add_export]:
        name, text = c.arg('edx'), c.arg('ecx')
        if not name or not text:
            out['unresolved'].append(f'event at {c.address:#x}')
            continue
        out['events'].append(event_declaration(name, text, parameter_names))
    seen = set()
    for _, _, _, text in image.all_literals():
        m = DECLARATION.match(text)
        if not m or text in method_texts or text in type_texts or text in seen:
            continue
        if m.group(2) in ('a', '_T'):  # the engine's placeholders, never imported by name
            continue
        seen.add(text)
        out['functions'].append(text.strip())
    return out


if __name__ == '__main__':
    json.dump(extract(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None), sys.stdout, indent=1, sort_keys=True)
    print()

#!/usr/bin/env python3
"""Writes the member ids (DISPIDs) of each dispatch interface of an IDL file as C++ constants,
so that the code that answers the calls names them as the type library numbers them:
    cmake/dispids.py SHEETSERVER.idl OUT.h
"""
import re
import sys


def main():
    idl, out = sys.argv[1], sys.argv[2]
    text = open(idl, encoding='utf-8').read()
    lines = ['// Made from sheetserver/sheetserver.idl by cmake/dispids.py: the member ids of each',
             '// dispatch interface, as its type library gives them.',
             '#pragma once', '', '#include <oaidl.h>', '', 'namespace sheetserver::dispid {', '']
    for name, body in re.findall(r'dispinterface\s+(\w+)\s*\{(.*?)\};', text, re.S):
        members = {}
        for number, member in re.findall(r'\[id\((\d+)\)[^\]]*\][^;(]*?(\w+)\s*\(', body):
            if members.setdefault(member, number) != number:
                sys.exit(f'{name}.{member}: two ids')
        lines.append(f'namespace {name} {{')
        lines += [f'inline constexpr DISPID {m} = {n};' for m, n in members.items()]
        lines += [f'}} // namespace {name}', '']
    lines += ['} // namespace sheetserver::dispid', '']
    with open(out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()

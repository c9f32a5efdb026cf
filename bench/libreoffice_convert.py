#!/usr/bin/python3
"""LibreOffice doing what a fetch asks of the spreadsheet application, once per run: start,
open the workbook, the three replaces, save the sheet as CSV, quit.

    /usr/bin/python3 bench/libreoffice_convert.py WORKBOOK.xlsx PROFILE_DIR [RUNS]

A fetch creates the application and has it quit at the end, so every run starts a headless
LibreOffice of its own and drives it over UNO (Debian's python3-uno); it needs Debian's
python3, the one with the uno module. Prints the medians in milliseconds of the whole job and
of its steps: `job N start N open N replaces N save N quit N`.
"""
import os
import statistics
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe, office, deadline):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        'com.sun.star.bridge.UnoUrlResolver', local)
    while True:
        try:
            return resolver.resolve(f'uno:pipe,name={pipe};urp;StarOffice.ComponentContext')
        except Exception:
            if time.monotonic() > deadline or office.poll() is not None:
                raise
            time.sleep(0.02)


def run_once(workbook, csv, profile):
    """One job in a LibreOffice of its own; the time of each step in seconds."""
    pipe = f'velmora_bench_{os.getpid()}_{time.monotonic_ns()}'
    start = time.monotonic()
    office = subprocess.Popen(
        ['soffice', '--headless', '--invisible', '--norestore', '--nologo',
         f'-env:UserInstallation=file://{profile}', f'--accept=pipe,name={pipe};urp;'],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        context = connect(pipe, office, time.monotonic() + 60)
        desktop = context.ServiceManager.createInstanceWithContext(
            'com.sun.star.frame.Desktop', context)
        started = time.monotonic()
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(workbook), '_blank', 0,
                                           (prop('Hidden', True),))
        opened = time.monotonic()
        # The fetch's replaces: line feeds and carriage returns removed, commas to
        # semicolons. A line break inside a cell is found by a regular expression only.
        sheet = doc.Sheets.getByIndex(0)
        for what, replacement, regex in (('\\n', '', True), ('\\r', '', True), (',', ';', False)):
            descriptor = sheet.createReplaceDescriptor()
            descriptor.SearchString = what
            descriptor.ReplaceString = replacement
            descriptor.SearchRegularExpression = regex
            sheet.replaceAll(descriptor)
        replaced = time.monotonic()
        doc.storeToURL(uno.systemPathToFileUrl(csv),
                       (prop('FilterName', 'Text - txt - csv (StarCalc)'),
                        prop('FilterOptions', '44,34,76,1')))
        saved = time.monotonic()
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge may go with the process before it answers
        office.wait(timeout=60)
        done = time.monotonic()
    finally:
        if office.poll() is None:
            office.kill()
            office.wait()
    if not os.path.exists(csv):
        raise SystemExit('LibreOffice wrote no CSV')
    os.remove(csv)
    return {'job': done - start, 'start': started - start, 'open': opened - started,
            'replaces': replaced - opened, 'save': saved - replaced, 'quit': done - saved}


def main():
    workbook, profile = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    csv = os.path.splitext(workbook)[0] + '.lo.csv'
    run_once(workbook, csv, profile)  # not counted: makes the profile
    times = [run_once(workbook, csv, profile) for _ in range(runs)]
    print(' '.join(f'{step} {statistics.median(t[step] for t in times) * 1000:.0f}'
                   for step in times[0]))


if __name__ == '__main__':
    main()

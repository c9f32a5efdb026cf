#!/usr/bin/env python3
"""Gives a type library made by widl one fixed time: fixed_typelib_time.py TLB

widl writes the time of its run into the library twice, as a help text ("Created by WIDL
version V at <ctime>") and as a 32-bit custom-data value. Both are set to 2000-01-01 00:00:00
UTC, so that two builds of one commit give the same bytes.
"""
import re
import sys
import time

FIXED = 946684800

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
match = re.search(rb"Created by WIDL version [^ ]+ at (.{24})", data)
if not match:
    sys.exit(f"{path}: no WIDL time stamp found")
stamp = match.group(1).decode("ascii")
# The same moment as a 32-bit value: the one whose local ctime is the stamp.
for i in range(len(data) - 3):
    value = int.from_bytes(data[i:i + 4], "little")
    if value > 0 and time.asctime(time.localtime(value)) == stamp:
        data[i:i + 4] = FIXED.to_bytes(4, "little")
        break
else:
    sys.exit(f"{path}: the time value for {stamp} was not found")
data[match.start(1):match.end(1)] = time.asctime(time.gmtime(FIXED)).encode("ascii")
open(path, "wb").write(data)

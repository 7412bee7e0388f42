#!/usr/bin/env python3
"""Checks that cdlaunch.exe is a 32-bit x86 console program importing only from DLLs every
Windows has.  check_binary.py OBJDUMP EXE"""

import re
import subprocess
import sys

# SHELL32.dll is loaded at run time, and only for an installer that needs administrator rights.
ALLOWED_IMPORTS = {"kernel32.dll", "msvcrt.dll"}


def main(objdump, exe):
    headers = subprocess.run([objdump, "-f", "-p", exe], check=True, capture_output=True, text=True).stdout
    faults = []
    if "file format pei-i386" not in headers:
        faults.append("not a PE image for i386")
    if not re.search(r"^Magic\s+010b\s+\(PE32\)", headers, re.M):
        faults.append("not PE32")
    if not re.search(r"^Subsystem\s+00000003\s+\(Windows CUI\)", headers, re.M):
        faults.append("not a console program")
    imports = set(name.lower() for name in re.findall(r"DLL Name: (\S+)", headers))
    if not imports:
        faults.append("no imports found")
    if imports - ALLOWED_IMPORTS:
        faults.append("imports from %s" % ", ".join(sorted(imports - ALLOWED_IMPORTS)))
    for fault in faults:
        print("%s: %s" % (exe, fault))
    if not faults:
        print("%s: PE32 i386 console program importing %s" % (exe, ", ".join(sorted(imports))))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

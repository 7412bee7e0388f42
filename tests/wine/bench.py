#!/usr/bin/env python3
"""Runs the real cdlaunch.exe under Wine on drive layouts made for each case.

  bench.py list                       the names of the cases
  bench.py prefix BUILD               makes the Wine prefix the cases clone, unless it is there
  bench.py case NAME BUILD            runs one case in a prefix of its own; exit 1 on a mismatch

BUILD is the win32 build folder, holding cdlaunch.exe and installer_stand_in.exe.
"""

import os
import shutil
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

STAND_IN_SLEEP_MS = 1000
STAND_IN_EXIT = 3  # any status: the launcher must not look at it
STAND_IN_LINE = b"installer stand-in ran\r\n"
PAUSE_SECONDS = 2.0
TIMER_SLACK = 0.05


# What a drive's root holds: a name and what stands there.
STAND_IN = "stand-in"  # the installer stand-in, a real program
TEXT = "text"  # a text file
FOLDER = "folder"  # a directory


@dataclass
class Drive:
    cdrom: bool = True
    disc: bool = True
    root: dict = field(default_factory=dict)


def cdrom(**root):
    return Drive(root={name.replace("_", "."): what for name, what in root.items()})


def installer_disc():
    return Drive(root={"setup.exe": STAND_IN})


def depth(length):
    """A start directory on C: of exactly `length` characters, in folders of 50."""
    path = list("C:\\" + "d" * (length - 3))
    for cut in range(53, length - 1, 51):
        path[cut] = "\\"
    return "".join(path)


@dataclass
class Case:
    drives: dict
    output: list  # the lines on standard output, without their CR LF
    runs: list = field(default_factory=list)  # what each stand-in that ran recorded, in order
    start: str = "C:\\INSTALL"
    launcher_folder: str = "C:\\INSTALL"
    beside_launcher: dict = field(default_factory=dict)  # entries next to cdlaunch.exe
    status: int = 0


def ran(drive_root, command_line, drive_directories):
    return {
        "module": drive_root + "setup.exe",
        "command_line": command_line,
        "directory": drive_root,
        "inherited": "from the bench",
        "title": "Process",
        "flags": "1",
        "show_window": "1",
        "error_mode": "0",
        "drive_directory": drive_directories,
    }


DONE = ["installer stand-in ran", "operation terminee"]
NONE_STARTED = "Impossible de lancer l'installation"

CASES = {
    "typical_run": Case(
        drives={"d": installer_disc(), "e": installer_disc()},
        output=["Cd-Rom detecte D:\\"] + DONE,
        runs=[ran("D:\\", "setup -aD:\\ -fC:\\INSTALL\\setup.ins", ["=D:=D:\\"])],
    ),
    "no_cdrom_drive": Case(
        drives={"d": Drive(cdrom=False, root={"setup.exe": STAND_IN})},
        beside_launcher={"setup.exe": STAND_IN},
        output=[NONE_STARTED],
        status=1,
    ),
    "drive_without_disc": Case(
        drives={"d": Drive(disc=False), "e": installer_disc()},
        output=["Cd-Rom detecte D:\\", "le lecteur D:\\ est inaccessible", "Cd-Rom detecte E:\\"] + DONE,
        runs=[ran("E:\\", "setup -aE:\\ -fC:\\INSTALL\\setup.ins", ["=E:=E:\\"])],
    ),
    "entered_drive_stays_current": Case(
        drives={"d": cdrom(readme_txt=TEXT), "e": installer_disc()},
        output=["Cd-Rom detecte D:\\", "le fichier setup est introuvable", "Cd-Rom detecte E:\\"] + DONE,
        runs=[ran("E:\\", "setup -aE:\\ -fD:\\\\setup.ins", ["=D:=D:\\", "=E:=E:\\"])],
    ),
    "root_start_directory": Case(
        drives={"d": installer_disc()},
        start="C:\\",
        output=["Cd-Rom detecte D:\\"] + DONE,
        runs=[ran("D:\\", "setup -aD:\\ -fC:\\\\setup.ins", ["=D:=D:\\"])],
    ),
    "folder_named_setup_exe": Case(
        drives={"d": cdrom(setup_exe=FOLDER), "e": installer_disc()},
        output=["Cd-Rom detecte D:\\", "Cd-Rom detecte E:\\"] + DONE,
        runs=[ran("E:\\", "setup -aE:\\ -fD:\\\\setup.ins", ["=D:=D:\\", "=E:=E:\\"])],
    ),
    "setup_exe_that_cannot_start": Case(
        drives={"d": cdrom(setup_exe=TEXT)},
        output=["Cd-Rom detecte D:\\", NONE_STARTED],
        status=1,
    ),
    "name_in_capitals": Case(
        drives={"d": Drive(root={"SETUP.EXE": STAND_IN})},
        output=["Cd-Rom detecte D:\\"] + DONE,
        runs=[dict(ran("D:\\", "setup -aD:\\ -fC:\\INSTALL\\setup.ins", ["=D:=D:\\"]),
                   module="D:\\SETUP.EXE")],
    ),
    "setup_beside_launcher_does_not_run": Case(
        drives={"d": installer_disc()},
        beside_launcher={"setup.exe": STAND_IN},
        output=["Cd-Rom detecte D:\\"] + DONE,
        runs=[ran("D:\\", "setup -aD:\\ -fC:\\INSTALL\\setup.ins", ["=D:=D:\\"])],
    ),
    "deep_start_directory_240": Case(
        drives={"d": installer_disc()},
        start=depth(240),
        output=["Cd-Rom detecte D:\\"] + DONE,
        runs=[ran("D:\\", "setup -aD:\\ -f" + depth(240) + "\\setup.ins", ["=D:=D:\\"])],
    ),
    "start_directory_too_long_256": Case(
        drives={"d": installer_disc(), "e": installer_disc()},
        start=depth(256),
        output=["Cd-Rom detecte D:\\", "Impossible de determiner le chemin actuel",
                "Cd-Rom detecte E:\\", "Impossible de determiner le chemin actuel", NONE_STARTED],
        status=1,
    ),
}


def wine_environment(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=str(prefix), WINEARCH="win32", WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


STAND_IN_RECORD = "C:\\stand-in-record.txt"


def stand_in_environment(prefix, sleep_ms=STAND_IN_SLEEP_MS):
    """Wine's environment for `prefix`, with what the installer stand-in is to do."""
    env = wine_environment(prefix)
    env.update(STAND_IN_RECORD=STAND_IN_RECORD, STAND_IN_INHERITED="from the bench",
               STAND_IN_SLEEP_MS=str(sleep_ms), STAND_IN_EXIT=str(STAND_IN_EXIT))
    return env


def recorded_runs(prefix):
    return read_runs(prefix / "drive_c" / STAND_IN_RECORD[3:])


def make_prefix(build):
    base = build / "wine" / "base"
    if (base / "system.reg").exists() and (base / "ready").exists():
        return 0
    shutil.rmtree(base, ignore_errors=True)
    base.parent.mkdir(parents=True, exist_ok=True)
    env = wine_environment(base)
    subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True)
    (base / "ready").touch()
    return 0


def clone_prefix(build, prefix):
    """A prefix of the case's own: hard links to the base, but registry files of its own,
    since those are the only files Wine rewrites."""
    base = build / "wine" / "base"
    subprocess.run(["cp", "-al", str(base), str(prefix)], check=True)
    for hive in base.glob("*.reg"):
        (prefix / hive.name).unlink()
        shutil.copyfile(hive, prefix / hive.name)
    for letter in (prefix / "dosdevices").iterdir():
        if letter.name not in ("c:", "z:"):
            letter.unlink()


def unix_path(prefix, windows_path):
    assert windows_path[:3].upper() == "C:\\", windows_path
    return prefix / "drive_c" / Path(*[part for part in windows_path[3:].split("\\") if part])


def fill_folder(folder, entries, build):
    folder.mkdir(parents=True, exist_ok=True)
    for name, what in entries.items():
        if what == STAND_IN:
            shutil.copyfile(build / "installer_stand_in.exe", folder / name)
        elif what == TEXT:
            (folder / name).write_text("not a program\n")
        elif what == FOLDER:
            (folder / name).mkdir()


def set_up(case, build, work):
    prefix = work / "prefix"
    clone_prefix(build, prefix)
    drives_key = ["", "[Software\\\\Wine\\\\Drives]"]
    for letter, drive in case.drives.items():
        disc = work / ("disc_" + letter)
        if drive.disc:
            fill_folder(disc, drive.root, build)
        (prefix / "dosdevices" / (letter + ":")).symlink_to(disc)
        if drive.cdrom:
            drives_key.append('"%s:"="cdrom"' % letter)
    # Wine reads the drive types when the prefix's server starts, which is the launcher's run.
    with open(prefix / "system.reg", "a") as hive:
        hive.write("\n".join(drives_key) + "\n")

    launcher_folder = unix_path(prefix, case.launcher_folder)
    fill_folder(launcher_folder, case.beside_launcher, build)
    shutil.copyfile(build / "cdlaunch.exe", launcher_folder / "cdlaunch.exe")
    start = unix_path(prefix, case.start)
    start.mkdir(parents=True, exist_ok=True)
    return prefix, start


def read_runs(record):
    if not record.exists():
        return []
    runs, current = [], {"drive_directory": []}
    for line in record.read_text().splitlines():
        if line == "end":
            runs.append(current)
            current = {"drive_directory": []}
            continue
        key, _, value = line.partition("=")
        if key == "drive_directory":
            current[key].append(value)
        else:
            current[key] = value
    return runs


def run_launcher(prefix, start, case):
    """Runs cdlaunch.exe and gives its output, its status, when the stand-in's line arrived
    and when the launcher ended, as seconds from its start."""
    env = stand_in_environment(prefix)
    began = time.monotonic()
    launcher = subprocess.Popen(["wine", case.launcher_folder + "\\cdlaunch.exe"], cwd=start, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    chunks = []

    def read():
        for chunk in iter(lambda: launcher.stdout.read1(4096), b""):
            chunks.append((time.monotonic() - began, chunk))

    reader = threading.Thread(target=read)
    reader.start()
    status = launcher.wait(timeout=120)
    ended = time.monotonic() - began
    reader.join(timeout=30)
    output = b"".join(chunk for _, chunk in chunks)
    stand_in_arrived = None
    seen = b""
    for at, chunk in chunks:
        seen += chunk
        if stand_in_arrived is None and STAND_IN_LINE in seen:
            stand_in_arrived = at
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    return output, status, stand_in_arrived, ended


def run_case(name, build):
    case = CASES[name]
    work = build / "wine" / "cases" / name
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    prefix, start = set_up(case, build, work)
    output, status, stand_in_arrived, ended = run_launcher(prefix, start, case)

    faults = []
    expected = b"".join(line.encode("ascii") + b"\r\n" for line in case.output)
    if output != expected:
        faults.append("output\n  expected %r\n  got      %r" % (expected, output))
    if status != case.status:
        faults.append("exit status %d, expected %d" % (status, case.status))
    runs = recorded_runs(prefix)
    if runs != case.runs:
        faults.append("installer runs\n  expected %r\n  got      %r" % (case.runs, runs))
    if case.runs:
        # The stand-in's line comes before "operation terminee" only if the launcher waited;
        # the pause is the time from the stand-in's end to the launcher's.
        if stand_in_arrived is None or ended - stand_in_arrived < PAUSE_SECONDS - TIMER_SLACK:
            faults.append("no two-second pause after the installer: it ended at %s s, the launcher at %.2f s"
                          % (stand_in_arrived, ended))
    elif ended < PAUSE_SECONDS - TIMER_SLACK:
        faults.append("no two-second pause: the launcher ended after %.2f s" % ended)

    if faults:
        print("case %s failed:\n%s" % (name, "\n".join(faults)))
        return 1
    print("case %s passed in %.1f s" % (name, ended))
    return 0


SUPPORTED_OS = ["e2011457-1546-43c5-a5fe-008deee3d3f0",  # Vista
                "35138b9a-5d96-4fbd-8e2d-a2440225f93a",  # 7
                "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",  # 8
                "1f676c76-80e1-4239-95bb-83d0f6d0da78",  # 8.1
                "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"]  # 10 and 11


def run_probe(build, name, drives, *arguments):
    """Runs win32_probe.exe from D:\ in a prefix of its own; gives its output and what the
    stand-in recorded."""
    work = build / "wine" / "cases" / name
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    case = Case(drives=drives, output=[])
    prefix, _ = set_up(case, build, work)
    shutil.copyfile(build / "win32_probe.exe", prefix / "drive_c" / "win32_probe.exe")
    env = stand_in_environment(prefix)
    probe = subprocess.run(["wine", "C:\\win32_probe.exe"] + list(arguments), cwd=work / "disc_d", env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    runs = recorded_runs(prefix)
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    return probe.stdout.decode("ascii", "replace"), runs


def manifest_embedded(build):
    manifest, _ = run_probe(build, "manifest_embedded", {"d": installer_disc()},
                            "manifest", "C:\\INSTALL\\cdlaunch.exe")
    faults = []
    if 'requestedExecutionLevel level="asInvoker"' not in manifest:
        faults.append("no asInvoker execution level")
    faults += ["no supportedOS " + guid for guid in SUPPORTED_OS if "{%s}" % guid not in manifest]
    return faults + ([manifest] if faults else [])


def elevated_start_waits(build):
    output, runs = run_probe(build, "elevated_start_waits", {"d": installer_disc()},
                             "elevated", "D:\\setup.exe", "-aD:\\ -fC:\\INSTALL\\setup.ins")
    expected = {"module": "D:\\setup.exe", "command_line": '"D:\\setup.exe" -aD:\\ -fC:\\INSTALL\\setup.ins',
                "directory": "D:\\"}
    faults = []
    # The stand-in records only after its pause, so a record in place proves the wait.
    if output.strip() != "started and ended" or len(runs) != 1:
        faults.append("probe said %r, stand-in ran %d times" % (output, len(runs)))
    elif any(runs[0].get(key) != value for key, value in expected.items()):
        faults.append("the shell started\n  %r\nexpected\n  %r" % (runs[0], expected))
    return faults


# Pieces of the Windows platform that no drive layout reaches: Wine starts a program that
# asks for administrator rights without complaint, so the shell's start is run directly.
PROBES = {"manifest_embedded": manifest_embedded, "elevated_start_waits": elevated_start_waits}


def run_probe_case(name, build):
    faults = PROBES[name](build)
    if faults:
        print("case %s failed:\n%s" % (name, "\n".join(faults)))
        return 1
    print("case %s passed" % name)
    return 0


def main(argv):
    if argv[1:2] == ["list"]:
        print(";".join(list(CASES) + list(PROBES)))
        return 0
    if argv[1:2] == ["case"] and len(argv) == 4 and argv[2] in PROBES:
        return run_probe_case(argv[2], Path(argv[3]).resolve())
    if argv[1:2] == ["prefix"] and len(argv) == 3:
        return make_prefix(Path(argv[2]).resolve())
    if argv[1:2] == ["case"] and len(argv) == 4 and argv[2] in CASES:
        return run_case(argv[2], Path(argv[3]).resolve())
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#pragma once

#include <stdio.h>

// Looks through drives A: to Z: for the first CD-ROM drive whose root holds setup.exe, runs
// that installer, reports on `out` and pauses two seconds.
// 0 when an installer was started and has ended, 1 when none was.
int launch_installation(FILE* out);

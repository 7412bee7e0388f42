#pragma once

// Starts `program` with `command_line` (writable, its first word naming the program) and
// blocks until it has ended: 0 once it has ended, whatever its exit status; -1 when it can't be
// started.
int run_and_wait(const char* program, char* command_line);

// The few things the launcher needs of the system. win32_platform.cpp is the real
// implementation; the tests link a simulated one in its place.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A zero-filled area of `size` bytes, or null when none can be had.
char* obtain_area(size_t size);
void release_area(char* area);

// 1 when `root` (such as "D:\") is a CD-ROM drive, 0 for anything else.
int is_cdrom_drive(const char* root);

// 0 with the process's current directory in `area`, -1 when it can't be read or does not fit.
int read_current_directory(char* area, size_t capacity);

// 0 once `path` is the current directory and its drive's "=X:" environment entry names it,
// -1 when it can't be entered (as for a drive without a disc).
int enter_directory(const char* path);

// An open search when an entry called `name` is in the current directory, -1 when not.
intptr_t find_entry(const char* name);
void close_search(intptr_t search);

// Keeps the system from stopping the program with a dialog asking for a disk;
// gives back the mode in force before, for restore_error_mode.
unsigned quiet_critical_errors();
void restore_error_mode(unsigned mode);

// Hands everything written to the output streams to the system.
void flush_all_output();
void pause_milliseconds(unsigned milliseconds);

struct started_process {
    void* process; // the system's handles, null where there is none
    void* thread;
};

// start_process's result for a program that asks for administrator rights, which
// Windows since Vista refuses to start this way.
const int start_needs_elevation = -2;

// 0 with `started` filled when `program` is running with `command_line`, sharing the
// launcher's console, environment and current directory; start_needs_elevation; or -1.
int start_process(const char* program, char* command_line, started_process* started);

// 0 with `started` filled once the shell has started `program` as administrator, with
// `parameters` in `directory`; -1 when it has not, as when the user refuses consent.
int start_elevated(const char* program, const char* parameters, const char* directory,
                   started_process* started);

// Blocks until the process has ended, then releases its handles.
void wait_and_release(started_process started);

/*
 * Answers the launcher's system calls from the in-memory record `world`, so a scan runs without
 * real drives, processes or waiting. Apart from the two error-mode functions, each call appends a
 * line to `world.calls`, then answers from the drive concerned. A test calls reset_world first,
 * since there is no output stream before it, then sets up drives and runs the launcher. Entering a
 * drive changes the current directory that later searches, reads and starts see.
 */
#include "fake_platform.h"

#include <algorithm>

#include <ctype.h>
#include <strings.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"

fake_world world;

namespace {

// What the Win32 seam sets: fail critical errors, no open-file box.
const unsigned quiet_mode = 0x8001;

// Looks at the first two characters only, so "D:\", "d:\" and "D:\setup.exe" all give drives[3].
// Null when the path does not begin with a letter and a colon.
fake_drive* drive_of(const std::string& path)
{
    if (path.size() < 2 || path[1] != ':' || !isalpha(static_cast<unsigned char>(path[0])))
        return nullptr;
    return &world.drives[toupper(static_cast<unsigned char>(path[0])) - 'A'];
}

// The entry called `name` at the drive's root, names compared as Windows compares them.
std::map<std::string, bool>::const_iterator entry_at_root(const fake_drive& drive,
                                                          const std::string& name)
{
    // The map's own lookup tells capitals from small letters; this walk does not, so "SETUP.EXE"
    // on the disc answers to "setup.exe".
    return std::find_if(drive.root_entries.begin(), drive.root_entries.end(),
                        [&name](const std::pair<const std::string, bool>& entry) {
                            return strcasecmp(entry.first.c_str(), name.c_str()) == 0;
                        });
}

} // namespace

// `letter` must be a capital from A to Z, as it is turned straight into an index.
fake_drive& drive(char letter)
{
    return world.drives[letter - 'A'];
}

void reset_world()
{
    // The stream is closed before its buffer is freed because closing still writes to the buffer
    // and may move it. On the first call both are null and nothing happens.
    if (world.output)
        fclose(world.output);
    free(world.output_text);
    world = fake_world();
    // The stream keeps the addresses of these two fields, so it is opened only after `world` has
    // been replaced.
    world.output = open_memstream(&world.output_text, &world.output_size);
}

std::string output_written()
{
    // The text pointer and size are brought up to date only by a flush or a close.
    fflush(world.output);
    return std::string(world.output_text, world.output_size);
}

char* obtain_area(size_t size)
{
    world.calls.push_back("obtain " + std::to_string(size));
    if (!world.areas_available)
        return nullptr;
    ++world.areas_held;
    return static_cast<char*>(calloc(size, 1));
}

void release_area(char* area)
{
    world.calls.push_back(area ? "release" : "release nothing");
    if (area)
        --world.areas_held;
    free(area);
}

int is_cdrom_drive(const char* root)
{
    world.calls.push_back(std::string("type ") + root);
    world.letters_asked += root[0];
    fake_drive* asked = drive_of(root);
    return asked && asked->kind == drive_kind::cdrom;
}

int read_current_directory(char* area, size_t capacity)
{
    world.calls.push_back("read directory");
    const std::string& current = world.current_directory;
    // The terminator counts: 255 characters just fit an area of 256, while 256 characters give -1.
    if (current.size() + 1 > capacity)
        return -1;
    memcpy(area, current.c_str(), current.size() + 1);
    return 0;
}

int enter_directory(const char* path)
{
    world.calls.push_back(std::string("enter ") + path +
                          (world.error_mode == quiet_mode ? " quietly" : ""));
    fake_drive* entered = drive_of(path);
    // A refused entry leaves the current directory as it was, so the next drive's command line
    // still names the earlier one.
    if (!entered || entered->kind == drive_kind::none || !entered->enterable)
        return -1;
    world.current_directory = path;
    return 0;
}

intptr_t find_entry(const char* name)
{
    world.calls.push_back(std::string("find ") + name +
                          (world.error_mode == quiet_mode ? " quietly" : ""));
    // Only the root of the current drive is searched, and a directory counts as found just as a
    // file does.
    const fake_drive* searched = drive_of(world.current_directory);
    if (!searched || entry_at_root(*searched, name) == searched->root_entries.end())
        return -1;
    ++world.open_searches;
    return 100 + world.open_searches;
}

void close_search(intptr_t search)
{
    world.calls.push_back("close search");
    if (search == -1)
        return;
    --world.open_searches;
}

unsigned quiet_critical_errors()
{
    unsigned previous = world.error_mode;
    world.error_mode = quiet_mode;
    return previous;
}

void restore_error_mode(unsigned mode)
{
    world.error_mode = mode;
}

void flush_all_output()
{
    world.calls.push_back("flush");
    fflush(world.output);
}

void pause_milliseconds(unsigned milliseconds)
{
    // Logged without sleeping, so the tests do not spend the two seconds.
    world.calls.push_back("pause " + std::to_string(milliseconds));
}

namespace {

// The drive at the root of `program`, when the file is there to be started.
fake_drive* holder_of(const char* program)
{
    fake_drive* holder = drive_of(program);
    // The first three characters are the root, as in "D:\"; a file name must follow.
    if (!holder || strlen(program) <= 3)
        return nullptr;
    auto entry = entry_at_root(*holder, program + 3);
    bool is_file = entry != holder->root_entries.end() && !entry->second;
    return is_file ? holder : nullptr;
}

// Only the addresses of these two matter: they serve as distinct handles that are not null.
int process_handle;
int thread_handle;
const started_process running = {&process_handle, &thread_handle};

// Logs a start with what the process inherits, and gives the drive it starts from, when the
// file is there to be started.
fake_drive* record_start(bool elevated, const char* program, const char* command_line,
                         const std::string& directory)
{
    world.calls.push_back(std::string(elevated ? "start as administrator " : "start ") + program);
    // Recorded before the outcome is known, so failed attempts are listed too. The output is
    // copied without a flush, so it shows only what the launcher had flushed itself.
    world.starts.push_back({elevated, program, command_line, directory, world.error_mode,
                            std::string(world.output_text, world.output_size)});
    return holder_of(program);
}

} // namespace

// The command line is writable because CreateProcessA may write to it.
int start_process(const char* program,
                  char* command_line, // NOLINT(readability-non-const-parameter)
                  started_process* started)
{
    fake_drive* holder = record_start(false, program, command_line, world.current_directory);
    if (!holder || holder->start == start_outcome::fails)
        return -1;
    if (holder->start == start_outcome::needs_elevation)
        return start_needs_elevation;
    *started = running;
    return 0;
}

int start_elevated(const char* program, const char* parameters, const char* directory,
                   started_process* started)
{
    fake_drive* holder = record_start(true, program, parameters, directory);
    if (!holder || !holder->consents)
        return -1;
    *started = {running.process, nullptr};
    return 0;
}

void wait_and_release(started_process started)
{
    // A null thread is accepted because an elevated start gives none.
    bool known = started.process == running.process &&
                 (started.thread == running.thread || started.thread == nullptr);
    world.calls.push_back(known ? "wait and release" : "wait on a stranger");
}

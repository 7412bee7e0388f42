#include "process_runner.h"

#include "platform.h"

namespace {

// The arguments of a command line: what follows its first word and the blanks after it.
const char* arguments_of(const char* command_line)
{
    const char* rest = command_line;
    while (*rest != '\0' && *rest != ' ')
        ++rest;
    while (*rest == ' ')
        ++rest;
    return rest;
}

} // namespace

int run_and_wait(const char* program, char* command_line)
{
    started_process started = {};
    int status = start_process(program, command_line, &started);
    if (status == start_needs_elevation) {
        char directory[260]; // MAX_PATH
        status = read_current_directory(directory, sizeof directory) == 0
                     ? start_elevated(program, arguments_of(command_line), directory, &started)
                     : -1;
    }
    if (status != 0)
        return -1;
    wait_and_release(started);
    return 0;
}

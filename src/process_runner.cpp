#include "process_runner.h"

#include "platform.h"

int run_and_wait(const char* program, char* command_line)
{
    started_process started = {};
    if (start_process(program, command_line, &started) != 0)
        return -1;
    wait_and_release(started);
    return 0;
}

/*
 * Runs the drive scan with its reports on standard output and makes its result the exit status.
 */
#include <stdio.h>

#include "launch_sequence.h"

int main()
{
    return launch_installation(stdout);
}

// The smallest console program the toolchain makes, as a yardstick for cdlaunch.exe's size.
#include <stdio.h>

int main()
{
    puts("cdlaunch");
    return 0;
}

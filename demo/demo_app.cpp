// The program the demo installer puts under Program Files.
#include <stdio.h>

int main()
{
    puts("Bonjour: the demo program installed from the CD-ROM runs.");
    return 0;
}

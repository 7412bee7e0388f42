// Stands in for an installer under Wine: appends to the file named by STAND_IN_RECORD what it
// was given, prints one line, and ends with the status in STAND_IN_EXIT after STAND_IN_SLEEP_MS.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char* variable(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

// The number in the variable `name`, 0 when it holds none.
int number(const char* name)
{
    return static_cast<int>(strtol(variable(name), nullptr, 10));
}

} // namespace

int main()
{
    Sleep(static_cast<DWORD>(number("STAND_IN_SLEEP_MS")));

    FILE* record = fopen(variable("STAND_IN_RECORD"), "a");
    if (!record)
        return 99;

    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, sizeof module);
    char directory[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof directory, directory);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);

    fprintf(record, "module=%s\n", module);
    fprintf(record, "command_line=%s\n", GetCommandLineA());
    fprintf(record, "directory=%s\n", directory);
    fprintf(record, "inherited=%s\n", variable("STAND_IN_INHERITED"));
    fprintf(record, "title=%s\n", startup.lpTitle ? startup.lpTitle : "(none)");
    fprintf(record, "flags=%lu\n", static_cast<unsigned long>(startup.dwFlags));
    fprintf(record, "show_window=%u\n", static_cast<unsigned>(startup.wShowWindow));
    fprintf(record, "error_mode=%u\n", GetErrorMode());
    // The per-drive current directories: "=X:" entries, which getenv cannot name.
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry; entry += strlen(entry) + 1) {
        if (entry[0] == '=' && entry[1] != '\0' && entry[2] == ':')
            fprintf(record, "drive_directory=%s\n", entry);
    }
    FreeEnvironmentStringsA(block);
    fprintf(record, "end\n");
    fclose(record);

    printf("installer stand-in ran\n");
    return number("STAND_IN_EXIT");
}

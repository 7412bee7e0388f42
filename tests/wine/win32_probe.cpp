// Runs pieces of the real Windows platform under Wine for the bench:
//   win32_probe manifest EXE              prints the manifest embedded in EXE
//   win32_probe elevated PROGRAM PARAMS   starts PROGRAM through start_elevated and waits for it
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "platform.h"

namespace {

int print_manifest(const char* exe)
{
    HMODULE image = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = image ? FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(image, found) : nullptr;
    if (!loaded) {
        puts("no manifest");
        return 1;
    }
    fwrite(LockResource(loaded), 1, SizeofResource(image, found), stdout);
    return 0;
}

int start_and_wait_elevated(const char* program, const char* parameters)
{
    char directory[MAX_PATH];
    GetCurrentDirectoryA(sizeof directory, directory);
    started_process started = {};
    if (start_elevated(program, parameters, directory, &started) != 0) {
        puts("not started");
        return 1;
    }
    wait_and_release(started);
    puts("started and ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "manifest") == 0)
        return print_manifest(argv[2]);
    if (argc == 4 && strcmp(argv[1], "elevated") == 0)
        return start_and_wait_elevated(argv[2], argv[3]);
    fputs("usage: win32_probe manifest EXE | elevated PROGRAM PARAMETERS\n", stderr);
    return 2;
}

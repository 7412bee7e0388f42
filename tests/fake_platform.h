// A simulated machine for the launcher: one record of the world it sees and a log of every
// call it made, in order.
#pragma once

#include <stdio.h>

#include <array>
#include <map>
#include <string>
#include <vector>

enum class drive_kind { none, hard_disk, network, cdrom };
enum class start_outcome { starts, fails, needs_elevation };

struct fake_drive {
    drive_kind kind = drive_kind::none;
    bool enterable = true;                    // false: a CD-ROM drive without a disc
    std::map<std::string, bool> root_entries; // name as on the disc -> is a directory
    start_outcome start = start_outcome::starts;
    bool consents = true; // the user's answer when the program asks to run as administrator
};

struct fake_start {
    bool elevated;
    std::string program;
    std::string command_line;  // for an elevated start, the parameters
    std::string directory;     // the current directory the process inherits
    unsigned error_mode;       // the error mode the process inherits
    std::string output_before; // what the system had been handed of the output by then
};

struct fake_world {
    std::array<fake_drive, 26> drives;
    std::string current_directory = "C:\\";
    unsigned error_mode = 0;
    bool areas_available = true;

    std::vector<std::string> calls;
    std::vector<fake_start> starts;
    std::string letters_asked; // the drive-type queries, one letter each
    int open_searches = 0;
    int areas_held = 0;

    // The launcher's standard output, as far as it has been handed over.
    FILE* output = nullptr;
    char* output_text = nullptr;
    size_t output_size = 0;
};

extern fake_world world;

fake_drive& drive(char letter);
// A fresh world with no drives at all and an empty output.
void reset_world();
// Everything written to `world.output`, flushed.
std::string output_written();

/*
 * Runs launch_installation on simulated machines and compares its output, the starts it tried, the
 * drive letters it asked about and its result with what is expected. Most cases are rows of one
 * table; two further tests cover long start directories and work areas that can't be had.
 * run_launcher rebuilds the shared `world` for each run, so a run's results must be read before
 * the next one begins. expect_sound_run then checks the rules that hold whatever the drives are:
 * resources given back, output flushed before a start, and one closing pause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fake_platform.h"
#include "launch_sequence.h"

namespace {

using root_entries = std::map<std::string, bool>;
// The false marks setup.exe as a file; true would make it a directory, which is found but can't be
// started.
const root_entries installer = {{"setup.exe", false}};

fake_drive hard_disk(root_entries entries = {})
{
    fake_drive made;
    made.kind = drive_kind::hard_disk;
    made.root_entries = std::move(entries);
    return made;
}

fake_drive cdrom(root_entries entries)
{
    fake_drive made;
    made.kind = drive_kind::cdrom;
    made.root_entries = std::move(entries);
    return made;
}

// Still of the CD-ROM kind, so the launcher announces the drive before it fails to enter it.
fake_drive cdrom_without_disc()
{
    fake_drive made;
    made.kind = drive_kind::cdrom;
    made.enterable = false;
    return made;
}

// The file is there, so the search succeeds and only the start fails.
fake_drive cdrom_that_cannot_start()
{
    fake_drive made = cdrom(installer);
    made.start = start_outcome::fails;
    return made;
}

// The plain start is refused for want of rights; `consents` then settles whether the second,
// elevated start succeeds.
fake_drive cdrom_needing_elevation(bool consents)
{
    fake_drive made = cdrom(installer);
    made.start = start_outcome::needs_elevation;
    made.consents = consents;
    return made;
}

fake_drive network_share(root_entries entries)
{
    fake_drive made = hard_disk(std::move(entries));
    made.kind = drive_kind::network;
    return made;
}

// A start directory on C: of exactly `length` characters.
std::string directory_of_length(size_t length)
{
    // The root takes three characters, so 255 gives 252 times 'd'. `length` must be at least 3, as
    // the subtraction is unsigned.
    return "C:\\" + std::string(length - 3, 'd');
}

std::string lines(const std::vector<std::string>& each)
{
    // Each line gets its newline, the last one included, as the launcher prints them.
    std::string joined;
    for (const std::string& line : each)
        joined += line + "\n";
    return joined;
}

// One machine and what a run on it must produce. Letters missing from `drives` are absent drives:
// the launcher asks for their type and passes over them without a word.
struct scenario {
    const char* name;
    std::vector<std::pair<char, fake_drive>> drives;
    std::string start_directory;
    std::vector<std::string> output;
    std::vector<std::string> started; // "program | command line | current directory", each attempt
    // Shows where the scan stopped: "ABCD" means that D: succeeded and E: was never asked about.
    std::string letters_asked;
    int exit_status;
};

// Expected when no installer starts, since the scan then goes on to Z:.
const std::string all_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The directory after -f is the one that was current before the drive was entered. It is the start
// directory until some drive has been entered, and that drive's root afterwards: once D: is
// entered, E: gets "D:\" plus "\setup.ins", hence two backslashes. A drive without a disc is never
// entered and changes nothing. In the row with five drives, F: therefore names E: and H: names F:,
// although F: failed to start.
std::vector<scenario> scenarios()
{
    return {
        {"a typical run stops at the first installer",
         {{'C', hard_disk()}, {'D', cdrom(installer)}, {'E', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "operation terminee"},
         {"D:\\setup.exe | setup -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\"},
         "ABCD",
         0},
        {"setup.exe on drives that are not CD-ROM drives is passed over silently",
         {{'A', hard_disk(installer)},
          {'C', hard_disk(installer)},
          {'F', network_share(installer)}},
         "C:\\INSTALL",
         {"Impossible de lancer l'installation"},
         {},
         all_letters,
         1},
        {"a drive without a disc is reported and the next one used",
         {{'D', cdrom_without_disc()}, {'E', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "le lecteur D:\\ est inaccessible", "Cd-Rom detecte E:\\",
          "operation terminee"},
         {"E:\\setup.exe | setup -aE:\\ -fC:\\INSTALL\\setup.ins | E:\\"},
         "ABCDE",
         0},
        {"an entered drive stays current and names the next drive's setup.ins",
         {{'D', cdrom({{"readme.txt", false}})}, {'E', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "le fichier setup est introuvable", "Cd-Rom detecte E:\\",
          "operation terminee"},
         {"E:\\setup.exe | setup -aE:\\ -fD:\\\\setup.ins | E:\\"},
         "ABCDE",
         0},
        {"a root start directory gives two backslashes",
         {{'D', cdrom(installer)}},
         "C:\\",
         {"Cd-Rom detecte D:\\", "operation terminee"},
         {"D:\\setup.exe | setup -aD:\\ -fC:\\\\setup.ins | D:\\"},
         "ABCD",
         0},
        {"a directory named setup.exe is tried and the scan goes on silently",
         {{'D', cdrom({{"setup.exe", true}})}, {'E', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "Cd-Rom detecte E:\\", "operation terminee"},
         {"D:\\setup.exe | setup -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\",
          "E:\\setup.exe | setup -aE:\\ -fD:\\\\setup.ins | E:\\"},
         "ABCDE",
         0},
        {"an installer that can't be started is silent",
         {{'D', cdrom_that_cannot_start()}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "Impossible de lancer l'installation"},
         {"D:\\setup.exe | setup -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\"},
         all_letters,
         1},
        {"every CD-ROM drive reports a start directory too long to read",
         {{'D', cdrom(installer)}, {'E', cdrom(installer)}},
         directory_of_length(256),
         {"Cd-Rom detecte D:\\", "Impossible de determiner le chemin actuel", "Cd-Rom detecte E:\\",
          "Impossible de determiner le chemin actuel", "Impossible de lancer l'installation"},
         {},
         all_letters,
         1},
        {"all drives on one row: empty, no setup, failed start, then the installer",
         {{'C', hard_disk(installer)},
          {'D', cdrom_without_disc()},
          {'E', cdrom({})},
          {'F', cdrom_that_cannot_start()},
          {'H', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "le lecteur D:\\ est inaccessible", "Cd-Rom detecte E:\\",
          "le fichier setup est introuvable", "Cd-Rom detecte F:\\", "Cd-Rom detecte H:\\",
          "operation terminee"},
         {"F:\\setup.exe | setup -aF:\\ -fE:\\\\setup.ins | F:\\",
          "H:\\setup.exe | setup -aH:\\ -fF:\\\\setup.ins | H:\\"},
         "ABCDEFGH",
         0},
        {"an installer asking for administrator rights is started again through the shell",
         {{'D', cdrom_needing_elevation(true)}, {'E', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "operation terminee"},
         {"D:\\setup.exe | setup -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\",
          "as administrator D:\\setup.exe | -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\"},
         "ABCD",
         0},
        {"a refused consent is silent and the scan goes on",
         {{'D', cdrom_needing_elevation(false)}, {'E', cdrom(installer)}},
         "C:\\INSTALL",
         {"Cd-Rom detecte D:\\", "Cd-Rom detecte E:\\", "operation terminee"},
         {"D:\\setup.exe | setup -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\",
          "as administrator D:\\setup.exe | -aD:\\ -fC:\\INSTALL\\setup.ins | D:\\",
          "E:\\setup.exe | setup -aE:\\ -fD:\\\\setup.ins | E:\\"},
         "ABCDE",
         0},
    };
}

// Every search closed, both areas given back, the error mode as it was.
void expect_resources_given_back()
{
    EXPECT_EQ(world.open_searches, 0);
    EXPECT_EQ(world.areas_held, 0);
    // A fresh world begins with mode 0, so anything else means a quiet mode was not undone.
    EXPECT_EQ(world.error_mode, 0U);
    for (const std::string& call : world.calls) {
        // Searching backwards from position 0 can match only at the start of the text, which makes
        // this a test for a prefix.
        bool touches_drive = call.rfind("enter ", 0) == 0 || call.rfind("find ", 0) == 0;
        EXPECT_TRUE(!touches_drive || call.find(" quietly") != std::string::npos) << call;
    }
}

// Each installer starts with the error mode the launcher had, once everything written before
// it, down to its drive's own line, has reached the system.
void expect_starts_after_flushed_output(const std::string& output)
{
    for (const fake_start& start : world.starts) {
        SCOPED_TRACE(start.program);
        // A started process inherits the error mode, so the quiet mode used for entering and
        // searching must have been undone by now.
        EXPECT_EQ(start.error_mode, 0U);
        // What had been flushed by then must be the beginning of the final output, with nothing
        // changed or out of order.
        EXPECT_EQ(output.compare(0, start.output_before.size(), start.output_before), 0);
        std::string own_line = "Cd-Rom detecte " + start.program.substr(0, 3) + "\n";
        // The size is compared first because the subtraction after it would wrap round on a
        // shorter text. An elevated start passes as well, since nothing is printed between the two
        // attempts.
        bool ends_with_own_line =
            start.output_before.size() >= own_line.size() &&
            start.output_before.compare(start.output_before.size() - own_line.size(),
                                        own_line.size(), own_line) == 0;
        EXPECT_TRUE(ends_with_own_line) << "started before the output was flushed";
    }
}

// Only the installer that started is waited for, and the two-second pause comes once, last
// before the areas are released.
void expect_wait_then_pause(int exit_status)
{
    size_t pauses = 0;
    size_t waits = 0;
    for (const std::string& call : world.calls) {
        // A comparison that holds adds 1, so these two lines count the matching calls.
        pauses += call.rfind("pause", 0) == 0;
        waits += call == "wait and release";
        EXPECT_NE(call, "wait on a stranger");
    }
    EXPECT_EQ(pauses, 1U);
    // The scan ends at the first installer that runs, so success means exactly one wait; failed or
    // refused starts must not be waited for.
    EXPECT_EQ(waits, exit_status == 0 ? 1U : 0U);
    // Stepping back three entries from the end needs at least three calls in the log.
    ASSERT_GE(world.calls.size(), 3U);
    std::vector<std::string> tail(world.calls.end() - 3, world.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"pause 2000", "release", "release"}));
}

// What every run owes, whatever the drives.
void expect_sound_run(const std::string& output, int exit_status)
{
    expect_resources_given_back();
    expect_starts_after_flushed_output(output);
    expect_wait_then_pause(exit_status);
}

int run_launcher(const std::vector<std::pair<char, fake_drive>>& drives,
                 const std::string& start_directory)
{
    // The reset comes first because it wipes drives, directory and log alike, and it opens the
    // stream passed to the launcher below.
    reset_world();
    for (const auto& placed : drives)
        drive(placed.first) = placed.second;
    world.current_directory = start_directory;
    return launch_installation(world.output);
}

std::vector<std::string> starts_made()
{
    // Sized in advance, since the transform writes over existing elements and adds none.
    std::vector<std::string> made(world.starts.size());
    std::transform(world.starts.begin(), world.starts.end(), made.begin(),
                   [](const fake_start& start) {
                       // Builds the form used in the table, "program | command line | current
                       // directory", with a prefix on elevated starts, whose middle part holds the
                       // parameters without the leading "setup".
                       return (start.elevated ? "as administrator " : "") + start.program + " | " +
                              start.command_line + " | " + start.directory;
                   });
    return made;
}

TEST(LaunchSequence, Scenarios)
{
    for (const scenario& row : scenarios()) {
        // Names the row in any failure, including those raised inside the helpers.
        SCOPED_TRACE(row.name);
        int status = run_launcher(row.drives, row.start_directory);
        // Fetching the output flushes it first, so the last lines, printed after the installer's
        // start, are included.
        std::string output = output_written();
        EXPECT_EQ(output, lines(row.output));
        EXPECT_EQ(starts_made(), row.started);
        EXPECT_EQ(world.letters_asked, row.letters_asked);
        EXPECT_EQ(status, row.exit_status);
        expect_sound_run(output, row.exit_status);
    }
}

// The command line is 24 characters plus the start directory; none of these may be cut.
TEST(LaunchSequence, DeepStartDirectoriesStillLaunchWithTheWholeCommandLine)
{
    // These give command lines of 255, 256 and 279 characters. The last one, with its terminator,
    // fills the launcher's area of 280 exactly; a directory of 256 is already too long to read and
    // has its own row in the table.
    for (size_t length : {231U, 232U, 255U}) {
        SCOPED_TRACE(length);
        std::string start_directory = directory_of_length(length);
        EXPECT_EQ(run_launcher({{'D', cdrom(installer)}}, start_directory), 0);
        // Stops the test here when nothing was started, as the lines below read the first start.
        ASSERT_EQ(world.starts.size(), 1U);
        EXPECT_EQ(world.starts[0].command_line,
                  "setup -aD:\\ -f" + start_directory + "\\setup.ins");
        EXPECT_EQ(world.starts[0].command_line.size(), 24 + length);
        expect_sound_run(output_written(), 0);
    }
}

TEST(LaunchSequence, WithoutWorkAreasItStillSaysSoAndPauses)
{
    reset_world();
    drive('D') = cdrom(installer);
    // Set after the reset, which would turn it back on; run_launcher resets the world itself and
    // so can't be used here.
    world.areas_available = false;
    EXPECT_EQ(launch_installation(world.output), 1);
    EXPECT_EQ(output_written(), "Impossible de lancer l'installation\n");
    // No letter was asked about: without both areas the scan does not begin, even with an
    // installer waiting in D:.
    EXPECT_EQ(world.letters_asked, "");
    EXPECT_TRUE(world.starts.empty());
    // Two refused requests, the pause and two releases make five calls, so the last three exist.
    std::vector<std::string> tail(world.calls.end() - 3, world.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"pause 2000", "release nothing", "release nothing"}));
}

} // namespace

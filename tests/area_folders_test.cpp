// Whole runs on boards whose folders the run cannot read or find, and on
// boards with areas never uploaded to. A folder of bases or files that may
// not be read, or that is missing with the folder above it, hides figures:
// the run stops with its run error and leaves the earlier report as it was.
// An area never uploaded to (its base, or its folder, missing from a folder
// that is there) is an empty area: the run says nothing of it, and the
// check counts no finding for it.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base_fixtures.h"
#include "run_support.h"
#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::entryLine;
using test::kPlainHeaders;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody
const std::string kEarlierReport = "the earlier report\r\n";

// Boards of four kinds side by side, each with an area that has files and
// one never uploaded to: its base missing from the folder of the others'
// bases, its folder missing from the folder of theirs.
void makeBoards(const TempFolder& folder) {
    test::makeFolders(folder / "sbbs/ctrl");
    test::makeFolders(folder / "sbbs/data/dirs/games");
    writeFile(folder / "sbbs/ctrl/file.ini",
              "[lib:Main]\n\tparent_path=../data/dirs\n\tcode_prefix=\n"
              "[dir:Main:GAMES]\n\tdescription=Games\n"
              "[dir:Main:NEW]\n\tdescription=New Uploads\n");
    writeFile(folder / "sbbs/data/dirs/games.sid", test::smbRecord(1, 1000, "DOOM.ZIP"));
    writeFile(folder / "sbbs/data/dirs/games.shd", test::smbHeader());
    writeFile(folder / "sbbs/data/dirs/games/DOOM.ZIP", std::string(1000, 'd'));

    // Synchronet 3.18's index keeps no sizes: its folder gives them.
    writeFile(folder / "sbbs/ctrl/old.ini",
              "[lib:Old]\n\tparent_path=../data/old\n\tcode_prefix=\n[dir:Old:OLD]\n\tdescription=Old\n");
    writeFile(folder / "sbbs/data/dirs/old.ixb", test::ixbRecord("A", "ZIP", 0));
    writeFile(folder / "sbbs/data/dirs/old.dat", std::string(118, ' '));
    test::makeFolders(folder / "sbbs/data/old/old");
    writeFile(folder / "sbbs/data/old/old/A.ZIP", "a");

    test::makeFolders(folder / "bbs/data");
    test::makeFolders(folder / "bbs/dloads/red");
    writeFile(folder / "bbs/data/dirs.json",
              "{\"dirs\": [\n"
              " {\"name\": \"Red\", \"filename\": \"red\", \"path\": \"dloads/red/\"},\n"
              " {\"name\": \"Never\", \"filename\": \"never\", \"path\": \"dloads/never/\"}\n"
              "]}\n");
    writeFile(folder / "bbs/data/red.dir", test::wwivHeader(1) + test::wwivRecord("A       .ZIP", 10));
    writeFile(folder / "bbs/dloads/red/A.ZIP", std::string(10, 'a'));

    test::makeFolders(folder / "tal/data");
    test::makeFolders(folder / "tal/files");
    writeFile(folder / "tal/data/fileconfs.toml",
              "[[fileconf]]\nname = \"General\"\nconfig = \"fb_general\"\n");
    writeFile(folder / "tal/data/fb_general.toml",
              "[[filearea]]\nname = \"empty\"\ndatabase = \"fb_empty\"\nfile_path = \"files/empty\"\n");

    // Maximus keeps a FILES.BBS in each download folder once it is uploaded to.
    test::makeFolders(folder / "max/file/new");
    writeFile(folder / "max/filearea.ctl",
              "FileArea 1\r\n\tDesc\tNew\r\n\tDownload\tFILE\\NEW\r\nEnd FileArea\r\n");

    test::makeFolders(folder / "files/util");
    writeFile(folder / "files/util/A.ZIP", "abc");
    writeFile(folder / "files/util/FILES.BBS", "A.ZIP  the one file\r\n");
    writeFile(folder / "f.cfg", kPlainHeaders + dosLines({entryLine("files/util/FILES.BBS", "Util")}));
    writeFile(folder / "z.cfg", kPlainHeaders);
    writeFile(folder / "r.bbs", kEarlierReport);
}

// Runs the tool in `folder` as another user, so that what the test gives
// root alone is out of its reach. False where the test cannot: it does not
// run as root, or the system will not let it change user.
bool runAsOtherUser(const std::vector<std::string>& arguments, const std::string& folder,
                    ToolRun& run) {
    if (::geteuid() != 0) return false;
    TempFolder capture;
    std::string outPath = capture / "out", errPath = capture / "err";
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        test::standardFilesInto(outPath, errPath);
        ::close_range(3, ~0u, 0);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(122);
        test::execTool(arguments);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 122) return false;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return true;
}

// Gives the whole folder to the other user, then `hidden` back to root with
// `mode`: the run as the other user writes its report, and cannot reach that.
void hideFromOtherUser(const TempFolder& folder, const std::string& hidden, mode_t mode) {
    auto give = [](const fs::path& path, uid_t user) {
        if (::lchown(path.c_str(), user, user) != 0) ADD_FAILURE() << "cannot chown " << path;
    };
    give(folder.path, kOtherUser);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path))
        give(entry.path(), kOtherUser);
    give(folder / hidden, 0);
    ASSERT_EQ(::chmod((folder / hidden).c_str(), mode), 0);
}

struct FolderCase {
    const char* what;
    std::vector<std::string> arguments;  // the report, where there is one, is r.bbs
    std::string hidden;                  // given to root alone with `mode`; the run as another user
    mode_t mode;
    std::string gone;      // removed before the run
    std::string movedTo;   // where set, `gone` is moved there instead
    int status;
    std::string out;  // standard output; for the check, a line of it
    std::string err;
};

const std::string kSbbs = "--areas=sbbs/ctrl/file.ini", kWwiv = "--areas=bbs/data/dirs.json",
                  kTalisman = "--areas=tal/data/fileconfs.toml", kFolder = "--listing=folder";
const std::string kError5 = "Runtime error 005 at 0001:0050.\r\n",
                  kError3 = "Runtime error 003 at 0001:0050.\r\n";

const FolderCase kFolderCases[] = {
    // A folder the run may not read.
    {"Synchronet: dirs/ may not be read", {kSbbs, "z.cfg", "r.bbs"}, "sbbs/data/dirs", 0700, "",
     "", 5, kError5,
     "zel_cnt: cannot open listing 'sbbs/data/dirs/games.sid': Permission denied\n"},
    {"WWIV by folders: dloads/ may not be read", {kFolder, kWwiv, "z.cfg", "r.bbs"}, "bbs/dloads",
     0700, "", "", 5, kError5, "zel_cnt: cannot open folder 'bbs/dloads/red/': Permission denied\n"},
    {"files-bbs: the listing's folder may be searched, not read",
     {"--listing=files-bbs", "f.cfg", "r.bbs"}, "files/util", 0711, "", "", 5, kError5,
     "zel_cnt: cannot read the folder of listing 'files/util/FILES.BBS': Permission denied\n"},
    {"Synchronet 3.18: the folder that gives the sizes may not be read",
     {"--areas=sbbs/ctrl/old.ini", "z.cfg", "r.bbs"}, "sbbs/data/old", 0700, "", "", 5, kError5,
     "zel_cnt: cannot open folder 'sbbs/ctrl/../data/old/old': Permission denied\n"},
    {"WWIV: a base that may not be read, as ever", {kWwiv, "z.cfg", "r.bbs"}, "bbs/data/red.dir",
     0600, "", "", 5, kError5, "zel_cnt: cannot open listing 'bbs/data/red.dir': Permission denied\n"},
    // A base or a storage folder missing with the folder above it.
    {"Synchronet: no dirs/", {kSbbs, "z.cfg", "r.bbs"}, "", 0, "sbbs/data/dirs", "", 3, kError3,
     "zel_cnt: cannot open listing 'sbbs/data/dirs/games.sid': No such file or directory\n"},
    {"Synchronet: the data folder misnamed", {kSbbs, "z.cfg", "r.bbs"}, "", 0, "sbbs/data",
     "sbbs/Data2", 3, kError3,
     "zel_cnt: cannot open listing 'sbbs/data/dirs/games.sid': No such file or directory\n"},
    {"WWIV by folders: no dloads/", {kFolder, kWwiv, "z.cfg", "r.bbs"}, "", 0, "bbs/dloads", "", 3,
     kError3, "zel_cnt: cannot open folder 'bbs/dloads/red/': No such file or directory\n"},
    {"Maximus: no download folder", {"--areas=max/filearea.ctl", "z.cfg", "r.bbs"}, "", 0,
     "max/file/new", "", 3, kError3,
     "zel_cnt: cannot open listing 'max/FILE\\NEW/FILES.BBS': No such file or directory\n"},
    {"Talisman by folders: no files/", {kFolder, kTalisman, "z.cfg", "r.bbs"}, "", 0, "tal/files",
     "", 3, kError3, "zel_cnt: cannot open folder 'tal/files/empty': No such file or directory\n"},
    // Areas never uploaded to: nothing said, no finding.
    {"Synchronet: a directory with no .sid", {kSbbs, "z.cfg", "r.bbs"}, "", 0, "", "", 0, "", ""},
    {"Synchronet by folders", {kFolder, kSbbs, "z.cfg", "r.bbs"}, "", 0, "", "", 0, "", ""},
    {"Synchronet 3.18: sizes from the folder", {"--areas=sbbs/ctrl/old.ini", "z.cfg", "r.bbs"}, "",
     0, "", "", 0, "", ""},
    {"WWIV: an area with no base", {kWwiv, "z.cfg", "r.bbs"}, "", 0, "", "", 0, "", ""},
    {"WWIV by folders", {kFolder, kWwiv, "z.cfg", "r.bbs"}, "", 0, "", "", 0, "", ""},
    {"Maximus: a download folder with no FILES.BBS", {"--areas=max/filearea.ctl", "z.cfg", "r.bbs"},
     "", 0, "", "", 0, "", ""},
    {"Talisman: an area with no database", {kTalisman, "z.cfg", "r.bbs"}, "", 0, "", "", 0, "", ""},
    {"Talisman by folders", {kFolder, kTalisman, "z.cfg", "r.bbs"}, "", 0, "", "", 0, "", ""},
    {"the check of Synchronet", {"--check", kSbbs, "z.cfg"}, "", 0, "", "", 0,
     "sbbs/ctrl/file.ini: area 2 'New Uploads': never uploaded to: no file base "
     "'sbbs/data/dirs/new.sid'; 0 files\n", ""},
    {"the check of WWIV by folders", {"--check", kFolder, kWwiv, "z.cfg"}, "", 0, "", "", 0,
     "bbs/data/dirs.json: area 2 'Never': never uploaded to: no folder "
     "'bbs/dloads/never/'; 0 files\n", ""},
    {"the check of Talisman", {"--check", kTalisman, "z.cfg"}, "", 0, "", "", 0,
     "tal/data/fileconfs.toml: area 1 'empty': never uploaded to: no file base "
     "'tal/data/fb_empty.sqlite3'; 0 files\n", ""},
};

TEST(AreaFolders, UnreadableAndMissingFoldersStopTheRunAndAreasNeverUploadedToAreEmpty) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        makeBoards(folder);
        if (!c.gone.empty() && c.movedTo.empty()) fs::remove_all(folder / c.gone);
        if (!c.movedTo.empty()) fs::rename(folder / c.gone, folder / c.movedTo);
        ToolRun run;
        if (c.hidden.empty()) {
            run = runTool(c.arguments, folder.path);
        } else {
            ASSERT_NO_FATAL_FAILURE(hideFromOtherUser(folder, c.hidden, c.mode));
            if (!runAsOtherUser(c.arguments, folder.path, run)) {
                std::printf("skipped '%s': the test cannot run the tool as another user\n", c.what);
                continue;
            }
        }
        bool check = c.arguments[0] == "--check";
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err, c.err);
        if (check) {
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("; 0 findings\n"), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        // A run that fails, and the check, leave the earlier report byte for byte.
        std::string report = readFile(folder / "r.bbs");
        if (c.status != 0 || check) {
            EXPECT_EQ(report, kEarlierReport);
        } else {
            EXPECT_NE(report.find("Total Directories"), std::string::npos) << report;
        }
    }
}

// Copies the board `name` of the shared folder to `to`, writable, with the
// files larger than the shared folder keeps made again as sparse files of
// the sizes payload.json gives.
void copyBoard(const std::string& boards, const std::string& name, const std::string& to) {
    fs::copy(boards + "/" + name, to, fs::copy_options::recursive);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(to))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    std::ifstream payload(boards + "/payload.json");
    std::string prefix = name + "/";
    for (std::string line; std::getline(payload, line);) {
        std::size_t open = line.find('"'), close = line.find('"', open + 1);
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string path = line.substr(open + 1, close - open - 1);
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::string file = to + "/" + path.substr(prefix.size());
        writeFile(file, "");
        fs::resize_file(file, std::stoull(line.substr(line.find(':', close) + 1)));
    }
}

// Healthy copies of the real Synchronet and WWIV boards, each with an area
// never uploaded to (Synchronet's added, WWIV's own scale2k): their runs
// say nothing, and their checks find nothing. Healthy means without what
// the real boards were made to show: the drift area (sizes changed on the
// disk after adding) is left out of each list, and the two files each
// removed area's folder holds unlisted are deleted.
TEST(AreaFolders, HealthyRealBoardsWithAreasNeverUploadedToRunSilently) {
    const std::string boards = test::boardsFolder();
    if (!test::fileExists(boards + "/SOURCES.md"))
        GTEST_SKIP() << "no real boards at " << boards << "; this test needs that folder";
    TempFolder folder;
    copyBoard(boards, "synchronet-3.21", folder / "sbbs");
    copyBoard(boards, "wwiv-5", folder / "wwiv");
    std::string ini = readFile(folder / "sbbs/ctrl/file.ini");
    ini.erase(ini.find("[dir:Fixtures:DRIFT]"));
    writeFile(folder / "sbbs/ctrl/file.ini",
              ini + "[dir:Fixtures:NEVER]\n\tdescription=Never Uploaded\n\tpath=\n\tdata_dir=\n");
    std::string json = readFile(folder / "wwiv/data/dirs.json");
    std::size_t drift = json.find("\"name\": \"Drifted\"");
    std::size_t from = json.rfind('{', drift);
    json.erase(from, json.find("},", drift) + 2 - from);
    writeFile(folder / "wwiv/data/dirs.json", json);
    for (const char* unlisted : {"sbbs/data/dirs/removed/R08.ZIP", "sbbs/data/dirs/removed/R10.ZIP",
                                 "wwiv/dloads/removed/R08.ZIP", "wwiv/dloads/removed/R10.ZIP"})
        ASSERT_TRUE(fs::remove(folder / unlisted)) << unlisted;
    writeFile(folder / "z.cfg", kPlainHeaders);
    struct {
        std::string list;
        std::string neverUploaded;  // the check's line of that area
    } lists[] = {
        {"sbbs/ctrl/file.ini", "area 4 'Never Uploaded': never uploaded to: "},
        {"wwiv/data/dirs.json", "area 4 'Scale 2000': never uploaded to: "},
        {boards + "/area-lists/mystic_eclipse_fbases.dat", "area 1 'Uploads': never uploaded to: "},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.list);
        std::vector<std::vector<std::string>> styles = {{}, {"--listing=folder"}};
        if (c.list.find("mystic") != std::string::npos) styles.pop_back();  // its folders are elsewhere
        for (std::vector<std::string> arguments : styles) {
            arguments.push_back("--areas=" + c.list);
            arguments.push_back("z.cfg");
            std::vector<std::string> check = arguments;
            check.insert(check.begin(), "--check");
            arguments.push_back("r.bbs");
            ToolRun run = runTool(arguments, folder.path);
            EXPECT_EQ(run.status, 0) << arguments[0];
            EXPECT_EQ(run.err, "") << arguments[0];
            EXPECT_EQ(run.out, "") << arguments[0];
            run = runTool(check, folder.path);
            EXPECT_EQ(run.status, 0) << check[1] << "\n" << run.out;
            EXPECT_NE(run.out.find(c.neverUploaded), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "") << check[1];
        }
    }
}

}  // namespace
}  // namespace zel

// The boards' own lists of file areas: each kind read from lists built here
// to the boards' layouts, and the real lists and boards of the shared
// folder where it is there.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "areas/areas.h"
#include "textio/file_services.h"
#include "textio/run_error.h"
#include "base_fixtures.h"
#include "cnf_fixtures.h"
#include "test_support.h"

namespace zel {
namespace {

// A record of `size` bytes, NULs but for the fields placed in it.
struct Record {
    // The record as it would lie in a list file. Helpers take it by value from a temporary and
    // join records by adding strings, so its length must stay exactly `size` for the next record
    // to start at the right offset.
    std::string bytes;
    explicit Record(std::size_t size) : bytes(size, '\0') {}
    // Overwrites as many bytes as the field has, so the length stays the same as long as the field
    // ends inside the record. A field that ran past the end would make the string longer and shift
    // the records after it. Returning the record itself lets the fields be placed in one chain,
    // where a later field overwrites an earlier one that overlaps it.
    Record& at(std::size_t offset, const std::string& field) {
        bytes.replace(offset, field.size(), field);
        return *this;
    }
    // A Pascal string: its length byte, its text, then what lay there before.
    Record& pascal(std::size_t offset, const std::string& text, const std::string& stale = "") {
        // The length byte counts `text` only, so `stale` lies past the end that a reader must
        // respect: "Local" with "LES" is stored as 5, then "LocalLES", and must be read as
        // "Local". One byte holds the length, so `text` may have at most 255 characters.
        return at(offset, std::string(1, static_cast<char>(text.size())) + text + stale);
    }
};

// The Mystic 1.12 area list's record: name at 2, file name at 124, folder at 424.
std::string mystic112(const std::string& name, const std::string& fileName,
                      const std::string& folder, const std::string& stale = "") {
    // Only the name gets stale bytes. Whole records are 640 bytes against the 495 of the 1.10
    // layout below, so a file of one or two of them cannot be divided into records of the other
    // size.
    return Record(640).at(0, "\x01").pascal(2, name, stale).pascal(124, fileName).pascal(424, folder).bytes;
}

// Mystic 1.10's: name at 2 (40 long), file name at 104, folder at 373.
std::string mystic110(const std::string& name, const std::string& fileName,
                      const std::string& folder) {
    // No byte is set at offset 0 here, so the record starts with two NULs before the name's length
    // byte. The lone 495-byte record is what the "told by its length" case relies on: 495 is no
    // multiple of 640.
    return Record(495).pascal(2, name).pascal(104, fileName).pascal(373, folder).bytes;
}

// Builds a Renegade record: name at 0, file name at 41, the same folder at both 50 and 91, and the
// flags in the last byte, 220. The nine bytes from 41 to 49 hold a length byte and eight
// characters, which "HOTFILES" fills exactly. The case with flags 0x04 expects the base in the
// download folder; those with 0 expect it beside the list.
std::string renegade(const std::string& name, const std::string& fileName,
                     const std::string& download, char flags, const std::string& stale = "") {
    // The flags go in through a string of one character, because a flags value of 0 given as a
    // literal would count as empty text and place nothing.
    return Record(221).pascal(0, name, stale).pascal(41, fileName).pascal(50, download)
        .pascal(91, download).at(220, std::string(1, flags)).bytes;
}

// WWIV 4's dirs.dat record: name, file name and folder as NUL-ended text.
std::string wwivDat(const std::string& name, const std::string& fileName,
                    const std::string& folder) {
    // The ending NULs are the record's own untouched bytes, so each text must be shorter than its
    // field: up to 40 characters for the name, 8 for the file name and 90 for the folder. A longer
    // one would run into the next field, or past the record's end.
    return Record(141).at(0, name).at(41, fileName).at(50, folder).bytes;
}

#ifdef _WIN32
// The cases use this both to write the base and to expect its path, so the two agree in case on
// each platform.
const std::string kMysticExtension = ".DIR";
#else
// The lower-case form matters on a file system that tells case apart, where ".DIR" would name
// another file.
const std::string kMysticExtension = ".dir";
#endif

// What one area must come out as. Apart from the two paths, which first go through inFolder, the
// fields are compared as they stand.
struct ExpectedArea {
    std::string description;
    std::string base;  // "%" stands for the test's folder
    // Takes the same leading "%" as the base. It is empty where the list gives the area no usable
    // folder, as for the WWIV entry that has no path.
    std::string folder;
    // In the cases below, false always goes with a missingBase among the area's problems; the two
    // must be changed together.
    bool baseThere;
    // Compared as a whole vector, so order and repeats count: ENiGMA's "Bad" area has two faulty
    // storage tags and must give wrongType twice.
    std::vector<AreaProblem> problems;
};

// Maximus NG's FILES.BBS is tried as written first: a file system blind to
// case opens "Files.Bbs" by that name.
#ifdef _WIN32
const std::string kNgUtilListing = "FILES.BBS";
#else
// The case writes the file as "Files.Bbs" on every platform; only the path expected back differs.
const std::string kNgUtilListing = "Files.Bbs";
#endif

// One list with the files around it, and what reading it must give. The table test writes the
// files and expectList does the comparing.
struct AreaListCase {
    const char* what;
    // Pairs of a path under the test's folder and the file's bytes. A base needs no content here:
    // an empty file is enough for the area to count its base as there.
    std::vector<std::pair<std::string, std::string>> files;  // written in the test's folder
    std::string list;
    // What readAreaList must return: false for a file that is no area list, where the fields after
    // this one are not looked at.
    bool known;
    // Must point to a kind where `known` is true, since expectList reads its name. It is null in
    // the cases of files that are no list.
    const AreaListKindRow* kind;
    std::vector<ExpectedArea> areas;
    // The findings of the list as a whole, in order, apart from those each area carries itself.
    std::vector<AreaProblem> listProblems;
    // Empty where the detail is not checked. A part is enough, so the rest of the wording can
    // change without touching the case.
    std::string listDetail;  // part of the first list finding's detail
};

// Puts the test's folder in place of a leading "%" only; a "%" further on is kept. With the folder
// "/tmp/t", "%/bbs/data/hot.dir" becomes "/tmp/t/bbs/data/hot.dir", while "C:\\RG\\HOT\\" and an
// empty path come back as they are.
std::string inFolder(const std::string& path, const std::string& folder) {
    return !path.empty() && path[0] == '%' ? folder + path.substr(1) : path;
}

// Reduces findings to their kinds, keeping order and repeats, so that a table can state them
// without the wording of each detail.
std::vector<AreaProblem> problemsOf(const std::vector<AreaFinding>& findings) {
    std::vector<AreaProblem> problems;
    for (const AreaFinding& finding : findings) problems.push_back(finding.problem);
    return problems;
}

// Reads one case's list and compares it with the case. A failed ASSERT leaves only this function,
// so the caller goes on to the next case and one run can report several broken kinds.
void expectList(const AreaListCase& c, const std::string& folder) {
    AreaList list;
    bool known = readAreaList(folder + "/" + c.list, list);
    // Must stop here on a mismatch: a case that is not known has a null kind, and the checks
    // further down would read through it.
    ASSERT_EQ(known, c.known);
    if (!known) {
        // A file that is refused must not leave areas behind from a kind that was tried on it.
        EXPECT_TRUE(list.areas.empty());
        return;
    }
    // One side is made a std::string so that the names are compared by their characters and not by
    // address.
    EXPECT_EQ(list.kind->name, std::string(c.kind->name));
    EXPECT_EQ(problemsOf(list.findings), c.listProblems);
    // The guard on the findings keeps the index below valid. Nothing is missed by it: where a
    // finding was expected and none came, the comparison of problems has already failed.
    if (!c.listDetail.empty() && !list.findings.empty()) {
        EXPECT_NE(list.findings[0].detail.find(c.listDetail), std::string::npos)
            << list.findings[0].detail;
    }
    // Stops on a wrong count, since the loop indexes both lists by the same number.
    ASSERT_EQ(list.areas.size(), c.areas.size());
    for (std::size_t i = 0; i < c.areas.size(); ++i) {
        const BoardArea& area = list.areas[i];
        const ExpectedArea& expected = c.areas[i];
        SCOPED_TRACE("area " + std::to_string(i + 1));
        EXPECT_EQ(area.description, expected.description);
        // Paths are compared as text, not resolved. A ".." that the reader leaves in a path, as in
        // "%/bbs/ctrl/../mydata/dirs/fido.sid", must therefore be written the same way in the
        // case.
        EXPECT_EQ(area.basePath, inFolder(expected.base, folder));
        EXPECT_EQ(area.folderPath, inFolder(expected.folder, folder));
        EXPECT_EQ(area.baseThere, expected.baseThere);
        EXPECT_EQ(problemsOf(area.findings), expected.problems);
    }
}

using P = AreaProblem;
const std::string kLongFolder = "/home/bbs/sbbs/files/a/very/deep/folder/of/utilities/for/dos/";

// The sections are out of order on purpose. Net's FIDO is written first but comes last, as its
// library is second. "main:GAMES" must find the library "Main" despite its case. GAMES has no
// path, so its folder is made from parent_path and its code, "../files/main_games", and its
// data_dir replaces the common data folder, giving "../other/main_games.sid". Net's empty prefix
// leaves plain "fido". "Gone" is no library, so OLD becomes a finding and not an area.
const std::string kSynchronetFileIni =
    "; the file areas\r\n"
    "min_dspace=1G\r\n"
    "[lib:Main]\r\n\tdescription=Main Library\r\n\tparent_path=../files\r\n\tcode_prefix=Main_\r\n"
    "[lib:Net]\r\n\tparent_path=\r\n\tcode_prefix=\r\n"
    "[dir:Net:FIDO]\r\n\tdescription=\r\n\tname=Fido \x01h\x01rNews\x01n\r\n\tpath=fido/\r\n"
    "[dir:Main:UTIL]\r\n\tdescription=Utilities \xE2\x80\x94 DOS & OS/2\r\n\tname=Utils\r\n"
    "\tpath=" + kLongFolder + "\r\n\tdata_dir=\r\n"
    "[dir_defaults:Main]\r\n\tdata_dir=\r\n"
    "[dir:main:GAMES]\r\n\tdescription=Games\r\n\tpath=\r\n\tdata_dir=../other/\r\n"
    "[dir:Gone:OLD]\r\n\tdescription=Old\r\n";

const std::string kWwivJson =
    "{\n \"version\": 1,\n \"dirs\": [\n"
    "  {\"name\": \"\\u00032Hot\\u00030 Stuff\", \"filename\": \"hot\", \"path\": \"dloads/hot/\"},\n"
    "  {\"name\": \"|#1Elite |12Red\", \"filename\": \"ELITE\", \"path\": \"" + kLongFolder + "\"},\n"
    "  {\"name\": 7, \"filename\": \"num\"}\n ]\n}\n";

// Each `config` names another TOML file beside this one, without its extension: "fb_general" is
// fb_general.toml, which the case has to write too. The areas of General come before Retro's
// because the conferences stand in that order.
const std::string kTalismanFileConfs =
    "[[fileconf]]\nname = \"General\"\nconfig = \"fb_general\"\nsec_level = 10\n\n"
    "[[fileconf]]\nname = \"Retro\"\nconfig = \"fb_retro\"\n";

// JavaScript lists keys that are whole numbers first, in rising order, then the others as written:
// so 2, 10, zeta, alpha, bad, list. zeta has two storage tags and its folder comes from the first:
// the prefix "files" and "retro" give "files/retro". alpha has no name and shows its tag.
// "st_nope" is not defined, "st_bad" is a number and "list" gives text where an array belongs,
// each a wrongType. "broken" is text, so it is a finding of the list.
const std::string kEnigmaConfig =
    "# the board's file areas\n{\n  general: { boardName: \"Test\" }\n  fileBase: {\n"
    "    areaStoragePrefix: files\n"
    "    storageTags: {\n      st_retro: retro\n      st_tree: \"/srv/tree/*\"\n      st_bad: 7\n    }\n"
    "    areas: {\n"
    "      zeta: { name: \"|12Zeta |07Files\", desc: \"x\", storageTags: [ \"st_retro\", \"st_tree\" ] }\n"
    "      \"10\": { name: \"Ten\", storageTags: [ \"st_nope\" ] }\n"
    "      \"2\": { name: \"Two\", desc: 5 }\n"
    "      alpha: { storageTags: [ \"st_retro\" ] }\n"
    "      broken: not an area\n"
    "      bad: { name: \"Bad\", storageTags: [ \"st_bad\", 3 ] }\n"
    "      list: { name: \"List\", storageTags: \"st_retro\" }\n"
    "    }\n  }\n}\n";
// Maximus 3.x: comments, tabs and keywords of any case; a division; a DOS
// download folder found the DOS way; a FileList apart from its files; an
// area with no FILES.BBS yet; one with no Download; a stray End.
const std::string kMaximusCtl =
    "% FILEAREA.CTL\r\n"
    "FileArea 1\r\n\tACS\tDemoted\r\n\tDesc\t100% Utilities\r\n\tDownload\tFile\\Util\\\r\n"
    "End FileArea\r\n"
    "FileDivisionBegin cd Sysop CD-ROMs\r\n"
    "  FILEAREA cd.1\r\n    desc  Walnut Creek \r\n    download /cdrom/files\r\n"
    "    filelist ..\\Lists\\CD1.LST\r\n  end filearea\r\n"
    "FileDivisionEnd\r\n"
    "FileArea 3\r\n Desc Empty\r\n Download file\\empty\r\nEnd FileArea\r\n"
    "FileArea 4\r\n Desc Nowhere\r\nEnd FileArea\r\n"
    "End FileArea\r\n";

// Maximus NG: sys_path of config/maximus.toml; two areas of one folder; pipe
// codes; a description and a download of the wrong type.
const std::string kMaximusNgToml =
    "[[area]]\nname = \"0\"\ndescription = \"|12Uploads\"\ndownload = \"files/up\"\n"
    "filelist = \"\"\ndivision = \"\"\ntypes = []\n\n"
    "[[area]]\nname = \"1\"\ndescription = \"Utilities\"\ndownload = \"files/util\"\n\n"
    "[[area]]\nname = \"2\"\ndescription = \"Maximus files\"\ndownload = \"files/util\"\n"
    "filelist = \"/srv/lists/max.bbs\"\n\n"
    "[[area]]\nname = \"3\"\ndescription = 7\ndownload = \"files/up\"\n\n"
    "[[area]]\nname = \"4\"\ndescription = \"Bad\"\ndownload = 4\n";
// Synchronet 3.19's file.cnf: its directories out of their libraries'
// order, one of a library past the libraries.
const std::string kSynchronetFileCnf = test::synchronetCnf(
    {{"Main", "../files", "MAIN_"}, {"Net", "", ""}},
    {{1, "Fido \x01h\x01rNews\x01n", "Fido", "FIDO", "fido/"},
     {0, "Utilities", "Utils", "UTIL", kLongFolder},
     {0, "", "Games", "GAMES", "", "../other/"},
     {5, "Gone", "Gone", "GONE", ""}});

// Synchronet 3.18's: its reserved bytes, a name and a path that fill their
// fields, 3 bytes after the last list; a main.cnf cut short.
const std::string kSynchronet318FileCnf =
    test::synchronetCnf({{"Old", "", "OLD"}},
                        {{0, "Old Files", "Old", "FILES", "", "", true},
                         {0, "Never", "", "NEVER", "", "", true},
                         {0, std::string(41, 'L'), "", "X", std::string(64, 'p'), "", true}}) +
    "xyz";

// Each row is run in a folder of its own. Objects of one source file are initialised in the order
// they are written, so the strings used in these rows must be defined above the table. Rows that
// need a file system telling case apart stand under the platform check; Maximus 3.x has a row on
// both sides of it, since every kind must have one. The literal "\x03" "5Only" is in two pieces
// because a hex escape would otherwise take in the 5 as a digit.
const AreaListCase kAreaListCases[] = {
    {"Synchronet: libraries in their order, each one's directories in theirs; codes with the "
     "library's prefix in lower case; main.ini's data folder, a directory's own data_dir; a long "
     "and a relative path; Ctrl-A codes and UTF-8 in names",
     {{"bbs/ctrl/main.ini", "[dir]\n\tdata=../mydata/\n"},
      {"bbs/ctrl/file.ini", kSynchronetFileIni},
      {"bbs/mydata/dirs/main_util.sid", ""},
      {"bbs/other/main_games.sid", ""}},
     "bbs/ctrl/file.ini", true, &kSynchronetList,
     {{"Utilities - DOS & OS/2", "%/bbs/ctrl/../mydata/dirs/main_util.sid", kLongFolder, true, {}},
      {"Games", "%/bbs/ctrl/../other/main_games.sid", "%/bbs/ctrl/../files/main_games", true, {}},
      {"Fido @X0CNews", "%/bbs/ctrl/../mydata/dirs/fido.sid", "%/bbs/ctrl/../mydata/fido/", false,
       {P::missingBase}}},
     {P::notAnArea}, "Gone:OLD"},
    {"Synchronet: of two keys of one name the first counts, in any case; the name only where "
     "the description is empty, before it or after",
     {{"s/ctrl/file.ini", "[lib:Main]\ncode_prefix=\n"
                          "[dir:Main:A]\n\tdescription=First\n\tDescription=Second\n\tpath=a/\n\tPATH=b/\n"
                          "[dir:Main:B]\n\tname = Bee \n\tdescription=\n"
                          "[dir:Main:C]\n\tname=Sea\n\tdescription=See\n"}},
     "s/ctrl/file.ini", true, &kSynchronetList,
     {{"First", "%/s/ctrl/../data/dirs/a.sid", "%/s/ctrl/../data/a/", false, {P::missingBase}},
      {"Bee", "%/s/ctrl/../data/dirs/b.sid", "%/s/ctrl/../data/b", false, {P::missingBase}},
      {"See", "%/s/ctrl/../data/dirs/c.sid", "%/s/ctrl/../data/c", false, {P::missingBase}}},
     {}, ""},
    {"Synchronet: a line it cannot read gives its line, after keys not read, and is passed over "
     "as Synchronet passes it over: the areas around it are read",
     {{"sbbs/file.ini", "[lib:Main]\n\tcode_prefix=\n\tsort=0\n\tsettings=0\n[dir:Main:A\n\tpath=a\n"
                        "[dir:Main:B]\n"}},
     "sbbs/file.ini", true, &kSynchronetList,
     {{"", "%/sbbs/../data/dirs/b.sid", "%/sbbs/../data/b", false, {P::missingBase}}},
     {P::syntaxError}, "line 5: unmatched '['; passed over"},
    {"Synchronet 3.19's file.cnf: libraries in their order, each one's directories in theirs; "
     "codes with the library's prefix in lower case; main.cnf's data folder after its nodes', a "
     "directory's own data_dir, a parent_path; the short name where the long one is empty; a "
     "library past the libraries",
     {{"bbs/ctrl/main.cnf", test::synchronetMainCnf(2, "../mydata/")},
      {"bbs/ctrl/file.cnf", kSynchronetFileCnf},
      {"bbs/mydata/dirs/main_util.sid", ""},
      {"bbs/other/dirs/main_games.sid", ""}},
     "bbs/ctrl/file.cnf", true, &kSynchronetCnfList,
     {{"Utilities", "%/bbs/ctrl/../mydata/dirs/main_util.sid", kLongFolder, true, {}},
      {"Games", "%/bbs/ctrl/../other/dirs/main_games.sid", "%/bbs/ctrl/../files/main_games", true,
       {}},
      {"Fido @X0CNews", "%/bbs/ctrl/../mydata/dirs/fido.sid", "%/bbs/ctrl/../mydata/fido/", false,
       {P::missingBase}}},
     {P::notAnArea}, "directory 4 is of library 6, past the list's 2 libraries"},
    {"Synchronet 3.18's file.cnf: the index looked for first, a 3.19 base there all the same; a "
     "name and a path with no NUL kept as the board keeps them; bytes after the last list; a "
     "main.cnf that ends before its data folder",
     {{"o/ctrl/FILE.CNF", kSynchronet318FileCnf},
      {"o/ctrl/MAIN.CNF", std::string(100, '\0')},
      {"o/data/dirs/oldfiles.ixb", ""},
      {"o/data/dirs/oldx.sid", ""}},
     "o/ctrl/FILE.CNF", true, &kSynchronetCnfList,
     {{"Old Files", "%/o/ctrl/../data/dirs/oldfiles.ixb", "%/o/ctrl/../data/oldfiles", true, {}},
      {"Never", "%/o/ctrl/../data/dirs/oldnever.ixb", "%/o/ctrl/../data/oldnever", false,
       {P::missingBase}},
      {std::string(40, 'L'), "%/o/ctrl/../data/dirs/oldx.sid",
       "%/o/ctrl/../data/" + std::string(63, 'p'), true, {P::nameNotText, P::nameNotText}}},
     {P::syntaxError, P::unreadable}, "3 bytes after its last list"},
    {"a text file named file.cnf is no list", {{"t/file.cnf", "notes\r\n"}}, "t/file.cnf", false,
     {}, {}, {}, ""},
    {"WWIV 5: heart and pipe codes, a folder relative to the BBS's, an absolute one, a name that "
     "is no text",
     {{"bbs/data/dirs.json", kWwivJson}, {"bbs/data/hot.dir", ""}},
     "bbs/data/dirs.json", true, &kWwivJsonList,
     {{"@X0EHot@X07 Stuff", "%/bbs/data/hot.dir", "%/bbs/dloads/hot/", true, {}},
      {"Elite @X0CRed", "%/bbs/data/ELITE.dir", kLongFolder, false, {P::missingBase}},
      {"", "%/bbs/data/num.dir", "", false, {P::nameNotText, P::missingBase}}},
     {}, ""},
    {"WWIV 4: dirs.dat's whole records; the last, cut short, passed over as WWIV passes it over",
     {{"bbs/data/dirs.dat", wwivDat("Sysop \x03" "5Only", "SYSOP", "DLOADS/SYSOP/") +
                                wwivDat("Games", "games", "C:\\WWIV\\GAMES\\") +
                                wwivDat("Cut", "cut", "dloads/cut/").substr(0, 45)},
      {"bbs/data/SYSOP.dir", ""}},
     "bbs/data/dirs.dat", true, &kWwivDatList,
     {{"Sysop @X02Only", "%/bbs/data/SYSOP.dir", "%/bbs/DLOADS/SYSOP/", true, {}},
      {"Games", "%/bbs/data/games.dir", "C:\\WWIV\\GAMES\\", false, {P::missingBase}}},
     {P::cutShort}, "record 3 cut short: 45 of 141 bytes; passed over"},
    {"Mystic 1.12: pipe codes, stale bytes past the Pascal lengths, a relative folder",
     {{"mystic/data/fbases.dat", mystic112("|15|17Blue |14Sky", "blue", "/mystic/files/blue/", "XXXX") +
                                     mystic112("Plain", "plain", "files/plain/", "JUNK")},
      {"mystic/data/blue" + kMysticExtension, ""}},
     "mystic/data/fbases.dat", true, &kMysticList,
     {{"@X1FBlue @X1ESky", "%/mystic/data/blue" + kMysticExtension, "/mystic/files/blue/", true, {}},
      {"Plain", "%/mystic/data/plain" + kMysticExtension, "%/mystic/files/plain/", false,
       {P::missingBase}}},
     {}, ""},
    {"Mystic 1.10, told by its length",
     {{"m110/data/fbases.dat", mystic110("Old Files", "old", "c:\\mystic\\files\\old\\")},
      {"m110/data/old" + kMysticExtension, ""}},
     "m110/data/fbases.dat", true, &kMysticList,
     {{"Old Files", "%/m110/data/old" + kMysticExtension, "c:\\mystic\\files\\old\\", true, {}}},
     {}, ""},
    {"Renegade: stale bytes past the Pascal lengths, a base in its download folder",
     {{"rg/data/FBASES.DAT", renegade("|12Hot |07Files", "HOTFILES", "C:\\RG\\HOT\\", 0, ">>") +
                                 renegade("Local", "LOCAL", "files/local/", 0x04, "LES")},
      {"rg/data/HOTFILES.DIR", ""},
      {"rg/files/local/LOCAL.DIR", ""}},
     "rg/data/FBASES.DAT", true, &kRenegadeList,
     {{"@X0CHot @X07Files", "%/rg/data/HOTFILES.DIR", "C:\\RG\\HOT\\", true, {}},
      {"Local", "%/rg/files/local/LOCAL.DIR", "%/rg/files/local/", true, {}}},
     {}, ""},
    {"Talisman: conferences in their order; an area with no database passed over",
     {{"tal/data/fileconfs.toml", kTalismanFileConfs},
      {"tal/data/fb_general.toml",
       "[[filearea]]\nname = \"Uploads \xE2\x80\x94 new\"\ndatabase = \"fb_uploads\"\n"
       "file_path = \"files/uploads\"\n\n"
       "[[filearea]]\nname = \"No base\"\ndatabase = \"\"\nfile_path = \"x\"\n"},
      {"tal/data/fb_retro.toml",
       "[[filearea]]\nname = \"|09Retro\"\ndatabase = \"fb_retro\"\nfile_path = \"/srv/retro\"\n"},
      {"tal/data/fb_uploads.sqlite3", ""}},
     "tal/data/fileconfs.toml", true, &kTalismanList,
     {{"Uploads - new", "%/tal/data/fb_uploads.sqlite3", "%/tal/files/uploads", true, {}},
      {"@X09Retro", "%/tal/data/fb_retro.sqlite3", "/srv/retro", false, {P::missingBase}}},
     {P::notAnArea}, "No base"},
    {"ENiGMA: the areas in JavaScript's order (index keys first), pipe codes, the tag where no "
     "name is, each the one database with its tag; values of the wrong type and storage tags not "
     "defined are findings",
     {{"bbs/config/config.hjson", kEnigmaConfig}, {"bbs/db/file.sqlite3", ""}},
     "bbs/config/config.hjson", true, &kEnigmaList,
     {{"Two", "%/bbs/db/file.sqlite3#2", "", true, {P::wrongType}},
      {"Ten", "%/bbs/db/file.sqlite3#10", "", true, {P::wrongType}},
      {"@X0CZeta @X07Files", "%/bbs/db/file.sqlite3#zeta", "%/bbs/files/retro", true, {}},
      {"alpha", "%/bbs/db/file.sqlite3#alpha", "%/bbs/files/retro", true, {}},
      {"Bad", "%/bbs/db/file.sqlite3#bad", "", true, {P::wrongType, P::wrongType}},
      {"List", "%/bbs/db/file.sqlite3#list", "", true, {P::wrongType}}},
     {P::wrongType}, "area 'broken'"},
    {"ENiGMA: the database under paths.db, relative to the board's root; not there",
     {{"e/config/my.hjson", "paths: { db: \"data/db/\" }\nfileBase: { areas: { only: { name: \"Only\" } } }\n"}},
     "e/config/my.hjson", true, &kEnigmaList,
     {{"Only", "%/e/data/db/file.sqlite3#only", "", false, {P::missingBase}}}, {}, ""},
    {"an HJSON file of no file base is no area list",
     {{"config/config.hjson", "general: { boardName: \"Test\" }\n"}}, "config/config.hjson", false, {},
     {}, {}, ""},
#ifndef _WIN32
    {"Maximus 3.x: areas in their blocks, paths under the list's folder and found the DOS way",
     {{"max/filearea.ctl", kMaximusCtl},
      {"max/File/Util/files.bbs", "PKZ204G.EXE PKZIP\r\n"},
      {"Lists/cd1.lst", "README.TXT Read me\r\n"},
      {"max/file/empty/.keep", ""}},
     "max/filearea.ctl", true, &kMaximusList,
     {{"100% Utilities", "%/max/File/Util/files.bbs", "%/max/File/Util", true, {}},
      {"Walnut Creek", "%/max/../Lists/cd1.lst", "/cdrom/files", true, {}},
      {"Empty", "%/max/file/empty/FILES.BBS", "%/max/file/empty", false, {P::missingBase}}},
     {P::notAnArea, P::syntaxError}, "line 18: area '4' names no Download folder"},
#else
    // A file system blind to case holds one folder for "File" and "file".
    {"Maximus 3.x: areas in their blocks, paths under the list's folder",
     {{"max/filearea.ctl",
       "% FILEAREA.CTL\r\nFileArea 1\r\n\tDesc\tUtilities\r\n\tDownload\tFile\\Util\\\r\n"
       "End FileArea\r\n"},
      {"max/File/Util/FILES.BBS", "PKZ204G.EXE PKZIP\r\n"}},
     "max/filearea.ctl", true, &kMaximusList,
     // Windows opens the DOS path as it is written.
     {{"Utilities", "%/max/File\\Util\\FILES.BBS", "%/max/File\\Util\\", true, {}}}, {}, ""},
#endif
    {"Maximus NG: paths under sys_path, two areas of one folder, a FILES.BBS in another case, "
     "values of the wrong type",
     {{"ng/config/areas/file/areas.toml", kMaximusNgToml},
      {"ng/config/maximus.toml", "[maximus]\nname = \"NG\"\nsys_path = \"max\"\n"},
      {"ng/max/files/up/FILES.BBS", "A.ZIP\n"},
      {"ng/max/files/util/Files.Bbs", "B.ZIP\n"}},
     "ng/config/areas/file/areas.toml", true, &kMaximusNgList,
     {{"@X0CUploads", "%/ng/config/areas/file/../../../max/files/up/FILES.BBS",
       "%/ng/config/areas/file/../../../max/files/up", true, {}},
      {"Utilities", "%/ng/config/areas/file/../../../max/files/util/" + kNgUtilListing,
       "%/ng/config/areas/file/../../../max/files/util", true, {}},
      {"Maximus files", "/srv/lists/max.bbs", "%/ng/config/areas/file/../../../max/files/util",
       false, {P::missingBase}},
      {"", "%/ng/config/areas/file/../../../max/files/up/FILES.BBS",
       "%/ng/config/areas/file/../../../max/files/up", true, {P::nameNotText}}},
     {P::notAnArea}, "area 5 '4': a download or filelist that is not text"},
    {"Maximus NG: without config/maximus.toml, paths under the install root",
     {{"root/config/areas/file/areas.toml", "[[area]]\ndescription = \"A\"\ndownload = \"a\"\n"}},
     "root/config/areas/file/areas.toml", true, &kMaximusNgList,
     {{"A", "%/root/config/areas/file/../../../a/FILES.BBS", "%/root/config/areas/file/../../../a",
       false, {P::missingBase}}},
     {}, ""},
    {"an empty list has no areas",
     {{"e/fbases.dat", ""}}, "e/fbases.dat", true, &kMysticList, {}, {}, ""},
    {"a text file that is no area list", {{"notes.txt", "Files of the week\r\n"}}, "notes.txt",
     false, {}, {}, {}, ""},
    {"a configuration of the tool's own is no area list",
     {{"zel_cnt.cfg", "@X0EFiles\r\n\r\n\r\n\r\n\r\nareas/utils.lst                 Utilities\r\n"}},
     "zel_cnt.cfg", false, {}, {}, {}, ""},
    {"records named fbases.dat whose lengths are past every field are none",
     {{"junk/fbases.dat", std::string(700, '\xFF')}}, "junk/fbases.dat", false, {}, {}, {}, ""},
#ifndef _WIN32
    {"a board made under DOS: its base found whatever the case of its name",
     {{"dos/data/FBASES.DAT", renegade("Uploads", "UPLOADS", "C:\\DOS\\UP\\", 0)},
      {"dos/data/uploads.dir", ""}},
     "dos/data/FBASES.DAT", true, &kRenegadeList,
     {{"Uploads", "%/dos/data/uploads.dir", "C:\\DOS\\UP\\", true, {}}},
     {}, ""},
#endif
};

// Writes each case's files, then has expectList read the list.
TEST(AreaLists, EachKindGivesItsAreasInTheBoardsOrder) {
    for (const AreaListCase& c : kAreaListCases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because a reader also looks at files beside the list: a
        // main.ini or a base left from another case would change the result.
        test::TempFolder folder;
        for (const auto& [name, bytes] : c.files) {
            // The part before the last slash is the folder to make first: "bbs/ctrl/main.ini"
            // needs "bbs/ctrl". A name without a slash, such as "notes.txt", lies in the test's
            // folder, which is already there.
            std::size_t slash = name.rfind('/');
            if (slash != std::string::npos) test::makeFolders(folder / name.substr(0, slash));
            test::writeFile(folder / name, bytes);
        }
        expectList(c, folder.path);
    }
}

// Synchronet's INI read once: each line its own reader cannot read, with
// its line and its words, passed over as Synchronet passes it over (the keys
// after it in the section before it); a section of a name taken, which the
// board would take as the earlier one, loads no list. Keys repeated, which
// Synchronet reads the first of, are none. A line of main.ini names that
// file, and the areas are read.
struct IniErrorCase {
    // Shown with any failure in the row, to tell which one it was.
    const char* what;
    std::string fileIni;
    // An empty text means that no main.ini is written at all, which is not the same as writing an
    // empty one.
    std::string mainIni;       // none where empty
    // Compared in full, unlike the listDetail of the table above. At most one "%" may stand in it,
    // since only the first is replaced.
    std::string detail;        // the first list finding's, "%" for the folder; empty for none
    // How many areas must be read in spite of the error. It is not looked at where the list does
    // not load.
    std::size_t areas;
    // Last in the struct and with a default, so that only the rows whose list is refused have to
    // state it.
    bool loaded = true;        // false: the run error's detail is `detail`
};

const IniErrorCase kIniErrorCases[] = {
    {"a section line with no ']'", "[lib:Main]\n\tcode_prefix=\n[dir:Main:A\n[dir:Main:B]\n", "",
     "line 3: unmatched '['; passed over, as Synchronet does", 1},
    {"a line that is neither section, comment nor key", "[lib:Main]\r\n; c\r\n  code_prefix \r\n",
     "", "line 3: '=' character not found in line; passed over, as Synchronet does", 0},
    {"a section of an earlier one's name, exactly", "[lib:Main]\n[dir:Main:A]\n[dir:Main:A]\n", "",
     "cannot load area list '%/ctrl/file.ini': line 3: duplicate section name '[dir:Main:A]'", 0,
     false},
    {"a section of the name of a key read before the first section",
     "path=x\n[lib:Main]\n[ path ]\n", "",
     "cannot load area list '%/ctrl/file.ini': line 3: duplicate section name '[path]'", 0, false},
    {"a name shadowed by a description before the first section takes no name",
     "description=d\nname=n\n[name]\n[lib:Main]\n[dir:Main:A]\n", "", "", 1},
    {"names differing in case, keys repeated and keys of no value are no error",
     "[lib:Main]\ncode_prefix=\ncode_prefix=x\n=v\n[dir:Main:A]\n[DIR:Main:A]\npath=\n", "", "",
     2},
    {"main.ini's line names it; the areas are read all the same",
     "[lib:Main]\n[dir:Main:A]\n", "[dir]\ndata\n",
     "'%/ctrl/main.ini' line 2: '=' character not found in line; passed over, as Synchronet does",
     1},
};

// Reads each row's file.ini, with its main.ini where it has one. A row either must end in a run
// error or must load with at most one detail to compare; the two paths part at `loaded`.
TEST(AreaLists, SynchronetsIniErrorsGiveTheirLineAndWords) {
    for (const IniErrorCase& c : kIniErrorCases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        test::makeFolders(folder / "ctrl");
        test::writeFile(folder / "ctrl/file.ini", c.fileIni);
        if (!c.mainIni.empty()) test::writeFile(folder / "ctrl/main.ini", c.mainIni);
        std::string detail = c.detail;
        // Puts the real folder into the expected text before either path uses it, as a run error
        // and a finding about main.ini both quote the full path.
        std::size_t mark = detail.find('%');
        if (mark != std::string::npos) detail.replace(mark, 1, folder.path);
        AreaList list;
        // For a list that must be refused, only the error is checked; `list` is not read
        // afterwards.
        if (!c.loaded) {
            try {
                readAreaList(folder / "ctrl/file.ini", list);
                // Reached only if nothing was thrown. It records the failure without leaving the
                // test, so the remaining rows still run.
                ADD_FAILURE() << "loaded";
            } catch (const RunError& error) {
                EXPECT_EQ(error.code, kDosGeneralFailure);
                EXPECT_EQ(error.point, FailurePoint::readConfig);
                EXPECT_EQ(error.detail, detail);
            }
            continue;
        }
        // Here an ASSERT stands in the test itself, so a failure ends the whole test and skips the
        // rows after it, unlike the ones in expectList.
        ASSERT_TRUE(readAreaList(folder / "ctrl/file.ini", list));
        // Compares addresses: the reader is expected to hand out the shared row of the kind and
        // not a copy of it.
        EXPECT_EQ(list.kind, &kSynchronetList);
        // An empty detail asks for more than no check: the list must have no finding of its own.
        if (detail.empty()) {
            EXPECT_TRUE(list.findings.empty());
        } else {
            // Keeps the index in the two lines below it valid.
            ASSERT_FALSE(list.findings.empty());
            EXPECT_EQ(list.findings[0].problem, AreaProblem::syntaxError);
            EXPECT_EQ(list.findings[0].detail, detail);
        }
        EXPECT_EQ(list.areas.size(), c.areas);
    }
}

// Every kind is read by at least one case above, a list of its own layout;
// the run names every kind, a board's files together.
TEST(AreaLists, EveryKindHasItsCaseAndIsNamed) {
    // Goes by the program's own table of kinds, so adding a kind there makes this test fail until
    // it has a case above and a place in the sentence below.
    for (const AreaListKindRow* kind : kAreaListKinds) {
        bool tested = false;
        // Only a case that is read as a list counts. The files that are refused have no kind and
        // prove nothing about a reader.
        for (const AreaListCase& c : kAreaListCases) tested = tested || (c.known && c.kind == kind);
        EXPECT_TRUE(tested) << kind->name;
        // Boards and file names are looked for one by one, so a failure tells which kind is left
        // out; the full comparison at the end then fixes order and wording.
        EXPECT_NE(areaListKindsNamed().find(std::string(kind->board) + "'s"), std::string::npos)
            << kind->name;
        EXPECT_NE(areaListKindsNamed().find(kind->fileName), std::string::npos) << kind->name;
    }
    // The whole sentence, to be changed along with the table of kinds. File names shared by two
    // boards appear once, as with "Mystic's or Renegade's fbases.dat".
    EXPECT_EQ(areaListKindsNamed(),
              "Synchronet's file.ini or file.cnf, WWIV's dirs.json or dirs.dat, Mystic's or "
              "Renegade's fbases.dat, Talisman's fileconfs.toml, ENiGMA's config.hjson, Maximus's "
              "filearea.ctl, Maximus NG's areas.toml");
}

// A list that cannot be read stops the run where the configuration is read,
// with the list's path and the reason.
TEST(AreaLists, AListThatCannotBeReadIsARunError) {
    test::TempFolder folder;
    // A list that can be read as it is, so that the third row fails through its replaced read and
    // for no other reason.
    test::writeFile(folder / "file.ini", "[lib:Main]\n");
    struct {
        std::string path;
        // The errno that the read is to fail with; 0 leaves the real read in place.
        int readError;
        int code;
    } cases[] = {
        {folder / "missing.ini", 0, kDosFileNotFound},
        {folder / "gone/file.ini", 0, kDosPathNotFound},
        {folder / "file.ini", EIO, runErrorCode(EIO)},
    };
    for (const auto& c : cases) {
        // Replaces the read service for this row. The function sets EIO itself and does not use
        // the row's number, so a row with another errno would need a function of its own.
        // Returning -1 with errno set is how read() reports a failure.
        if (c.readError != 0) {
            fileServices.read = [](int, void*, std::size_t) -> ssize_t {
                errno = EIO;
                return -1;
            };
        }
        AreaList list;
        try {
            readAreaList(c.path, list);
            ADD_FAILURE() << c.path << " was read";
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, c.code) << c.path;
            EXPECT_EQ(error.point, FailurePoint::readConfig) << c.path;
            // Looks for the path in its quotes, so that a longer path which merely contains it
            // would not pass.
            EXPECT_NE(error.detail.find("'" + c.path + "'"), std::string::npos) << error.detail;
        }
        // The services are shared by the whole program, so the real ones must be put back before
        // the next row or test reads a file. This line is reached both after a caught run error
        // and after a read that succeeded against expectation.
        fileServices = systemFileServices();
    }
}

// A file.cnf that ends inside one of its lists is one the board could not
// load: a run error where the configuration is read, not fewer areas.
struct CnfCutCase {
    // The row's name, shown with a failure.
    const char* what;
    std::string bytes;
    // The end of the error's detail, after the list's path and a colon.
    std::string why;
};

// The whole file of three directories, and where its directories start.
const std::string kThreeDirectories = test::synchronetCnf(
    {{"Main", "", ""}}, {{0, "A", "", "A", ""}, {0, "B", "", "B", ""}, {0, "C", "", "C", ""}});
// Counted back from the end of the file: the three directories of 579 bytes are followed by the
// two-byte count of the text sections and one such record of 107 bytes, so they start 1846 bytes
// before the end. If the fixture writes anything else after the directories, this has to change
// with it.
const std::size_t kDirectoriesAt = kThreeDirectories.size() - 2 - 107 - 3 * 579;

// The count of directories is the two bytes just before the first of them, low byte first, so
// 0xFFFF is the largest it can hold. `bytes` is a copy, which leaves kThreeDirectories as it was
// for the other rows. The offset is right only for a file laid out like that one.
std::string withDirectoryCount(std::string bytes, unsigned count) {
    test::putLittle(bytes, kDirectoriesAt - 2, count, 2);
    return bytes;
}

// The numbers follow from the layout. Cutting 579 + 200 bytes after the start of the directories
// leaves 200 bytes of the second. With a count of 4, the fourth record finds only the 2 + 107 =
// 109 bytes that follow the third. A count of 65535 stops at the same place, so the size of the
// count makes no difference to where reading ends.
const CnfCutCase kCnfCutCases[] = {
    {"an empty file", "", "it ends in its header (0 of 152 bytes)"},
    {"a header cut short", std::string(100, '\0'), "it ends in its header (100 of 152 bytes)"},
    {"the header alone", std::string(152, '\0'),
     "it ends before the count of its extractable file types"},
    {"a directory cut short", kThreeDirectories.substr(0, kDirectoriesAt + 579 + 200),
     "it ends in its directories, record 2 of 3 (200 of 579 bytes)"},
    {"the last byte gone", kThreeDirectories.substr(0, kThreeDirectories.size() - 1),
     "it ends in its text sections, record 1 of 1 (106 of 107 bytes)"},
    {"a count of directories past those there", withDirectoryCount(kThreeDirectories, 4),
     "it ends in its directories, record 4 of 4 (109 of 579 bytes)"},
    {"a count far past the file", withDirectoryCount(kThreeDirectories, 0xFFFF),
     "it ends in its directories, record 4 of 65535 (109 of 579 bytes)"},
};

// Each cut file must be refused with the exact place where it ends. After the rows, the opposite
// case is tried: a count that is too small.
TEST(AreaLists, AFileCnfCutShortIsARunError) {
    for (const CnfCutCase& c : kCnfCutCases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        test::writeFile(folder / "file.cnf", c.bytes);
        AreaList list;
        try {
            readAreaList(folder / "file.cnf", list);
            // Gives the number of areas, to show how much of the cut file was taken for a whole
            // list.
            ADD_FAILURE() << "read, " << list.areas.size() << " areas";
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, kDosGeneralFailure);
            EXPECT_EQ(error.point, FailurePoint::readConfig);
            // `/` binds more tightly than `+`, so the folder and file name are joined into one
            // path before the text is put around it.
            EXPECT_EQ(error.detail, "cannot load area list '" + folder / "file.cnf" + "': " + c.why);
        }
    }
    // A count of directories short of those there leaves bytes after the
    // last list: the board loads it, and the check says so.
    test::TempFolder folder;
    // The third directory is still in the file but no longer counted, so reading ends before the
    // file does.
    test::writeFile(folder / "file.cnf", withDirectoryCount(kThreeDirectories, 2));
    AreaList list;
    // No run error here: the list must load and carry the finding. How many bytes are left over is
    // not checked.
    ASSERT_TRUE(readAreaList(folder / "file.cnf", list));
    ASSERT_FALSE(list.findings.empty());
    EXPECT_EQ(list.findings[0].problem, AreaProblem::syntaxError);
}

// The shared folder's real lists and boards, where it is there.
struct RealArea {
    // Compared in full, with colour codes already turned into the form the program uses.
    std::string description;
    std::string base;  // under the shared folder; empty where not looked at
    // Checked even where `base` is left empty.
    bool baseThere;
};

// A real list and what is known of it: totals over all of its areas, and a closer look at a few.
struct RealList {
    std::string list;
    const AreaListKindRow* kind;
    // Checked before any index in `areas` is used, so those indexes must be below it.
    std::size_t count;
    // Indexes count from 0: the last area of a list of 13 is 12.
    std::vector<std::pair<std::size_t, RealArea>> areas;  // some of them, by index
    // Counted over every area of the list, not only those named in `areas`.
    std::size_t missingBases;
};

// The lists under "area-lists" stand there without their boards, so in those rows the count of
// missing bases equals the count of areas. The other rows belong to folders with bases in them,
// where only some or none are missing. Paths keep the ".." that the reader puts in them, as in the
// table above.
const RealList kRealLists[] = {
    {"area-lists/sbbs_stock_file.ini", &kSynchronetList, 13,
     {{0, {"BBS Related", "area-lists/../data/dirs/bbs.sid", false}},
      {12, {"User to User Transfers", "", false}}}, 13},
    {"area-lists/naclcon_file.ini", &kSynchronetList, 18,
     {{12, {"User to User Transfers", "", false}},
      {13, {"Phrack Magazine", "area-lists/../data/dirs/arch_phrack.sid", false}},
      {16, {"Underground Zines - 2600, Blacklisted! 411, and more", "", false}},
      {17, {"Warez", "area-lists/../data/dirs/warez_warez.sid", false}}}, 18},
    {"area-lists/wwiv_testdata_dirs.dat", &kWwivDatList, 42,
     {{0, {"Inbound", "area-lists/inbound.dir", false}},
      {24, {"Alien's Supply Bay", "", false}},
      {41, {"xenos' Black Hole: The Void", "", false}}}, 42},
    {"area-lists/mystic_eclipse_fbases.dat", &kMysticList, 1,
     {{0, {"Uploads", "", false}}}, 1},
    {"area-lists/renegade_FBASES.DAT", &kRenegadeList, 1,
     {{0, {"Test File Area #1", "area-lists/TESTFA1.DIR", false}}}, 1},
    {"synchronet-3.21/ctrl/file.ini", &kSynchronetList, 4,
     {{1, {"Mixed Files", "synchronet-3.21/ctrl/../data/dirs/mixed.sid", true}},
      {3, {"Drift Files", "synchronet-3.21/ctrl/../data/dirs/drift.sid", true}}}, 0},
    {"wwiv-5/data/dirs.json", &kWwivJsonList, 5,
     {{1, {"Mixed Files: 12 of them", "wwiv-5/data/mixed.dir", true}},
      {4, {"Scale 2000", "wwiv-5/data/scale2k.dir", false}}}, 1},
    {"wwiv-5/data/dirs.dat", &kWwivDatList, 5,
     {{1, {"Mixed Files: 12 of them", "wwiv-5/data/mixed.dir", true}}}, 1},
    {"mystic-1.12a39/fbases.dat", &kMysticList, 8,
     {{0, {"Uploads", "mystic-1.12a39/uploads" + kMysticExtension, false}},
      {7, {"TICAREA", "", true}}}, 1},
    {"mystic-1.12a45/fbases.dat", &kMysticList, 8,
     {{2, {"Twelve files of mixed sizes, one long name", "", true}}}, 1},
    {"enigma-0.5/config/config.hjson", &kEnigmaList, 7,
     {{0, {"Empty area", "enigma-0.5/db/file.sqlite3#empty_area", true}},
      {4, {"Two storage tags", "enigma-0.5/db/file.sqlite3#multi_area", true}},
      {6, {"Edge cases", "enigma-0.5/db/file.sqlite3#edge_area", true}}}, 0},
    {"area-lists/maximus3_filearea.ctl", &kMaximusList, 4,
     {{0, {"Unchecked uploads", "area-lists/File\\Uncheck/FILES.BBS", false}},
      {1, {"New Files", "area-lists/File\\NewUp\\FILES.BBS", false}},
      {3, {"Maximus-related files", "area-lists/File\\Max\\FILES.BBS", false}}}, 4},
    {"area-lists/maximusng_legacy_filearea.ctl", &kMaximusList, 4,
     {{0, {"Unchecked uploads", "area-lists/spool/file/uncheck/FILES.BBS", false}},
      {2, {"General Utilities", "area-lists/spool/file/util/FILES.BBS", false}}}, 4},
    // Its last two areas share one folder.
    {"area-lists/maximusng_areas.toml", &kMaximusNgList, 4,
     {{0, {"Unchecked uploads", "area-lists/../../../data/files/uncheck/FILES.BBS", false}},
      {2, {"General Utilities", "area-lists/../../../data/files/util/FILES.BBS", false}},
      {3, {"Maximus-related files", "area-lists/../../../data/files/util/FILES.BBS", false}}}, 4},
    {"synchronet-3.19/ctrl/file.cnf", &kSynchronetCnfList, 5,
     {{0, {"Empty Files", "synchronet-3.19/ctrl/../data/dirs/empty.sid", true}},
      {1, {"Mixed Files", "synchronet-3.19/ctrl/../data/dirs/mixed.sid", true}},
      {3, {"Drift Files", "synchronet-3.19/ctrl/../data/dirs/drift.sid", true}},
      {4, {"Spare Files", "synchronet-3.19/ctrl/../data/dirs/ot_spare.sid", false}}}, 1},
    {"synchronet-3.18/ctrl/file.cnf", &kSynchronetCnfList, 4,
     {{0, {"Empty Files", "synchronet-3.18/ctrl/../data/dirs/empty318.ixb", false}},
      {1, {"Mixed Files", "synchronet-3.18/ctrl/../data/dirs/mixed318.ixb", true}},
      {2, {"Removed Files", "synchronet-3.18/ctrl/../data/dirs/removed318.ixb", true}},
      {3, {"Spare Files", "synchronet-3.18/ctrl/../data/dirs/ot_spare.ixb", false}}}, 2},
    {"area-lists/sbbs319b_stock_file.cnf", &kSynchronetCnfList, 13,
     {{0, {"BBS Related", "area-lists/../data/dirs/bbs.sid", false}},
      {12, {"User to User Transfers", "area-lists/../data/dirs/user.sid", false}}}, 13},
    {"area-lists/sbbs318b_stock_file.cnf", &kSynchronetCnfList, 13,
     {{0, {"BBS Related", "area-lists/../data/dirs/bbs.ixb", false}},
      {10, {"Blind Uploads", "area-lists/../data/dirs/uploads.ixb", false}}}, 13},
    {"talisman/fileconfs.toml", &kTalismanList, 8,
     {{0, {"empty", "talisman/fb_empty.sqlite3", false}},
      {2, {"mixed", "talisman/fb_mixed.sqlite3", true}}}, 1},
};

// Reads the real lists, then some files that lie near them and must be refused.
TEST(AreaLists, RealListsAndBoardsGiveTheirAreas) {
    const std::string boards = test::boardsFolder();
    // SOURCES.md marks the shared folder as present. Without it the test is skipped and not
    // failed, so it can run on a machine that lacks the folder.
    if (!test::fileExists(boards + "/SOURCES.md"))
        GTEST_SKIP() << "no real boards at " << boards << "; this test needs that folder";
    for (const RealList& c : kRealLists) {
        SCOPED_TRACE(c.list);
        AreaList list;
        ASSERT_TRUE(readAreaList(boards + "/" + c.list, list));
        EXPECT_EQ(list.kind->name, std::string(c.kind->name));
        // Looks at the findings of the list itself. Those of single areas, such as a missing base,
        // are covered by the count below.
        EXPECT_TRUE(list.findings.empty());
        // Has to stop on a wrong count, as the areas are then picked by index.
        ASSERT_EQ(list.areas.size(), c.count);
        std::size_t missing = 0;
        // Adds one for each area whose base is not there.
        for (const BoardArea& area : list.areas) missing += area.baseThere ? 0 : 1;
        EXPECT_EQ(missing, c.missingBases);
        for (const auto& [index, expected] : c.areas) {
            const BoardArea& area = list.areas[index];
            EXPECT_EQ(area.description, expected.description) << index;
            EXPECT_EQ(area.baseThere, expected.baseThere) << index;
            // An empty base in the table means that the path is not checked, not that it should be
            // empty.
            if (!expected.base.empty()) {
                EXPECT_EQ(area.basePath, boards + "/" + expected.base) << index;
            }
        }
    }
    // Files of the boards that are no list of areas.
    for (const char* other : {"area-lists/mystic_eclipse_mystic.dat", "area-lists/wwiv_testdata_dirs.cnf",
                              "area-lists/sbbs319b_stock_main.cnf",
                              "talisman/fb_general.toml", "SOURCES.md"}) {
        // These must be turned down by returning false, without a run error. They include near
        // relatives of real lists: Talisman's file of one conference, which is TOML as well, and
        // Synchronet's main.cnf.
        AreaList list;
        EXPECT_FALSE(readAreaList(boards + "/" + other, list)) << other;
    }
}

// The last stock file.cnf and the file.ini Synchronet made of it, beside each
// other: the same directories in the same order, with the same names, bases
// and folders.
TEST(AreaLists, TheLastStockFileCnfGivesTheAreasOfItsFileIni) {
    const std::string lists = test::boardsFolder() + "/area-lists";
    // Asks for the file.cnf itself and not for SOURCES.md. Once it is there, the file.ini beside
    // it must be there too, or the test fails.
    if (!test::fileExists(lists + "/sbbs_pre320_stock_file.cnf"))
        GTEST_SKIP() << "no real boards at " << lists << "; this test needs that folder";
    AreaList cnf, ini;
    ASSERT_TRUE(readAreaList(lists + "/sbbs_pre320_stock_file.cnf", cnf));
    ASSERT_TRUE(readAreaList(lists + "/sbbs_pre320_converted_file.ini", ini));
    // Makes sure that the two files went through different readers; otherwise their agreement
    // would say nothing.
    EXPECT_EQ(cnf.kind, &kSynchronetCnfList);
    EXPECT_EQ(ini.kind, &kSynchronetList);
    EXPECT_TRUE(cnf.findings.empty());
    // The `u` keeps the comparison between unsigned numbers. With the next line it also makes the
    // indexes below valid for both lists.
    ASSERT_EQ(cnf.areas.size(), 13u);
    ASSERT_EQ(ini.areas.size(), cnf.areas.size());
    for (std::size_t i = 0; i < cnf.areas.size(); ++i) {
        SCOPED_TRACE("area " + std::to_string(i + 1));
        EXPECT_EQ(cnf.areas[i].description, ini.areas[i].description);
        // The paths can be equal as text because both lists lie in the same folder, and relative
        // paths are built from the folder of the list.
        EXPECT_EQ(cnf.areas[i].basePath, ini.areas[i].basePath);
        EXPECT_EQ(cnf.areas[i].folderPath, ini.areas[i].folderPath);
    }
    // Two readers that went wrong in the same way would still agree with each other, so the first
    // and last names are also checked against fixed text.
    EXPECT_EQ(cnf.areas[0].description, "BBS Related");
    EXPECT_EQ(cnf.areas[12].description, "User to User Transfers");
}

}  // namespace
}  // namespace zel

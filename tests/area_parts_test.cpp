// What every kind of area list shares: a board's name as the report's text,
// paths as the boards write them, text between UTF-8 and code page 437, and
// an area's folder compared with the files its base lists.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "areas/list_parts.h"
#include "test_support.h"
#include "textio/code_page.h"
#include "textio/file_services.h"
#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {
namespace {

TEST(AreaNames, NamesBecomeTheReportsCodePage437AndColours) {
    struct {
        const char* what;
        std::string name;
        TextEncoding encoding;
        unsigned codes;
        std::string description;
        bool notText;
    } cases[] = {
        {"pipe foreground, then background", "|04Red|20 on red", TextEncoding::codePage437,
         kPipeCodes, "@X04Red@X44 on red", false},
        {"Mystic's blinking backgrounds", "|24X", TextEncoding::codePage437,
         kPipeCodes | kPipeBlinkCodes, "@X8BX", false},
        {"a pipe past 23 where the board has none is text", "|24X", TextEncoding::codePage437,
         kPipeCodes, "|24X", false},
        {"codes of another board are text", "A|12B", TextEncoding::codePage437, kCtrlACodes,
         "A|12B", false},
        {"Ctrl-A background and foreground, the brightness kept", "\x01" "1\x01wWhite on red",
         TextEncoding::codePage437, kCtrlACodes, "@X4FWhite on red", false},
        {"Ctrl-A normal, then bright", "\x01nGrey \x01hWhite", TextEncoding::codePage437,
         kCtrlACodes, "@X07Grey @X0FWhite", false},
        {"a Ctrl-A code that sets no colour is dropped", "\x01lName", TextEncoding::codePage437,
         kCtrlACodes, "Name", false},
        {"a colour with no text after it is not written", "Name|12", TextEncoding::codePage437,
         kPipeCodes, "Name", false},
        {"a control byte is dropped, and no text", "Na\x07me", TextEncoding::codePage437, 0,
         "Name", true},
        {"UTF-8 as code page 437, the nearest where it has none",
         "Caf\xC3\xA9 \xE2\x80\x9CQ\xE2\x80\x9D \xC5\x81\xC3\xB3" "d\xC5\xBA\xE2\x80\xA6",
         TextEncoding::utf8, 0, "Caf\x82 \"Q\" L\xA2" "dz...", false},
        {"bytes that are no UTF-8", "A\xFF" "B", TextEncoding::utf8, 0, "A?B", true},
        {"either: code page 437 where the bytes are no UTF-8", "\xC4\xC4 Box", TextEncoding::either,
         0, "\xC4\xC4 Box", false},
        {"cut at the description's length", std::string(300, 'A'), TextEncoding::codePage437, 0,
         std::string(kAreaDescriptionMax, 'A'), false},
        {"a colour code is cut whole or not at all", std::string(220, 'A') + "|12BCD",
         TextEncoding::codePage437, kPipeCodes, std::string(220, 'A'), false},
    };
    for (const auto& c : cases) {
        bool notText = false;
        EXPECT_EQ(areaDescription(c.name, c.encoding, c.codes, notText), c.description) << c.what;
        EXPECT_EQ(notText, c.notText) << c.what;
    }
}

// Paths as the boards join them: an absolute name, on a drive too, stays as
// it is; "." adds nothing; a separator is added only where none ends the folder.
TEST(AreaPaths, JoinedAndComparedAsTheBoardsDo) {
    struct {
        std::string folder, name, joined;
        bool absolute;
    } const joins[] = {
        {"ctrl", "main.ini", "ctrl/main.ini", false},
        {"ctrl/", "main.ini", "ctrl/main.ini", false},
        {"C:\\BBS\\", "FILES", "C:\\BBS\\FILES", false},
        {".", "dirs", "dirs", false},
        {"", "dirs", "dirs", false},
        {"ctrl", "", "ctrl", false},
        {"ctrl", "/home/bbs", "/home/bbs", true},
        {"ctrl", "\\BBS", "\\BBS", true},
        {"ctrl", "c:FILES", "c:FILES", true},
        {"ctrl", "1:FILES", "ctrl/1:FILES", false},
    };
    for (const auto& c : joins) {
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
        EXPECT_EQ(isAbsolutePath(c.name), c.absolute) << c.name;
    }
    EXPECT_TRUE(startsWithDrive("Z:"));
    EXPECT_FALSE(startsWithDrive("Z"));
    EXPECT_FALSE(startsWithDrive("@:"));
    EXPECT_TRUE(nameEndsWith("renegade_FBASES.DAT", "fbases.dat"));
    EXPECT_TRUE(nameEndsWith("FILE.INI", "file.ini"));
    EXPECT_FALSE(nameEndsWith("ini", "file.ini"));
    EXPECT_FALSE(nameEndsWith("file.ini.bak", "file.ini"));
    EXPECT_EQ(lowerCase("Main_\xC4X"), "main_\xC4x");
    EXPECT_EQ(lastName("ctrl/sub/file.ini"), "file.ini");
    EXPECT_EQ(lastName("file.ini"), "file.ini");
}

// UTF-8 into code page 437 and back: each character code page 437 has is
// itself, the others the nearest; bytes that are no UTF-8 are "?".
TEST(AreaNames, Utf8AndCodePage437BothWays) {
    struct {
        std::string utf8, codePage437;
        bool valid;
    } const cases[] = {
        {"plain", "plain", true},
        {"Caf\xC3\xA9 \xE2\x94\x80", "Caf\x82 \xC4", true},
        {"\xE2\x80\x94\xE2\x80\xA6\xE2\x82\xAC", "-...EUR", true},
        {"\xC5\x81\xC3\xB5", "Lo", true},
        {"\xF0\x9F\x98\x80", "?", true},
        {"a\xFF"
         "b",
         "a?b", false},
        {"\xC0\x80", "??", false},
        {"\xED\xA0\x80", "???", false},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(codePage437FromUtf8(c.utf8, out), c.valid) << c.utf8;
        EXPECT_EQ(out, c.codePage437) << c.utf8;
        EXPECT_EQ(isUtf8(c.utf8), c.valid) << c.utf8;
    }
    std::string every;
    for (int byte = 0x20; byte < 0x100; ++byte) every += static_cast<char>(byte);
    std::string back;
    EXPECT_TRUE(codePage437FromUtf8(utf8FromCodePage437Text(every), back));
    EXPECT_EQ(back, every);
    EXPECT_EQ(utf8FromCodePage437Text("\x01\x82"), "\x01\xC3\xA9");
}

// One area whose folder differs from its base in each way once: a file
// listed and gone, one there and not listed, one of another size; names
// matched without regard to case, the exact one first, a long one by the
// form Synchronet's index shortens it to; dot files and folders are no
// files of the area.
TEST(AreaDisk, TheDiskComparedWithTheBase) {
    test::TempFolder folder;
    test::writeFile(folder / "A.ZIP", std::string(100, 'a'));
    test::writeFile(folder / "B.ZIP", std::string(200, 'b'));
    test::writeFile(folder / "C.ZIP", "c");
    test::writeFile(folder / ".hidden", "h");
    test::makeFolders(folder / "sub");
    // A name past 64 characters, as Synchronet's index shortens it.
    const std::string longName = std::string(70, 'L') + ".gz";
    test::writeFile(folder / longName, "long");
    std::vector<ListedFile> base = {{"a.zip", 100, 1, ""}, {"B.ZIP", 250, 2, ""}, {"D.ZIP", 5, 3, ""},
                                    {longName.substr(0, 61) + ".gz", 4, 5, ""}};
#ifndef _WIN32
    test::writeFile(folder / "e.txt", "12");
    test::writeFile(folder / "E.TXT", "1234");
    base.push_back({"E.TXT", 4, 4, ""});
#endif
    DiskComparison comparison = compareDiskWithBase(base, folder.path);
    ASSERT_TRUE(comparison.folderRead);
    EXPECT_EQ(comparison.notInFolder.count, 1);
    ASSERT_EQ(comparison.notInFolder.first.size(), 1u);
    EXPECT_EQ(comparison.notInFolder.first[0].name, "D.ZIP");
    ASSERT_EQ(comparison.sizeDiffers.count, 1);
    EXPECT_EQ(comparison.sizeDiffers.first[0].name, "B.ZIP");
    EXPECT_EQ(comparison.sizeDiffers.first[0].record, 2);
    EXPECT_EQ(comparison.sizeDiffers.first[0].inBase, 250);
    EXPECT_EQ(comparison.sizeDiffers.first[0].onDisk, 200);
#ifndef _WIN32
    EXPECT_EQ(comparison.notListed.first, (std::vector<std::string>{"C.ZIP", "e.txt"}));
    EXPECT_EQ(comparison.bytesOfListedOnDisk, 308);
#else
    EXPECT_EQ(comparison.notListed.first, std::vector<std::string>{"C.ZIP"});
    EXPECT_EQ(comparison.bytesOfListedOnDisk, 304);
#endif

    // Of many differences of a kind, all are counted and the first 20 kept,
    // the folder's in the order of their names.
    test::TempFolder many;
    for (int i = 0; i < 25; ++i) test::writeFile(many / ("F" + std::to_string(100 + i)), "");
    DiskComparison crowded = compareDiskWithBase({}, many.path);
    EXPECT_EQ(crowded.notListed.count, 25);
    ASSERT_EQ(crowded.notListed.first.size(), kSamplesKept);
    EXPECT_EQ(crowded.notListed.first.back(), "F119");

    DiskComparison gone = compareDiskWithBase({{"A.ZIP", 1, 1, ""}}, folder / "gone");
    EXPECT_FALSE(gone.folderRead);
    EXPECT_EQ(gone.folderError, ENOENT);
}

// The guard before toml++: a byte past ASCII outside a string or comment,
// and a table header that can start no key, refused with their line;
// everything else, strings and comments of any text, left to the parser.
TEST(TomlGuard, RefusesWhatTomlplusplusIsNotSafeOnAndNothingElse) {
    const std::string past = "a character past ASCII outside a string or comment";
    const std::string header = "a table header that names no key";
    struct {
        const char* what;
        std::string text;
        std::string refused;  // empty: handed to the parser
    } cases[] = {
        {"a Latin-1 byte after a value", "name = \"a\" \xE9\n", "line 1: " + past},
        {"UTF-8 after a value, on the third line", "a = 1\n\nb = 2 \xCE\x98\n", "line 3: " + past},
        {"UTF-8 before a key",
         "\xC2\xA0"
         "a = 1\n",
         "line 1: " + past},
        {"three brackets", "[[[fileconf]]\n", "line 1: " + header},
        {"a bracket and '='", "x = 1\n  [=]\n", "line 2: " + header},
        {"two brackets and a line end", "[[\n", "line 1: " + header},
        {"two brackets, blanks and a comment", "[[ \t# x\n", "line 1: " + header},
        {"text past ASCII in strings of every kind and in comments",
         "a = \"\xCE\x98\" # \xE9\nb = 'x\xE9'\nc = \"\"\"\xCE\x98\n\xCE\x98\"\"\"\nd = "
         "'''\xE9'''\n",
         ""},
        {"quotes escaped and quotes closing a long string",
         "a = \"q\\\" \xE9\"\nb = \"\"\"x\"\"\"\"\"\nc = '''y'''''\n", ""},
        {"a header of a quoted name, and one blank", "[ \"a b\" ]\n[[x]]\n[[ y ]]\n", ""},
        {"brackets of an array value on lines of their own", "a = [\n  [1, 2],\n  {b = 3}\n]\n",
         ""},
        {"a header of no name, which toml++ refuses by itself", "[]\n", ""},
        {"'[ [', which toml++ refuses by itself", "[ [a]]\n", ""},
        {"a string left open at the line end ends there", "a = \"x\n\xE9 = 1\n", "line 2: " + past},
        {"a byte past ASCII after a line-ending backslash's blanks and line ends",
         "a = \"\"\"h\\\n \n \xF8y\"\"\"\n", "line 3: a character past ASCII after a backslash"},
        {"a byte past ASCII right after a backslash in a long string",
         "a = \"\"\"\\\xCE\x98\"\"\"\n", "line 1: a character past ASCII after a backslash"},
        {"a quote in a number, which toml++ scans past for the number's end",
         "name = 11@1\"Upl\xCE\x98\"\n", "line 1: " + past},
        {"a bracket in a value's word, scanned past the same way", "a = 1[\xCE\x98\n",
         "line 1: " + past},
        {"a quote after a dot in a value's word is not a string's", "a = 7a.\"\xE9\"\n",
         "line 1: " + past},
        {"a '}' where an array takes a value", "a = [1,\n # c\n }\n",
         "line 3: a '}' where an array takes a value"},
        {"a '}' in an array of arrays", "a = [[}]]\n",
         "line 1: a '}' where an array takes a value"},
        {"arrays and inline tables that close as they should",
         "a = [\"x\", {b = [1, [2]]}, [ ]]\nc = {d = 1}\n", ""},
        {"a dotted key's quoted part is a string", "a.\"b \xCE\x98\" = 1\nc = 2 # \xE9\n", ""},
        {"a line-ending backslash, then text past ASCII after other text",
         "a = \"\"\"h\\\n y\xCE\x98\"\"\"\n", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tomlTextRefused(c.text), c.refused) << c.what;
}

// What a message echoes of a list is cut; paths stay whole.
TEST(ListEchoes, AreCutToEightyCharacters) {
    EXPECT_EQ(echoedText("Games"), "Games");
    EXPECT_EQ(echoedText(std::string(80, 'x')), std::string(80, 'x'));
    EXPECT_EQ(echoedText(std::string(81, 'x')), std::string(80, 'x') + "...");
    std::string thetas;
    for (int i = 0; i < 100; ++i) thetas += "\xCE\x98";
    EXPECT_EQ(echoedText(thetas), thetas.substr(0, 160) + "...");  // characters, not bytes
    EXPECT_EQ(
        echoCutMessage("invalid literal; last read: '" + std::string(500, 'y') + "'; expected end"),
        "invalid literal; last read: '" + std::string(80, 'y') + "...'; expected end");
    EXPECT_EQ(echoCutMessage("no quote"), "no quote");

    // A 10 MB section name, and an area's name as long, come back cut.
    test::TempFolder folder;
    test::makeFolders(folder / "ctrl");
    std::string huge(10u << 20, 'X');
    test::writeFile(folder / "ctrl/file.ini", "[lib:Main]\n[dir:" + huge + ":A]\n");
    AreaList list;
    ASSERT_TRUE(readAreaList(folder / "ctrl/file.ini", list));
    ASSERT_EQ(list.findings.size(), 1u);
    EXPECT_EQ(list.findings[0].detail, "[dir:" + std::string(76, 'X') + "...] is of no library");
    test::writeFile(folder / "dirs.json", "{\"dirs\": [" + huge + "]}");
    try {
        readAreaList(folder / "dirs.json", list);
        ADD_FAILURE() << "loaded";
    } catch (const RunError& error) {
        EXPECT_LT(error.detail.size(), folder.path.size() + 300) << error.detail.substr(0, 300);
    }
    test::writeFile(folder / "fileconfs.toml", "[[fileconf]]\nname = \"" + huge + "\"\n");
    try {
        readAreaList(folder / "fileconfs.toml", list);
        ADD_FAILURE() << "loaded";
    } catch (const RunError& error) {
        EXPECT_EQ(error.detail, "cannot load area list '" + folder / "fileconfs.toml" +
                                    "': conference 1 '" + std::string(80, 'X') +
                                    "...' names no config");
    }
}

// Paths as messages show them, and paths on a drive of --dos-drive.
TEST(AreaPaths, ShownWithoutDotsAndTakenOntoDrives) {
    struct {
        std::string path, shown;
    } shown[] = {
        {"sbbs/ctrl/../data/dirs/old.ixb", "sbbs/data/dirs/old.ixb"},
        {"/bbs/ctrl/../data/", "/bbs/data/"},
        {"./data/./dirs", "data/dirs"},
        {"ctrl/../../x", "../x"},
        {"../files/x", "../files/x"},
        {"/../x", "/x"},
        {".", "."},
        {"a/..", "."},
        {"dloads/never/", "dloads/never/"},
    };
    for (const auto& c : shown) EXPECT_EQ(shownPathOf(c.path), c.shown) << c.path;
    // A path of more names than most have, shown into a text that held another.
    std::string deep, deepShown;
    for (int i = 0; i < 40; ++i) deep += "d" + std::to_string(i) + "/";
    deepShown = deep + "x";
    std::string into = "an earlier path";
    setShownPath(deep + "./d39/../x", into);
    EXPECT_EQ(into, deepShown);

    DosDrive drive;
    EXPECT_TRUE(readDosDrive("c=/home/bbs/dosemu/drive_c", drive));
    EXPECT_EQ(drive.letter, 'C');
    EXPECT_EQ(drive.folder, "/home/bbs/dosemu/drive_c");
    for (const char* wrong : {"", "C", "C=", "CC=/x", "1=/x", "=/x", "C:/x"}) {
        EXPECT_FALSE(readDosDrive(wrong, drive)) << wrong;
    }
    DosDrives drives = {{'C', "/old"}, {'D', "d_drive"}, {'C', "/dosemu/drive_c"}};
    const std::string separator = kSystemHasDrives ? "\\" : "/";
    struct {
        std::string path, taken;
    } taken[] = {
        {"C:\\RENEGADE\\FA\\1\\",
         "/dosemu/drive_c/RENEGADE" + separator + "FA" + separator + "1" + separator},
        {"c:PCB", "/dosemu/drive_c/PCB"},
        {"C:\\", "/dosemu/drive_c"},
        {"D:\\X", "d_drive/X"},
        {"E:\\X", "E:\\X"},
        {"\\PCB\\DIR1", "\\PCB\\DIR1"},
        {"files/a", "files/a"},
    };
    for (const auto& c : taken) EXPECT_EQ(pathOnDosDrive(c.path, drives), c.taken) << c.path;
}

}  // namespace
}  // namespace zel

// What every kind of area list shares: a board's name as the report's text,
// paths as the boards write them, text between UTF-8 and code page 437, and
// an area's folder compared with the files its base lists.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "test_support.h"
#include "textio/code_page.h"
#include "textio/paths.h"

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

}  // namespace
}  // namespace zel

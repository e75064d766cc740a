// The DOS path lookups the tally tests check, in tally_test.cpp and
// tally_posix_test.cpp alike.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "textio/dos_path.h"
#include "tally/tally.h"
#include "test_support.h"

namespace zel::test {

// Listing paths written under DOS, found in a tree made on this host. Each
// file holds one line naming itself, so the test sees which one was found.
struct DosPathCase {
    std::string written;
    std::string found;  // the file found, or "" when none; a folder, "." or "/", read as one
    int code;           // when none: 2 for a missing file, 3 for a missing folder
    std::string reason = "No such file or directory";  // when none: the system's
};

// Looks each path up in `folder`, where each file names itself.
inline void expectDosPathsFound(const TempFolder& folder, const std::vector<DosPathCase>& cases) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    for (const auto& c : cases) {
        DosPathFound dosPath = findDosPath(c.written);
        const std::string& found = dosPath.path;
        int code = dosPath.code;
        if (c.found == "." || c.found == "/") {
            EXPECT_EQ(found, c.found) << c.written;
            ListingScanner listing;
            EXPECT_EQ(scanListing(listing, writtenEntry(c.written, ""), ListingStyle::folder).style,
                      ListingStyle::folder)
                << c.written;
            EXPECT_EQ(
                scanListing(listing, writtenEntry(c.written, ""), ListingStyle::automatic).style,
                ListingStyle::folder)
                << c.written;
            try {
                scanListing(listing, writtenEntry(c.written, ""));
                ADD_FAILURE() << c.written << " was read as a listing";
            } catch (const RunError& error) {
                EXPECT_EQ(error.code, kDosAccessDenied) << c.written;  // a folder, as any is
                EXPECT_EQ(error.detail, "cannot read listing '" + c.written + "': Is a directory");
            }
        } else if (c.found.empty()) {
            EXPECT_EQ(found, "") << c.written;
            EXPECT_EQ(code, c.code) << c.written;
            ListingScanner listing;
            try {
                scanListing(listing, writtenEntry(c.written, ""));
                ADD_FAILURE() << c.written << " was found";
            } catch (const RunError& error) {
                EXPECT_EQ(error.code, c.code) << c.written;
                EXPECT_EQ(error.detail, "cannot open listing '" + c.written + "': " + c.reason);
            }
        } else {
            ASSERT_NE(found, "") << c.written;
            EXPECT_EQ(test::readFile(found).substr(22), c.found) << c.written;
            ListingScanner listing;
            EXPECT_EQ(scanListing(listing, writtenEntry(c.written, "")).byteTotal, 1) << c.written;
        }
    }
    ASSERT_EQ(::chdir(here), 0);
}

inline void writeSelfNamingFiles(const TempFolder& folder, const std::vector<const char*>& folders,
                                 const std::vector<const char*>& files) {
    for (const char* sub : folders) test::makeFolder(folder / sub);
    for (const char* file : files) {
        writeFile(folder / file, listingLine("A.ZIP", "1", std::string(" ") + file));
    }
}

}  // namespace zel::test

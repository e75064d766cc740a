// Fuzzes the line reader: any bytes, read line by line and by line heads of
// several widths and batch sizes (asking ahead or not whether a line
// follows), through reads of any length, must give the lines of the plain
// byte-by-byte rules; and the listing scan must tally those lines as the
// rules say, read in the default style and by entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/memory_files.h"
#include "reference_lines.h"
#include "tally/size_fields.h"
#include "tally/tally.h"
#include "textio/line_reader.h"
#include "textio/run_error.h"
#include "textio/short_text.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::useMemoryFiles();
    fuzz::memoryReadLimit = 1 + data[0] % 64;  // short reads move the block edges about
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::memoryFiles["f"] = bytes;
    std::vector<std::string> expected = test::referenceLines(bytes);

    TextLineReader reader(4096);
    openText(reader, "f", FailurePoint::openListing, FailurePoint::readListing, "listing");
    std::vector<std::string> lines;
    while (!atEnd(reader)) lines.push_back(readLine(reader));
    closeText(reader, FailurePoint::closeListing);
    if (lines != expected) std::abort();

    // By heads, also asking after each batch whether a line follows: the
    // batch's heads must stay valid, and where none follows none comes.
    for (std::size_t width : {1, 21, 255}) {
        for (std::size_t capacity : {1, 7, 256}) {
            for (bool askingAhead : {false, true}) {
                openText(reader, "f", FailurePoint::openListing, FailurePoint::readListing,
                         "listing");
                std::vector<std::string_view> heads(capacity);
                std::size_t index = 0;
                bool noneFollows = false;
                while (std::size_t count = readLineHeads(reader, heads.data(), capacity, width)) {
                    if (noneFollows) std::abort();
                    if (askingAhead) noneFollows = noLineFollows(reader);
                    for (std::size_t i = 0; i < count; ++i, ++index) {
                        if (index >= expected.size()) std::abort();
                        if (heads[i] != std::string_view(expected[index]).substr(0, width))
                            std::abort();
                    }
                }
                if (index != expected.size()) std::abort();
                closeText(reader, FailurePoint::closeListing);
            }
        }
    }

    DirectoryTally expectedTally;
    for (const std::string& line : expected) {
        if (line.empty() || line[0] == ' ') continue;
        expectedTally.fileCount += 1;
        expectedTally.byteTotal += parseSize(columns(line, 14, 8));
    }
    ListingScanner scanner(4096);
    DirectoryTally tally = scanListing(scanner, writtenEntry("f", ""));
    if (tally.fileCount != expectedTally.fileCount) std::abort();
    if (tally.byteTotal != expectedTally.byteTotal) std::abort();

    test::ReferenceCount expectedEntries = test::referenceEntries(bytes);
    DirectoryTally entries = scanListing(scanner, writtenEntry("f", ""), ListingStyle::entries);
    if (entries.fileCount != expectedEntries.files) std::abort();
    if (entries.byteTotal != expectedEntries.bytes) std::abort();
    return 0;
}

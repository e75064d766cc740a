// For the benchmark: scans every listing a configuration names in one listing
// style, as a run does, and prints the files, bytes and files not found. It
// times a style where the zel_cnt being measured has no option to choose one;
// it writes no report and draws no console.
//
//   zel_scan_styles STYLE CFGFILE
#include <cinttypes>
#include <cstdio>
#include <string>

#include "areas/areas.h"
#include "tally/tally.h"
#include "textio/run_error.h"
#include "textio/line_reader.h"

int main(int argc, char** argv) {
    zel::ListingStyle style;
    if (argc != 3 || !zel::listingStyleNamed(argv[1], style)) {
        std::fprintf(stderr, "usage: zel_scan_styles pcboard|entries|files-bbs CFGFILE\n");
        return 1;
    }
    try {
        zel::TextLineReader config(64 * 1024);
        zel::openText(config, argv[2], zel::FailurePoint::openConfig, zel::FailurePoint::readConfig,
                      "configuration");
        zel::readHeaderLines(config);
        zel::ListingScanner listing;
        std::int64_t files = 0, bytes = 0, notFound = 0;
        zel::DirectoryEntry entry;
        while (!zel::atEnd(config)) {
            zel::readEntry(config, entry);
            zel::DirectoryTally tally = zel::scanListing(listing, entry, style);
            files += tally.fileCount;
            bytes += tally.byteTotal;
            notFound += tally.filesNotFound;
        }
        zel::closeText(config, zel::FailurePoint::closeConfig);
        std::printf("%" PRId64 " %" PRId64 " %" PRId64 "\n", files, bytes, notFound);
    } catch (const zel::RunError& error) {
        std::fprintf(stderr, "zel_scan_styles: %s\n", error.detail.c_str());
        return error.code;
    }
    return 0;
}

// The check's lines for one listing: what it was read by and why, its
// figures, and each line a sysop may not have meant as the count took it.
#include "run/check.h"

namespace zel {

namespace {

std::string number(std::int64_t value) { return formatNumber(value, 0); }

// Why auto chose the style: the step, and the figures it chose by.
std::string autoReason(const StyleChoice& choice) {
    std::string found = choice.namesFound < 0
                            ? "not looked up in the folder"
                            : number(choice.namesFound) + " of them in the folder";
    return " (auto, step " + number(choice.step) + ": " + number(choice.entries) + " entries, " +
           number(choice.filesFromFirstEntry) + " file lines from the first entry on, " +
           number(choice.namesListed) + " names listed, " + found + ", " +
           number(choice.pcboardSized) + " of " + number(choice.pcboardFiles) +
           " file lines with a size" + (choice.step == 4 ? "; the listing gives no sizes" : "") +
           ")";
}

void appendSamples(std::string& text, std::int64_t& findings, const std::string& path,
                   const LineSamples& samples, const std::string& what, bool utf8) {
    for (const auto& [lineNumber, line] : samples.first) {
        text += path + ":" + number(lineNumber) + ": " + what + ": " + shownText(line, utf8) + "\n";
    }
    std::int64_t more = samples.count - static_cast<std::int64_t>(samples.first.size());
    if (more > 0) {
        text += path + ": " + (utf8 ? "\u2026" : "...") + " and " + number(more) + " more " + what +
                "\n";
    }
    findings += samples.count;
}

}  // namespace

std::string listingFindings(const std::string& path, ListingStyle requested,
                            const ListingSurvey& survey, bool utf8, std::int64_t& findings) {
    const StyleReading& reading = survey.chosen();
    const auto& kinds = reading.lineKinds;
    auto kind = [&](LineKind k) { return number(kinds[static_cast<std::size_t>(k)]); };
    std::string text = path + ": read as " + listingStyleName(survey.style);
    if (requested == ListingStyle::automatic) text += autoReason(survey.choice);
    text += ": " + number(survey.lines) + " lines, " + number(reading.tally.fileCount) +
            " files, " + number(reading.tally.byteTotal) +
            " bytes; not counted: " + kind(LineKind::continuation) + " continuation, " +
            kind(LineKind::comment) + " comment, " + kind(LineKind::empty) + " empty, " +
            kind(LineKind::notEntry) + " not an entry\n";
    appendSamples(text, findings, path, reading.notCounted, "not counted", utf8);
    appendSamples(text, findings, path, reading.sizeNotRead, "no size read", utf8);
    appendSamples(text, findings, path, reading.notFound, "listed file not found", utf8);
    return text;
}

}  // namespace zel

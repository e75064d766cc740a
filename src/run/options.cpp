// The options, one row each, read with getopt_long.
#include "run/options.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"

namespace zel {

namespace {

struct Choice {
    const char* name;
    const char* help;
};

// A value option's choices, from the rows beside their enumeration.
template <typename Row, std::size_t count>
std::vector<Choice> choicesOf(const Row (&rows)[count]) {
    std::vector<Choice> choices;
    for (const Row& row : rows) choices.push_back({row.name, row.help});
    return choices;
}

// A value is one of the row's choices, or (text) any word, such as a path.
enum class OptionKind { value, text, flag, help, version };

struct OptionRow {
    const char* name;  // the long name, after "--"
    char shortName;    // 0 for none
    OptionKind kind;
    const char* valueName;  // "NAME" in "--format=NAME"
    const char* help;
    std::vector<Choice> choices;  // the values a value option takes; the first is the default
    void (*choose)(RunOptions& options, std::size_t choice);
    // A text option's; false where the text is no value of it.
    bool (*takeText)(RunOptions& options, const char* text) = nullptr;
    const char* validText = "";  // for a wrong text, what a right one is
};

const OptionRow kOptions[] = {
    {"format", 0, OptionKind::value, "NAME",
     "the report's dialect, one of:", choicesOf(kReportDialects),
     [](RunOptions& options, std::size_t choice) {
         options.dialect = kReportDialects[choice].dialect;
     }},
    {"listing", 0, OptionKind::value, "STYLE",
     "how listings are read, one of:", choicesOf(kListingStyles),
     [](RunOptions& options, std::size_t choice) {
         options.listingStyle = kListingStyles[choice].style;
     }},
    {"areas",
     0,
     OptionKind::text,
     "FILE",
     "the board's own list of areas: file.ini, dirs.json, fbases.dat...",
     {},
     nullptr,
     [](RunOptions& options, const char* text) {
         options.areasPath = text;
         return true;
     }},
    {"dos-drive",
     0,
     OptionKind::text,
     "D=FOLDER",
     "DOS-made paths on drive D (C:\\...) are in FOLDER; repeatable",
     {},
     nullptr,
     [](RunOptions& options, const char* text) {
         DosDrive drive;
         if (!readDosDrive(text, drive)) return false;
         options.dosDrives.push_back(drive);
         return true;
     },
     "; a valid argument is a drive letter, '=' and a folder, as 'C=/home/bbs/dosemu/drive_c'"},
    {"check",
     0,
     OptionKind::flag,
     nullptr,
     "show what the count saw, line by line; no report",
     {},
     [](RunOptions& options, std::size_t) { options.check = true; }},
    {"help", 'h', OptionKind::help, nullptr, "show this help and exit", {}, nullptr},
    {"version", 0, OptionKind::version, nullptr, "show the version and exit", {}, nullptr},
};

// What getopt_long gives back for a row: its short name, or a number past
// every character.
int codeOf(std::size_t row) {
    return kOptions[row].shortName ? kOptions[row].shortName : 256 + static_cast<int>(row);
}

const OptionRow* rowOf(int code) {
    for (std::size_t row = 0; row < std::size(kOptions); ++row) {
        if (codeOf(row) == code) return &kOptions[row];
    }
    return nullptr;
}

// "; valid arguments are 'pcboard', 'ansi', ..." for the complaints, on the
// same line: a wrong call is the complaint and one line pointing at --help.
std::string choiceList(const OptionRow& row) {
    if (row.choices.empty()) return "";
    std::string list = "; valid arguments are";
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        list += (i > 0 ? ", '" : " '") + std::string(row.choices[i].name) + "'";
    }
    return list;
}

std::string column(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

// The command words as getopt_long takes them, and its tables made from the
// rows. The words are kept here: the pointers point into them.
struct GetoptCall {
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::string shortOptions;
    std::vector<option> longOptions;
};

void prepareGetopt(GetoptCall& call, const std::vector<std::string>& arguments) {
    call.words = {"zel_cnt"};
    call.words.insert(call.words.end(), arguments.begin(), arguments.end());
    for (std::string& word : call.words) call.argv.push_back(word.data());
    call.argv.push_back(nullptr);
    // "-" first: plain arguments come back in their place, wherever they
    // are, with or without POSIXLY_CORRECT; ":" tells a missing value apart.
    call.shortOptions = "-:";
    for (std::size_t row = 0; row < std::size(kOptions); ++row) {
        bool takesValue =
            kOptions[row].kind == OptionKind::value || kOptions[row].kind == OptionKind::text;
        call.longOptions.push_back({kOptions[row].name,
                                    takesValue ? required_argument : no_argument, nullptr,
                                    codeOf(row)});
        if (kOptions[row].shortName) {
            call.shortOptions += kOptions[row].shortName;
            if (takesValue) call.shortOptions += ':';
        }
    }
    call.longOptions.push_back({nullptr, 0, nullptr, 0});
}

CommandLine& wrongCall(CommandLine& line, std::string complaint) {
    line.action = CommandAction::wrongCall;
    line.complaint = std::move(complaint);
    return line;
}

// What getopt_long could not take: a value missing (':'), or ('?') an
// option given a value it takes none of, or an option it does not know.
std::string complaintFor(int found, char* const* argv) {
    if (found == ':') {
        const OptionRow& row = *rowOf(optopt);
        return "option '--" + std::string(row.name) + "' requires an argument" + choiceList(row);
    }
    if (const OptionRow* row = rowOf(optopt)) {
        return "option '--" + std::string(row->name) + "' doesn't allow an argument";
    }
    // The words getopt_long itself would print.
    if (optopt) return std::string("invalid option -- '") + char(optopt) + "'";
    return "unrecognized option '" + std::string(argv[optind - 1]) + "'";
}

// Takes the option of `row`, its value (if any) in optarg. False where the
// reading ends with it: --help, --version, or a value it does not know.
bool takeOption(CommandLine& line, const OptionRow& row) {
    if (row.kind == OptionKind::help || row.kind == OptionKind::version) {
        line.action =
            row.kind == OptionKind::help ? CommandAction::showHelp : CommandAction::showVersion;
        return false;
    }
    if (row.kind == OptionKind::flag) {
        row.choose(line.options, 0);
        return true;
    }
    if (row.kind == OptionKind::text) {
        if (row.takeText(line.options, optarg)) return true;
        wrongCall(line, "invalid argument '" + std::string(optarg) + "' for '--" +
                            std::string(row.name) + "'" + row.validText);
        return false;
    }
    auto chosen = std::find_if(row.choices.begin(), row.choices.end(),
                               [](const Choice& c) { return c.name == std::string(optarg); });
    if (chosen == row.choices.end()) {
        wrongCall(line, "invalid argument '" + std::string(optarg) + "' for '--" +
                            std::string(row.name) + "'" + choiceList(row));
        return false;
    }
    row.choose(line.options, static_cast<std::size_t>(chosen - row.choices.begin()));
    return true;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    GetoptCall call;
    prepareGetopt(call, arguments);
    int argc = static_cast<int>(call.words.size());
    CommandLine line;
    optind = 0;  // starts getopt afresh, for a second reading in the same process
    opterr = 0;  // the complaints are made here
    int found;
    while ((found = getopt_long(argc, call.argv.data(), call.shortOptions.c_str(),
                                call.longOptions.data(), nullptr)) != -1) {
        if (found == 1) {
            line.options.plainArguments.push_back(optarg);
        } else if (found == ':' || found == '?') {
            return wrongCall(line, complaintFor(found, call.argv.data()));
        } else if (!takeOption(line, *rowOf(found))) {
            return line;
        }
    }
    for (int i = optind; i < argc; ++i) line.options.plainArguments.push_back(call.argv[i]);
    return line;
}

std::string helpText() {
    std::string text = "Usage: zel_cnt [OPTION]...";
    for (const PlainArgument& argument : kPlainArguments) {
        text += std::string(" ") + argument.name;
    }
    text +=
        "\n"
        "Counts the files and bytes of a bulletin board's file areas and writes the\n"
        "report display file its callers see.\n"
        "\n";
    for (const PlainArgument& argument : kPlainArguments) {
        text += column(std::string("  ") + argument.name, 18) + argument.meaning + "\n";
    }
    text += "\nOptions:\n";
    for (const OptionRow& row : kOptions) {
        std::string name = row.shortName ? std::string("-") + row.shortName + ", " : "";
        name += std::string("--") + row.name;
        if (row.valueName) name += std::string("=") + row.valueName;
        // A name too long for its column has its help on a line of its own.
        std::string shown = "  " + name;
        if (shown.size() >= 18) shown += "\n" + std::string(18, ' ');
        text += column(shown, 18) + row.help + "\n";
        for (const Choice& choice : row.choices) {
            text += column(std::string("      ") + choice.name, 18) + choice.help + "\n";
        }
    }
    return text;
}

std::string versionText() { return std::string("zel_cnt ") + ZEL_VERSION + "\n"; }

}  // namespace zel

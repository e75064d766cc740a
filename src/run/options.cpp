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

enum class OptionKind { value, flag, help, version };

struct OptionRow {
    const char* name;  // the long name, after "--"
    char shortName;    // 0 for none
    OptionKind kind;
    const char* valueName;  // "NAME" in "--format=NAME"
    const char* help;
    std::vector<Choice> choices;  // the values a value option takes; the first is the default
    void (*choose)(RunOptions& options, std::size_t choice);
};

const OptionRow kOptions[] = {
    {"format", 0, OptionKind::value, "NAME", "the report's dialect, one of:",
     choicesOf(kReportDialects),
     [](RunOptions& options, std::size_t choice) {
         options.dialect = kReportDialects[choice].dialect;
     }},
    {"listing", 0, OptionKind::value, "STYLE", "how listings are read, one of:",
     choicesOf(kListingStyles),
     [](RunOptions& options, std::size_t choice) {
         options.listingStyle = kListingStyles[choice].style;
     }},
    {"check", 0, OptionKind::flag, nullptr, "show what the count saw, line by line; no report",
     {}, [](RunOptions& options, std::size_t) { options.check = true; }},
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

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"zel_cnt"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());

    // "-" first: plain arguments come back in their place, wherever they
    // are, with or without POSIXLY_CORRECT; ":" tells a missing value apart.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (std::size_t row = 0; row < std::size(kOptions); ++row) {
        bool takesValue = kOptions[row].kind == OptionKind::value;
        longOptions.push_back({kOptions[row].name, takesValue ? required_argument : no_argument,
                               nullptr, codeOf(row)});
        if (kOptions[row].shortName) {
            shortOptions += kOptions[row].shortName;
            if (takesValue) shortOptions += ':';
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    CommandLine line;
    auto wrong = [&line](std::string complaint) {
        line.action = CommandAction::wrongCall;
        line.complaint = std::move(complaint);
        return line;
    };
    optind = 0;  // starts getopt afresh, for a second reading in the same process
    opterr = 0;  // the complaints are made here
    int found;
    while ((found = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(),
                                nullptr)) != -1) {
        if (found == 1) {
            line.options.plainArguments.push_back(optarg);
            continue;
        }
        if (found == ':') {
            const OptionRow& row = *rowOf(optopt);
            return wrong("option '--" + std::string(row.name) + "' requires an argument" +
                         choiceList(row));
        }
        if (found == '?') {
            if (const OptionRow* row = rowOf(optopt)) {
                return wrong("option '--" + std::string(row->name) + "' doesn't allow an argument");
            }
            // The words getopt_long itself would print.
            if (optopt) return wrong(std::string("invalid option -- '") + char(optopt) + "'");
            return wrong("unrecognized option '" + std::string(argv[optind - 1]) + "'");
        }
        const OptionRow& row = *rowOf(found);
        if (row.kind == OptionKind::help) {
            line.action = CommandAction::showHelp;
            return line;
        }
        if (row.kind == OptionKind::version) {
            line.action = CommandAction::showVersion;
            return line;
        }
        if (row.kind == OptionKind::flag) {
            row.choose(line.options, 0);
            continue;
        }
        auto chosen = std::find_if(row.choices.begin(), row.choices.end(),
                                   [](const Choice& c) { return c.name == std::string(optarg); });
        if (chosen == row.choices.end()) {
            return wrong("invalid argument '" + std::string(optarg) + "' for '--" +
                         std::string(row.name) + "'" + choiceList(row));
        }
        row.choose(line.options, static_cast<std::size_t>(chosen - row.choices.begin()));
    }
    for (int i = optind; i < argc; ++i) line.options.plainArguments.push_back(argv[i]);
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
        text += column("  " + name, 18) + row.help + "\n";
        for (const Choice& choice : row.choices) {
            text += column(std::string("      ") + choice.name, 18) + choice.help + "\n";
        }
    }
    return text;
}

std::string versionText() { return std::string("zel_cnt ") + ZEL_VERSION + "\n"; }

}  // namespace zel

// The HJSON reader: HJSON's own test cases, kept beside the project where the
// shared folder is there, and cases of our own for the line of a syntax
// error and for what those cases leave out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <string>
#include <vector>

#include "base_fixtures.h"
#include "test_support.h"
#include "textio/hjson.h"

namespace zel {
namespace {

// HJSON's cases, in the shared folder beside the boards.
std::string testCasesFolder() { return test::boardsFolder() + "/../hjson-tests/testCases"; }

// Each NAME_test.hjson or NAME_test.json of the folder and of its extra and
// stringify folders, by its path under the folder; one empty name where the
// folder is not there, for a test that skips.
std::vector<std::string> testCaseNames() {
    std::vector<std::string> names;
    // Each sub ends in a slash or is empty, so the same string serves as the folder's path and as
    // the prefix of the name given to the test: "extra/" and "x_test.hjson" make
    // "extra/x_test.hjson".
    for (const std::string sub : {"", "extra/", "stringify/"}) {
        for (const std::string& name : test::folderEntries(testCasesFolder() + "/" + sub)) {
            // The last "_test." is the mark, and the 6 added below is its length: in
            // "pass1_test.json" the mark is at 5 and the kind, "json", starts at 11. Files with
            // other endings, such as the results, are passed over.
            const std::size_t mark = name.rfind("_test.");
            if (mark == std::string::npos) continue;
            const std::string kind = name.substr(mark + 6);
            if (kind == "hjson" || kind == "json") names.push_back(sub + name);
        }
    }
    // Also reached where the folders hold no matching file. Without this one name the suite would
    // have no parameters, which GoogleTest can report as a failure instead of a skip.
    if (names.empty()) names.push_back("");
    return names;
}

// A case's name as a test's: its path with only letters, digits and underscores.
std::string caseTestName(const testing::TestParamInfo<std::string>& info) {
    // GoogleTest wants parameter names that are not empty and not repeated. The file's ending
    // stays in the name, so x_test.json and x_test.hjson remain two tests.
    std::string name = info.param.empty() ? "absent" : info.param;
    for (char& c : name) {
        // std::isalnum is undefined for negative values, which a plain char above 127 may be;
        // hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class HjsonTestCases : public testing::TestWithParam<std::string> {};

// The file's name alone decides what is expected: a name beginning with "fail" must be refused,
// and any other must equal the JSON result kept beside it.
TEST_P(HjsonTestCases, ReadAsTheirResultsOrRefusedWhereTheyFail) {
    const std::string name = GetParam();
    if (name.empty()) GTEST_SKIP() << "no HJSON test cases at " << testCasesFolder();
    const std::string path = testCasesFolder() + "/" + name;
    nlohmann::json value;
    HjsonFailure failure;
    const bool read = parseHjson(test::readFile(path), value, failure);
    // For a name without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is
    // taken. "extra/fail1_test.hjson" is judged by "fail1_test.hjson".
    const std::string file = name.substr(name.rfind('/') + 1);
    if (file.rfind("fail", 0) == 0) {
        EXPECT_FALSE(read) << name << " was read as " << value.dump();
        // These cases bring no expected line or wording, so only the presence of both is checked;
        // kErrorCases below holds the exact ones.
        EXPECT_GE(failure.line, 1u) << name;
        EXPECT_FALSE(failure.reason.empty()) << name;
        return;
    }
    // An assertion, so that a text that was not read ends the test here and no leftover value is
    // compared.
    ASSERT_TRUE(read) << name << ": line " << failure.line << ": " << failure.reason;
    // Cut at the same mark testCaseNames found, so "x_test.hjson" and "x_test.json" both lead to
    // "x_result.json".
    const std::string resultPath = path.substr(0, path.rfind("_test.")) + "_result.json";
    const nlohmann::json expected = nlohmann::json::parse(test::readFile(resultPath));
    // nlohmann's comparison takes 1 and 1.0 as equal, so a number read as the wrong kind passes
    // here; kValueCases is where that shows.
    EXPECT_EQ(value, expected) << name << " was read as " << value.dump(2);
}

// The folder is listed while tests are registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Folder, HjsonTestCases, testing::ValuesIn(testCaseNames()),
                         caseTestName);

struct ValueCase {
    const char* what;
    std::string text;
    // Null where the dump's length is checked instead of its content.
    const char* json;  // the value expected, as JSON
};

// Compared as nlohmann dumps them, so an integer read as a float shows.
const ValueCase kValueCases[] = {
    {"''' lines lose the opening column's indentation, no more",
     "x:\n  '''\n  one\n    two\n  three\n  '''", R"({"x": "one\n  two\nthree"})"},
    {"''' lines indented less lose what blanks they have",
     "x:\n    '''\n    a\n  b\n\tc\n    '''", R"({"x": "a\nb\nc"})"},
    {"''' after a key counts the key's column",
     "  key: '''\n       a\n         b'''", R"({"key": "a\n  b"})"},
    {"''' keeps a blank last line, drops carriage returns",
     "x: '''\r\n   a\r\n\r\n   '''", R"({"x": "a\n"})"},
    {"''' text on the opening line is kept, blanks before it not",
     "x: '''   first\n   second'''", R"({"x": "first\nsecond"})"},
    {"a comment after a quoteless number or word in an object",
     "{\n  a: 3 # three\n  b: true // yes\n  c: null /* none */\n}",
     R"({"a": 3, "b": true, "c": null})"},
    {"a comment after a quoteless string is part of it",
     "{\n  s: word # more\n  t: 03 // more\n}", R"({"s": "word # more", "t": "03 // more"})"},
    {"numbers keep JSON's kinds", "[42, -0, 1.0, 1e2, -7, 18446744073709551615]",
     "[42, 0, 1.0, 100.0, -7, 18446744073709551615]"},
    {"a number ends at a comma, a word does not", "[\n  1,2\n  x, y\n  true , false\n]",
     R"([1, 2, "x, y", true, false])"},
    {"the later of two equal keys wins", "{a: 1, b: 2, a: 3}", R"({"a": 3, "b": 2})"},
    {"an empty text is an empty object", "", "{}"},
    {"a text of comments alone is an empty object", "# one\n/* two */\n// three\n", "{}"},
    {"a byte order mark before the root", "\xEF\xBB\xBF{a: 1}", R"({"a": 1})"},
    {"a surrogate pair is one character", R"(["\ud83d\ude00 \u00e9"])", "[\"\xF0\x9F\x98\x80 \xC3\xA9\"]"},
    {"comments between a key and its colon", "{a /* c */ : 1, b # c\n : 2}", R"({"a": 1, "b": 2})"},
    {"braceless root members on CRLF lines", "a: x\r\nb: 2\r\n", R"({"a": "x", "b": 2})"},
    {"the root as one quoteless string", "http://example.com/x", R"("http://example.com/x")"},
    {"members need no commas, quoted or not", "{a: \"x\" b: 'y' c: [1, 2] d: {}}",
     R"({"a": "x", "b": "y", "c": [1, 2], "d": {}})"},
    {"objects nested as deep as allowed", std::string(kHjsonMostDepth, '[') +
     std::string(kHjsonMostDepth, ']'), nullptr},
};

TEST(Hjson, ReadsValuesAsHjsonMeansThem) {
    for (const ValueCase& c : kValueCases) {
        nlohmann::json value;
        HjsonFailure failure;
        ASSERT_TRUE(parseHjson(c.text, value, failure))
            << c.what << ": line " << failure.line << ": " << failure.reason;
        // Nested empty arrays dump as brackets alone, two for each level: depth 3 gives "[[[]]]",
        // 6 characters. Members are sorted by key in both dumps, so their order in the text plays
        // no part here.
        if (c.json) EXPECT_EQ(value.dump(), nlohmann::json::parse(c.json).dump()) << c.what;
        else EXPECT_EQ(value.dump().size(), 2 * kHjsonMostDepth) << c.what;
    }
}

// Read as nlohmann's ordered JSON, objects keep their members in the text's
// order, as a board's areas are; a later value of a key stays in its first place.
TEST(Hjson, OrderedJsonKeepsTheTextsOrder) {
    nlohmann::ordered_json value;
    HjsonFailure failure;
    ASSERT_TRUE(parseHjson("zeta: 1\nalpha: {c: 1, b: 2}\nmid: 3\nzeta: 4\n", value, failure))
        << failure.reason;
    // A sorted object would put alpha first and b before c. The second zeta replaces the 1 with 4
    // without moving to the end.
    EXPECT_EQ(value.dump(), R"({"zeta":4,"alpha":{"c":1,"b":2},"mid":3})");
}

struct ErrorCase {
    const char* what;
    std::string text;
    std::size_t line;
    const char* reason;  // a part of the reason given
};

const ErrorCase kErrorCases[] = {
    {"a blank in a key", "{\n  a: 1\n  b c: 2\n}", 3, "\"b\" is not followed by ':'"},
    {"the same on CRLF lines", "{\r\n  a: 1\r\n  b c: 2\r\n}", 3, "\"b\" is not followed"},
    {"the same on CR lines", "{\r  a: 1\r  b c: 2\r}", 3, "\"b\" is not followed"},
    {"a quoted string past its line", "{\n  a: \"x\n  \"\n}", 2, "past the end of its line"},
    {"an unclosed ''' string, at its opening", "a: 1\nb: '''\n  text\n", 2, "not closed"},
    {"an unclosed array, at the end", "[\n  1\n  2\n", 3, "the [ of line 1 is not closed"},
    {"an unclosed object after a closing one", "{\n  a: {}\n", 2, "the { of line 1"},
    {"a quoteless value takes the closing brace", "{a: b}", 1, "is not closed"},
    {"two commas", "{\n  # c\n  x: [1, 2,, 3]\n}", 3, "',' cannot begin a value"},
    {"more after the root", "{\n  a: 1\n}\n}", 4, "more follows"},
    {"a bad escape", "a: 1\nb: \"\\q\"", 2, "'q' is not an escape"},
    {"a bad \\u escape", "[\n\"\\u12G4\"]", 2, "four hexadecimal digits"},
    {"a lone surrogate", "[\"\\ud800x\"]", 1, "surrogate"},
    {"bytes that are not UTF-8", "a: 1\nb: \xFF\n", 2, "not UTF-8"},
    {"an overlong UTF-8 form", "a: \xC0\xAF", 1, "not UTF-8"},
    {"an unclosed block comment", "a: 1\n/* b: 2\n", 2, "not closed with */"},
    {"a number too large", "a: 1\nb: 1e999", 2, "too large"},
    {"a ''' string as a key", "{\n'''k''': 1}", 2, "cannot be a key"},
    {"a braceless root's error where it is", "a: 1\nb: 2\nc d: 3\n", 3, "\"c\" is not followed"},
    {"nested past the most", std::string(kHjsonMostDepth + 1, '['), 1, "nested deeper than 1000"},
};

TEST(Hjson, RefusesSyntaxErrorsNamingTheirLine) {
    for (const ErrorCase& c : kErrorCases) {
        // A known value put in first, so that a refused text leaving a half-read result behind
        // would show in the last check.
        nlohmann::json value = "untouched";
        HjsonFailure failure;
        // Expected rather than asserted, so that one wrong case still shows its line and reason
        // and the later cases run.
        EXPECT_FALSE(parseHjson(c.text, value, failure)) << c.what;
        EXPECT_EQ(failure.line, c.line) << c.what << ": " << failure.reason;
        EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << c.what << ": " << failure.reason;
        EXPECT_EQ(value, "untouched") << c.what;
    }
}

}  // namespace
}  // namespace zel

// -T files: the shipped ones read and fit real syntax 4 interchanges; -layout
// lists the user tags in force among the release's own; the reader's line
// rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "directory/definition_file.hpp"
#include "harness.hpp"
#include "io/messages.hpp"
#include "value_places.hpp"

namespace morvad::test {
namespace {

namespace fs = std::filesystem;

const std::string SYNTAX4 = std::string(MORVAD_USER_DIR) + "/syntax4-service.txt";
const std::string PUBLISHED = std::string(MORVAD_USER_DIR) + "/un-published.txt";

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The width of the uncompressed line of every definition of a file: the tag
// and the sum of the field widths.
std::map<std::string, std::size_t> line_widths(const std::string& path) {
    std::vector<directory::FileDefinition> defs;
    directory::DefinitionError error;
    directory::SectionCheck any = [](const std::string&) { return true; };
    EXPECT_TRUE(directory::read_definitions(read_bytes(path), &any, defs, error)) << path << " line " << error.lineno;
    std::map<std::string, std::size_t> widths;
    for (const auto& d : defs) {
        std::size_t w = 3;
        for (std::size_t i = 5; i < d.text.size();) {
            std::size_t j = i + 1;
            while (std::isdigit(static_cast<unsigned char>(d.text[j]))) ++j;
            w += std::stoul(d.text.substr(i + 1, j - i - 1));
            i = j + 1;
        }
        widths[d.text.substr(0, 3)] = w;
    }
    return widths;
}

const char* const ENVELOPE[] = {"UNB", "UNG", "UNH", "UNT", "UNE", "UNZ"};

// Every envelope line of an uncompressed output exactly as wide as its
// definition; returns how many there were.
int expect_envelope_widths(const std::string& out, const std::map<std::string, std::size_t>& widths,
                           const std::string& what) {
    int seen = 0;
    for (const std::string& line : lines(out)) {
        std::string tag = line.substr(0, 3);
        if (std::find(std::begin(ENVELOPE), std::end(ENVELOPE), tag) == std::end(ENVELOPE)) continue;
        ++seen;
        EXPECT_EQ(line.size(), widths.at(tag)) << what << ": " << line;
    }
    return seen;
}

TEST(UserDefinitions, ShippedFilesRead) {
    for (const std::string& path : {SYNTAX4, PUBLISHED}) {
        Result r = invoke({"-T", path, "-layout", "default", "UNB"}, "");
        EXPECT_EQ(r.status, 0) << path << r.err;
    }
    EXPECT_EQ(line_widths(SYNTAX4).size(), 34u);
}

// A syntax 4 interchange of our own: 8-digit dates, 35-character internal
// identifications, the message subset composite, a 10-digit segment count.
TEST(UserDefinitions, Syntax4Interchange) {
    const std::string in =
        "UNB+UNOC:4:2::1+SENDER:ZZ:INTERNAL-SENDER-ID-OF-35-CHARS-XX+RECEIVER:ZZ+20240131:1200+REF1'\n"
        "UNG+ORDERS+SENDER:ZZ+RECEIVER:ZZ+20240131:1200+GRP1+UNO+D:96A+PW'\n"
        "UNH+1+ORDERS:D:96A:UN:EAN008:1:2+++SUBSET01:1:0:EAN'\n"
        "BGM+220+PO1+9'\n"
        "UNT+3+1234567890'\n"
        "UNE+1+GRP1'\n"
        "UNZ+1+REF1'\n";
    const auto widths = line_widths(SYNTAX4);
    Result u = invoke({"-au", "-T", SYNTAX4, "-", "-"}, in);
    ASSERT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(u.err.find("Warning"), std::string::npos) << u.err;
    EXPECT_EQ(expect_envelope_widths(u.out, widths, "own"), 6);
    Result back = invoke({"-ua", "-T", SYNTAX4, "-", "-"}, u.out);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, in);

    // Without the file, the 8-digit date overruns N6 and moves the rest of UNB.
    Result plain = invoke({"-au", "-", "-"}, in);
    EXPECT_NE(lines(plain.out)[0].size(), 206u);
}

bool syntax4(const std::string& text) {
    std::size_t p = text.find("UNB");
    if (p == std::string::npos) return false;
    std::size_t q = p + 4;
    while (q < text.size() && std::isalnum(static_cast<unsigned char>(text[q]))) ++q;
    return q + 1 < text.size() && text[q + 1] == '4';
}

TEST(UserDefinitions, CorpusSyntax4Files) {
    const std::vector<fs::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    const auto widths = line_widths(SYNTAX4);
    int files = 0;
    for (const fs::path& p : paths) {
        std::string text = read_bytes(p);
        if (!syntax4(text)) continue;
        ++files;
        std::string name = p.filename().string();
        Result u = invoke({"-au", "-T", SYNTAX4, "-", "-"}, text);
        EXPECT_EQ(u.status, 0) << name << u.err;
        EXPECT_GE(expect_envelope_widths(u.out, widths, name), 4) << name;
    }
    EXPECT_GE(files, 1) << "no syntax 4 interchange in the corpus";
}

// The published D.97B LOC instead of the built-in one (MEA's layout).
TEST(UserDefinitions, PublishedLayouts) {
    Result builtin = invoke({"-layout", "D.97B", "LOC"}, "");
    Result published = invoke({"-T", PUBLISHED, "-layout", "D.97B", "LOC"}, "");
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_NE(builtin.out, published.out);
    EXPECT_NE(published.out.find("D.97B,LOC,2,2,1,A,25,"), std::string::npos) << published.out;
    // Other releases keep the built-in LOC.
    EXPECT_EQ(invoke({"-T", PUBLISHED, "-layout", "D.96A", "LOC"}, "").out, invoke({"-layout", "D.96A", "LOC"}, "").out);
}

// The LIN segments of a D.95A interchange (ordinary separators, one
// segment after another) and their lines of -au: the input positions whose
// values are out of place, and whether a warning names a LIN segment.
struct LinPlaces {
    std::size_t segments = 0;
    std::vector<std::string> wrong;
    bool warned = false;
};
LinPlaces lin_places(const std::string& in, const std::vector<std::string>& args, const std::string& definition) {
    Result u = invoke(args, in);
    EXPECT_EQ(u.status, 0) << u.err;
    LinPlaces r;
    r.warned = u.err.find("segment 'LIN'") != std::string::npos;
    std::vector<std::string> out;
    for (const std::string& line : lines(u.out))
        if (line.rfind("LIN", 0) == 0) out.push_back(line);
    for (std::size_t at = 0; (at = in.find("'LIN+", at)) != std::string::npos; ++at, ++r.segments) {
        if (r.segments >= out.size()) break;
        for (const std::string& w : misplaced(input_values(in, at + 4), definition, out[r.segments]))
            r.wrong.push_back(std::to_string(r.segments + 1) + ": " + w);
    }
    EXPECT_EQ(r.segments, out.size());
    return r;
}

// D.95A LIN in un-published.txt leaves out the deleted position 5495, so
// C212 of four components and C829 after it land in place; the built-in LIN
// keeps 5495 and moves them, with warnings.
TEST(UserDefinitions, PublishedD95ALinPutsValuesInPlace) {
    const std::string published = "LIN++N6+A3+A35:A3:A3:A3+A3:N6+N2+A3'";
    const std::string builtin = "LIN++N6+A3+A35:A3:A3:A3+A3+A3:N6+N2+A3'";
    std::vector<std::string> inputs{
        "UNH+1+INVOIC:D:95A:UN'LIN+1++:KTO:DT5:DTC++0'LIN+2++10:ABS:DT5:DTC+1:1+1'LIN+3+++1:2+2'UNT+5+1'\n"};
    for (const char* file : {"d95a-invoic-eteb-1.edi", "d95a-invoic-eteib-1.edi"})
        if (fs::exists(corpus_dir() / file)) inputs.push_back(read_bytes(corpus_dir() / file));
    for (const std::string& in : inputs) {
        LinPlaces with_file = lin_places(in, {"-au", "-T", PUBLISHED, "-", "-"}, published);
        EXPECT_GT(with_file.segments, 0u);
        EXPECT_TRUE(with_file.wrong.empty()) << ::testing::PrintToString(with_file.wrong);
        EXPECT_FALSE(with_file.warned);
        LinPlaces plain = lin_places(in, {"-au", "-", "-"}, builtin);
        EXPECT_TRUE(plain.warned);
    }
    // The section says so in -layout: C829 is element 4.
    Result layout = invoke({"-T", PUBLISHED, "-layout", "D.95A", "LIN"}, "");
    EXPECT_NE(layout.out.find("D.95A,LIN,8,4,2,N,6,60,65,?,?,?,?\n"), std::string::npos) << layout.out;
    // Other releases keep the built-in LIN.
    EXPECT_EQ(invoke({"-T", PUBLISHED, "-layout", "D.96A", "LIN"}, "").out, invoke({"-layout", "D.96A", "LIN"}, "").out);
}

// Without tags, -layout lists the user tags in force among the release's own:
// a new tag in its place, a built-in tag replaced, other sections left out.
TEST(UserDefinitions, LayoutListsUserTags) {
    fs::path file = temp_path("user_layout.txt");
    std::ofstream(file) << "AAA++N2'\n[91.1]\nBGM++A1'\n[92.1]\nYYY++A1'\n";
    Result plain = invoke({"-layout", "91.1"}, "");
    Result user = invoke({"-T", file.string(), "-layout", "91.1"}, "");
    fs::remove(file);
    ASSERT_EQ(user.status, 0) << user.err;
    std::string expected;
    for (const std::string& line : lines(plain.out)) {
        if (line.rfind("91.1,BGM,", 0) == 0) {
            if (line.rfind("91.1,BGM,1,", 0) == 0) expected += "91.1,BGM,1,1,1,A,1,4,4,?,?,?,?\n";
            continue;
        }
        if (line.rfind("91.1,A", 0) == 0 && line.compare(0, 8, "91.1,AAA") > 0 &&
            expected.find("91.1,AAA") == std::string::npos)
            expected += "91.1,AAA,1,1,1,N,2,4,5,?,?,?,?\n";
        expected += line + "\n";
    }
    EXPECT_EQ(user.out, expected);
}

TEST(DefinitionFile, Lines) {
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"DTM++A3:A35:A3'", true}, {"ZZZ++a16384+n1'", true}, {"ZZZ++A16385'", false}, {"ZZZ++A0'", false},
        {"ZZZ++A01'", false},      {"ZZZ++'", false},          {"ZZZ+A1'", false},      {"ZZ1++A1'", false},
        {"zzz++A1'", false},       {"ZZZ++A1", false},         {"ZZZ++A1+'", false},    {"ZZZ++A1::A1'", false},
        {"ZZZ++B1'", false},       {"ZZZ++A1'x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(directory::definition_line(c.line, std::char_traits<char>::length(c.line)), c.ok) << c.line;
}

// Bytes a message quotes: control bytes, DEL and the message's quote as \xHH.
TEST(DefinitionFile, ShownBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        char quote;
        std::string shown;
    } cases[] = {
        {"D.96A", 0, "D.96A"},
        {"D.96A\0\0"s, 0, "D.96A\\x00\\x00"},
        {"a\rb\x1b[2K\n\t", 0, "a\\x0Db\\x1B[2K\\x0A\\x09"},
        {" ~\x1f\x7f\x80\xc3\xa9\xff", 0, " ~\\x1F\\x7F\x80\xc3\xa9\xff"},
        {"it's", 0, "it's"},
        {"it's", '\'', "it\\x27s"},
        {"\\x41\"", '\'', "\\x41\""},
        {"", '\'', ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.bytes, c.quote), c.shown) << c.shown;

    directory::DefinitionError section{directory::DefinitionError::UNKNOWN_SECTION, 7, "D.96A\0\r"s};
    EXPECT_EQ(directory::definition_error_message("f'\x01", section),
              "Directory file 'f'\x01' line 7: directory D.96A\\x00\\x0D not supported\n");
}

// A file is read up to its limit and one byte more, whatever its kind.
TEST(DefinitionFile, ReadWithinLimit) {
    using directory::FileRead;
    fs::path file = temp_path("read_within.txt");
    std::ofstream(file, std::ios::binary) << "0123456789";
    std::string bytes;
    EXPECT_EQ(directory::read_file_within(file.c_str(), 10, bytes), FileRead::OK);
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(directory::read_file_within(file.c_str(), 9, bytes), FileRead::TOO_LARGE);
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(directory::read_file_within(file.c_str(), 0, bytes), FileRead::TOO_LARGE);
    std::ofstream(file, std::ios::binary | std::ios::trunc);
    EXPECT_EQ(directory::read_file_within(file.c_str(), 0, bytes), FileRead::OK);
    EXPECT_EQ(bytes, "");
    fs::remove(file);
    EXPECT_EQ(directory::read_file_within(file.c_str(), 10, bytes), FileRead::CANNOT_OPEN);
    EXPECT_EQ(directory::read_file_within(fs::temp_directory_path().c_str(), 10, bytes), FileRead::CANNOT_OPEN);
    if (fs::exists("/dev/zero")) {
        EXPECT_EQ(directory::read_file_within("/dev/zero", directory::MAX_DEFINITION_FILE, bytes), FileRead::TOO_LARGE);
        EXPECT_EQ(bytes.size(), directory::MAX_DEFINITION_FILE + 1);
    }
}

// A definition line may be 1 MiB long (its line end not counted); a comment
// line may be longer.
TEST(DefinitionFile, LineBound) {
    std::string longest = "ZZZ+";
    for (int i = 0; i < 349522; ++i) longest += "+A1";
    longest += "+A100'";
    ASSERT_EQ(longest.size(), directory::MAX_DEFINITION_LINE);
    std::string longer = longest;
    longer.insert(longer.size() - 1, "0");
    ASSERT_TRUE(directory::definition_line(longer.data(), longer.size()));

    std::vector<directory::FileDefinition> defs;
    directory::DefinitionError error;
    std::string comment = "#" + std::string(directory::MAX_DEFINITION_LINE * 2, 'x') + "\n";
    EXPECT_TRUE(directory::read_definitions(comment + longest + "\r\n", nullptr, defs, error));
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].text, longest);
    EXPECT_FALSE(directory::read_definitions("ZZZ++A1'\n" + longer + "\n", nullptr, defs, error));
    EXPECT_EQ(error.kind, directory::DefinitionError::NOT_A_DEFINITION);
    EXPECT_EQ(error.lineno, 2);
}

}  // namespace
}  // namespace morvad::test

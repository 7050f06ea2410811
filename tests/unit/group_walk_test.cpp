// -g: the walk through a message structure and the context in front of every
// uncompressed line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/group_context.hpp"
#include "convert/message_walk.hpp"
#include "directory/groups.hpp"
#include "directory/lookup.hpp"
#include "io/buffer_size.hpp"
#include "harness.hpp"

namespace morvad::test {
namespace {

using convert::GroupWalk;
using directory::GroupEntry;

// A hand-made structure from lines "depth NAME max", linked as the generator
// links them; the maxima must be among the generated ones.
struct HandMade {
    std::vector<GroupEntry> entries;

    explicit HandMade(const std::string& text) {
        std::istringstream in(text);
        std::vector<int> depth;
        std::vector<std::string> name;
        std::vector<unsigned long> max;
        int d;
        std::string n;
        unsigned long m;
        while (in >> d >> n >> m) {
            depth.push_back(d);
            name.push_back(n);
            max.push_back(m);
        }
        std::vector<int> last(9, -1);
        entries.resize(depth.size());
        for (std::size_t i = 0; i < depth.size(); ++i) {
            if (last[depth[i]] >= 0) entries[last[depth[i]]].next = static_cast<std::uint16_t>(i);
            last[depth[i]] = static_cast<int>(i);
            for (int k = depth[i] + 1; k < 9; ++k) last[k] = -1;
            bool group = name[i].rfind("SG", 0) == 0;
            const std::string& tag = group ? name[i + 1] : name[i];
            entries[i].tag = static_cast<std::uint16_t>(directory::tag_index(tag[0], tag[1], tag[2]));
            int maximum = 0;
            while (directory::group_maxima[maximum] != max[i]) ++maximum;
            entries[i].info = static_cast<std::uint16_t>((group ? std::stoi(name[i].substr(2)) : 0) * 64 + maximum);
        }
    }
    directory::Structure structure() const { return {entries.data(), static_cast<int>(entries.size())}; }
};

// What a segment comes to: "-" unplaced, else its entry number and the path
// "SGn:occurrence/...".
std::string take(GroupWalk& w, const char* tag) {
    int level;
    int entry = w.take(tag, &level);
    if (entry < 0) return "-";
    std::string out = std::to_string(entry + 1);
    for (int k = 1; k <= w.depth; ++k) {
        out += k == 1 ? " SG" : "/SG";
        out += std::to_string(w.s.entries[w.levels[k].group].group());
        out += ":";
        out += std::to_string(w.levels[k - 1].count);
    }
    return out;
}

std::vector<std::string> walk(const HandMade& h, const std::vector<const char*>& tags) {
    GroupWalk w;
    w.start(h.structure());
    std::vector<std::string> out;
    for (const char* t : tags) out.push_back(take(w, t));
    return out;
}

// UNH, BGM, DTM up to 3, SG1 (RFF, DTM) up to 2, SG2 (NAD, SG3 (CTA, COM up
// to 5)) up to 99, UNS, MOA, UNT.
const HandMade SMALL(R"(0 UNH 1
0 BGM 1
0 DTM 3
0 SG1 2
1 RFF 1
1 DTM 1
0 SG2 99
1 NAD 1
1 SG3 5
2 CTA 1
2 COM 5
0 UNS 1
0 MOA 1
0 UNT 1)");

TEST(GroupWalk, RepeatsUpToTheirMaximum) {
    EXPECT_EQ(walk(SMALL, {"UNH", "BGM", "DTM", "DTM", "DTM", "DTM"}),
              (std::vector<std::string>{"1", "2", "3", "3", "3", "-"}));
}

TEST(GroupWalk, GroupsNextOccurrenceLeftAndLaterOneEntered) {
    EXPECT_EQ(walk(SMALL, {"UNH", "BGM", "RFF", "DTM", "RFF", "NAD", "CTA", "COM", "COM", "CTA", "NAD"}),
              (std::vector<std::string>{"1", "2", "5 SG1:1", "6 SG1:1", "5 SG1:2", "8 SG2:1", "10 SG2:1/SG3:1",
                                        "11 SG2:1/SG3:1", "11 SG2:1/SG3:1", "10 SG2:1/SG3:2", "8 SG2:2"}));
}

TEST(GroupWalk, SegmentAtAnEnclosingLevel) {
    // DTM after RFF is SG1's own; UNS after SG3 closes SG3 and SG2.
    EXPECT_EQ(walk(SMALL, {"UNH", "RFF", "DTM", "NAD", "CTA", "UNS", "MOA", "UNT"}),
              (std::vector<std::string>{"1", "5 SG1:1", "6 SG1:1", "8 SG2:1", "10 SG2:1/SG3:1", "12", "13", "14"}));
}

TEST(GroupWalk, MaximumOfAGroupReachedAndUnplacedSegmentsChangeNothing) {
    GroupWalk w;
    w.start(SMALL.structure());
    for (const char* t : {"UNH", "RFF", "RFF"}) take(w, t);
    EXPECT_EQ(take(w, "RFF"), "-");  // SG1 twice at most
    EXPECT_EQ(take(w, "XYZ"), "-");  // no entry
    EXPECT_EQ(take(w, "BGM"), "-");  // behind the position
    EXPECT_EQ(w.depth, 1);
    EXPECT_EQ(take(w, "DTM"), "6 SG1:2");  // the walk goes on where it was
}

// -check: what a taking passes over (mandatory entries only, structure
// order: the levels it drops innermost first, then its own level between
// the position and the child taken), and which maximum an unplaced segment
// exceeds.
struct Passed {
    HandMade h;
    GroupWalk w;
    explicit Passed(const std::string& text, std::initializer_list<int> mandatory) : h(text) {
        for (int i : mandatory) h.entries[static_cast<std::size_t>(i)].info |= 32768;
        w.asks_misses = true;
        w.start(h.structure());
    }
    // The tags the segment passes over, "-" for an unplaced one.
    std::string take(const char* tag) {
        std::vector<std::uint16_t> passed;
        if (convert::take_in(w, tag, &passed) == nullptr) return "-";
        std::string out;
        for (std::uint16_t i : passed) {
            const GroupEntry& e = h.entries[i];
            out += out.empty() ? "" : " ";
            out += e.group() != 0 ? "SG" + std::to_string(e.group()) : std::string(tag_of(e.tag));
        }
        return out;
    }
    static std::string tag_of(int t) { return {char('A' + t % 32), char('A' + t / 32 % 32), char('A' + t / 1024)}; }
};

// UNH, BGM, SG1 (LIN, SG2 (PAC, QTY), PRI), UNS, UNT; mandatory as marked.
const char* const NESTED = R"(0 UNH 1
0 BGM 1
0 SG1 9
1 LIN 1
1 SG2 9
2 PAC 1
2 QTY 1
1 PRI 1
0 UNS 1
0 UNT 1)";

TEST(GroupWalk, MandatoryEntriesPassedOverInStructureOrder) {
    {
        Passed p(NESTED, {0, 1, 3, 5, 6, 7, 8, 9});
        for (const char* t : {"UNH", "BGM", "LIN", "PAC"}) EXPECT_EQ(p.take(t), "");
        EXPECT_EQ(p.take("UNS"), "QTY PRI");  // SG2 and SG1 dropped, innermost first
        EXPECT_EQ(p.take("UNT"), "");
    }
    {
        Passed p(NESTED, {0, 1, 3, 5, 6, 7, 8, 9});
        for (const char* t : {"UNH", "LIN"}) p.take(t);
        EXPECT_EQ(p.take("UNT"), "PRI UNS");  // the dropped level, then the root between SG1 and UNT
    }
    {
        // A group never entered is passed over, not its entries; BGM is
        // passed over by the taking at its own level.
        Passed p(NESTED, {0, 1, 2, 3, 8, 9});
        EXPECT_EQ(p.take("UNH"), "");
        EXPECT_EQ(p.take("UNS"), "BGM SG1");
        EXPECT_EQ(p.take("UNS"), "-");  // its maximum reached
        EXPECT_EQ(p.take("UNT"), "");
    }
}

TEST(GroupWalk, TheMaximumAnUnplacedSegmentExceeds) {
    Passed p(NESTED, {});
    for (const char* t : {"UNH", "LIN", "PAC"}) p.take(t);
    // PAC again: SG2's trigger at its own level is not the child; SG2 (max
    // 9, count 1) at SG1's position takes it: a new occurrence.
    EXPECT_EQ(p.take("PAC"), "");
    EXPECT_EQ(convert::beyond_maximum(p.w, "QTY"), nullptr);
    p.take("QTY");
    const GroupEntry* e = convert::beyond_maximum(p.w, "QTY");  // QTY once at most
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e - p.h.entries.data(), 6);
    EXPECT_EQ(p.take("QTY"), "-");
    p.take("PRI");
    EXPECT_EQ(p.take("LIN"), "");  // SG1's next occurrence
    EXPECT_EQ(convert::beyond_maximum(p.w, "BGM"), nullptr);  // not at any position: not expected
}

TEST(GroupWalk, FirstMatchTakesTheInnermostLevel) {
    // COM fits SG3 (inner) and after SG3 nothing else: the inner one wins;
    // a second CTA past SG3's maximum is unplaced.
    const HandMade h(R"(0 UNH 1
0 SG1 1
1 CTA 1
1 SG2 1
2 CTA 1
0 UNT 1)");
    EXPECT_EQ(walk(h, {"UNH", "CTA", "CTA", "CTA", "UNT"}),
              (std::vector<std::string>{"1", "3 SG1:1", "5 SG1:1/SG2:1", "-", "6"}));
}

// The walk as the rule states it, with nothing kept between segments: the
// open groups as a stack of (group, position, count); for each level from
// the innermost out, the children from the position on that take the tag,
// smallest first: a later one is taken, the one taken last again while
// below its maximum.
struct RuleWalk {
    struct Open {
        int group, position;
        unsigned long count;
    };
    directory::Structure s;
    std::vector<Open> open{{-1, -1, 0}};

    explicit RuleWalk(directory::Structure st) : s(st) {}

    // The children of a group (-1: of the message), in order.
    std::vector<int> children(int group) const {
        std::vector<int> out;
        for (int j = group + 1;; j = s.entries[j].next) {
            out.push_back(j);
            if (s.entries[j].next == 0) break;
        }
        return out;
    }

    int take(int tag) {
        for (std::size_t l = open.size(); l-- > 0;) {
            const Open o = open[l];
            for (int j : children(o.group)) {
                if (j < o.position || s.entries[j].tag != tag) continue;
                if (j == o.position && o.count >= directory::maximum_of(s.entries[j])) continue;
                open.resize(l + 1);
                open[l].count = j == o.position ? o.count + 1 : 1;
                open[l].position = j;
                if (s.entries[j].group() == 0) return j;
                open.push_back({j, j + 1, 1});
                return j + 1;
            }
        }
        return -1;
    }
    // The path as take() in this file writes it.
    std::string path(int entry) const {
        if (entry < 0) return "-";
        std::string out = std::to_string(entry + 1);
        for (std::size_t k = 1; k < open.size(); ++k) {
            out += k == 1 ? " SG" : "/SG";
            out += std::to_string(s.entries[open[k].group].group());
            out += ":";
            out += std::to_string(open[k - 1].count);
        }
        return out;
    }
};

std::string letters(int tag) {
    return {static_cast<char>('A' + tag % 32), static_cast<char>('A' + tag / 32 % 32), static_cast<char>('A' + tag / 1024)};
}

// Every structure of every release, walked by the rule and by GroupWalk on
// the same made-up messages: tags the rule can place most of the time (its
// children from the positions on, so repeats, maxima, next occurrences and
// groups left all come up), now and then any tag of the structure or one it
// lacks. One GroupWalk walks all messages of a structure, and goes back to
// structures walked before, so what it keeps between messages and
// structures is tried too.
TEST(GroupWalk, EveryStructureWalksAsTheRuleSays) {
    std::vector<directory::Structure> all;
    std::set<const GroupEntry*> seen;
    for (int r = 0; r < directory::GROUP_RELEASES; ++r) {
        const directory::GroupRelease& g = directory::group_releases[r];
        for (int m = g.first; m < g.first + g.count; ++m) {
            const std::uint32_t k = directory::message_structures[m].structure;
            const directory::Structure s{directory::group_entries + directory::structure_starts[k],
                                         static_cast<int>(directory::structure_starts[k + 1] - directory::structure_starts[k])};
            if (seen.insert(s.entries).second) all.push_back(s);
        }
    }
    ASSERT_GT(all.size(), 800u);
    std::mt19937 random(31);
    GroupWalk w;
    long placed = 0, taken = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (int message = 0; message < 6; ++message) {
            // Every third message goes back to a structure walked before.
            const directory::Structure s = message % 3 == 2 ? all[random() % (i + 1)] : all[i];
            RuleWalk rule(s);
            w.start(s);
            for (int n = 0; n < 80; ++n) {
                std::vector<int> near;
                for (std::size_t l = rule.open.size(); l-- > 0;) {
                    const RuleWalk::Open& o = rule.open[l];
                    for (int j : rule.children(o.group))
                        if (j > o.position || (j == o.position && o.count < directory::maximum_of(s.entries[j])))
                            near.push_back(s.entries[j].tag);
                }
                int tag;
                const unsigned pick = random() % 16;
                if (pick == 0)
                    tag = directory::tag_index('Q', 'Q', 'Q');
                else if (pick < 3 || near.empty())
                    tag = s.entries[random() % static_cast<unsigned>(s.count)].tag;
                else  // mostly the first few, as real messages go
                    tag = near[std::min<std::size_t>(near.size() - 1, random() % 3 + (random() % 4 == 0 ? random() % near.size() : 0))];
                const std::string t = letters(tag);
                const std::string want = rule.path(rule.take(tag));
                ASSERT_EQ(take(w, t.c_str()), want) << "structure " << i << " message " << message << " segment " << n << " " << t;
                placed += want != "-";
                ++taken;
                if (t == "UNT" && want != "-") break;
            }
        }
    }
    EXPECT_GT(placed, taken / 2);  // the made-up messages are mostly placeable
}

// The -au -g lines of an input, each cut to what a reader of the context
// looks at: "TAG STATE ENTRY DEPTH path" with the path as SGn:occurrence.
std::vector<std::string> contexts(const std::string& input, std::vector<std::string> args = {"-au", "-g", "-q"}) {
    args.push_back("-");
    args.push_back("-");
    Result r = invoke(args, input);
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::string c = line.substr(98, 3);
        c += " ";
        c += line[12];
        c += " ";
        c += std::to_string(std::stoi(line.substr(13, 4)));
        c += " ";
        c += line[17];
        for (int k = 0; k < line[17] - '0'; ++k) {
            c += k == 0 ? " SG" : "/SG";
            c += std::to_string(std::stoi(line.substr(18 + 10 * k, 3)));
            c += ":";
            c += std::to_string(std::stoi(line.substr(21 + 10 * k, 7)));
        }
        out.push_back(c);
    }
    return out;
}

TEST(GroupContext, OrdersOfD96AWithLineItems) {
    const std::string orders =
        "UNB+UNOA:2+SENDER+RECEIVER+961201:1200+1'"
        "UNH+1+ORDERS:D:96A:UN'BGM+220+PO1+9'DTM+137:19961201:102'RFF+CT:C1'NAD+BY+5412345000013::9'"
        "RFF+VA:BE1'NAD+SU+5412345000020::9'CUX+2:EUR:9'"
        "LIN+1++4000862141404:EN'QTY+21:10'PRI+AAA:2.5'LIN+2++4000862141411:EN'QTY+21:4'"
        "UNS+S'CNT+2:2'UNT+15+1'UNZ+1+1'";
    EXPECT_EQ(contexts(orders), (std::vector<std::string>{
                                    "UNB   0 0", "UNH P 1 0", "BGM P 2 0", "DTM P 3 0", "RFF P 9 1 SG1:1",
                                    "NAD P 12 1 SG2:1", "RFF P 16 2 SG2:1/SG3:1", "NAD P 12 1 SG2:2",
                                    "CUX P 29 1 SG7:1", "LIN P 94 1 SG25:1", "QTY P 98 1 SG25:1",
                                    "PRI P 119 2 SG25:1/SG28:1", "LIN P 94 1 SG25:2", "QTY P 98 1 SG25:2",
                                    "UNS P 209 0", "CNT P 211 0", "UNT P 216 0", "UNZ   0 0"}));
}

TEST(GroupContext, InvoicOfD96AWithLineItemsAndSummary) {
    const std::string invoic =
        "UNH+1+INVOIC:D:96A:UN'BGM+380+INV1+9'DTM+137:19961201:102'NAD+BY+5412345000013::9'NAD+SE+5412345000020::9'"
        "CUX+2:EUR:4'LIN+1++4000862141404:EN'QTY+47:10'MOA+203:25'PRI+AAA:2.5'TAX+7+VAT+++:::21+S'MOA+124:5.25'"
        "LIN+2++4000862141411:EN'QTY+47:4'MOA+203:10'UNS+S'MOA+79:35'TAX+7+VAT+++:::21+S'MOA+124:7.35'UNT+19+1'";
    EXPECT_EQ(contexts(invoic),
              (std::vector<std::string>{"UNH P 1 0", "BGM P 2 0", "DTM P 3 0", "NAD P 12 1 SG2:1", "NAD P 12 1 SG2:2",
                                        "CUX P 29 1 SG7:1", "LIN P 90 1 SG25:1", "QTY P 94 1 SG25:1",
                                        "MOA P 104 2 SG25:1/SG26:1", "PRI P 112 2 SG25:1/SG28:1",
                                        "TAX P 132 2 SG25:1/SG33:1", "MOA P 133 2 SG25:1/SG33:1", "LIN P 90 1 SG25:2",
                                        "QTY P 94 1 SG25:2", "MOA P 104 2 SG25:2/SG26:1", "UNS P 179 0",
                                        "MOA P 182 1 SG48:1", "TAX P 187 1 SG50:1", "MOA P 188 1 SG50:1",
                                        "UNT P 193 0"}));
}

TEST(GroupContext, DesadvOfD96AWithNestedPackaging) {
    const std::string desadv =
        "UNH+1+DESADV:D:96A:UN'BGM+351+DN1+9'DTM+137:19961201:102'NAD+SU+5412345000020::9'CPS+1'PAC+2++201'"
        "CPS+2+1'PAC+1++PK'PCI+33E'GIN+BJ+354123450000000014'LIN+1++4000862141404:EN'QTY+12:10'CPS+3+1'PAC+1++PK'"
        "PCI+33E'GIN+BJ+354123450000000021'GIN+BJ+354123450000000038'LIN+2++4000862141411:EN'QTY+12:4'CNT+2:2'"
        "UNT+21+1'";
    EXPECT_EQ(contexts(desadv),
              (std::vector<std::string>{
                  "UNH P 1 0", "BGM P 2 0", "DTM P 3 0", "NAD P 11 1 SG2:1", "CPS P 38 1 SG10:1",
                  "PAC P 41 2 SG10:1/SG11:1", "CPS P 38 1 SG10:2", "PAC P 41 2 SG10:2/SG11:1",
                  "PCI P 48 3 SG10:2/SG11:1/SG13:1", "GIN P 53 4 SG10:2/SG11:1/SG13:1/SG14:1",
                  "LIN P 56 2 SG10:2/SG15:1", "QTY P 60 2 SG10:2/SG15:1", "CPS P 38 1 SG10:3",
                  "PAC P 41 2 SG10:3/SG11:1", "PCI P 48 3 SG10:3/SG11:1/SG13:1",
                  "GIN P 53 4 SG10:3/SG11:1/SG13:1/SG14:1", "GIN P 53 4 SG10:3/SG11:1/SG13:1/SG14:2",
                  "LIN P 56 2 SG10:3/SG15:1", "QTY P 60 2 SG10:3/SG15:1", "CNT P 98 0", "UNT P 99 0"}));
}

TEST(GroupContext, NumbersStatesAndAMissingUnt) {
    // A message without UNT ends at the next UNH; a segment after UNT is
    // outside; version 0, an unknown type and a release without structures
    // have none; a later release has one only under -X.
    const std::string input = "UNB+UNOA:2+S+R+961201:1200+1'UNH+1+ORDERS:D:96A:UN'BGM+220'"
                              "UNH+2+ORDERS:D:96A:UN'BGM+220'XYZ+1'BGM+220'UNT+4+2'UNZ+2+1'"
                              "UNH+3+ORDERS:0:96A:UN'UNT+2+3'UNH+4+NOSUCH:D:96A:UN'UNT+2+4'"
                              "UNH+5+ORDERS:D:01B:UN'UNT+2+5'UNH+6+ORDERS:D:93A:UN'BGM+220'UNT+3+6'";
    Result r = invoke({"-au", "-g", "-q", "-", "-"}, input);
    std::vector<std::string> heads;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) heads.push_back(line.substr(0, 18) + line.substr(98, 3));
    EXPECT_EQ(heads, (std::vector<std::string>{
                         "000000000000 00000UNB", "000001000001P00010UNH", "000001000002P00020BGM",
                         "000002000001P00010UNH", "000002000002P00020BGM", "000002000003U00000BGM",
                         "000002000004P02160UNT", "000000000000 00000UNZ", "000003000001N00000UNH",
                         "000003000002N00000UNT", "000004000001N00000UNH", "000004000002N00000UNT",
                         "000005000001N00000UNH", "000005000002N00000UNT", "000006000001P00010UNH",
                         "000006000002P00020BGM", "000006000003P02070UNT"}));
    Result x = invoke({"-au", "-g", "-q", "-X", "-", "-"}, "UNH+5+ORDERS:D:01B:UN'UNT+2+5'");
    EXPECT_EQ(x.out.substr(0, 18), "000001000001P00010");
}

#ifdef __GLIBC__
// The writes an invocation makes to its standard output: each one's size.
struct Writes {
    std::vector<std::size_t> sizes;
    std::string bytes;
};

Writes logged_writes(const std::vector<std::string>& args, const std::string& input) {
    Writes w;
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* p, std::size_t n) -> ssize_t {
        auto* log = static_cast<Writes*>(cookie);
        log->sizes.push_back(n);
        log->bytes.append(p, n);
        return static_cast<ssize_t>(n);
    };
    std::FILE* out = fopencookie(&w, "w", io);
    std::setvbuf(out, nullptr, _IONBF, 0);
    std::vector<const char*> argv{"morvad"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back("-");
    argv.push_back("-");
    char* errbuf = nullptr;
    std::size_t errlen = 0;
    std::FILE* err = open_memstream(&errbuf, &errlen);
    Environment env;
    env.stdin_mem = &input;
    env.stdout_file = out;
    env.err = err;
    run(static_cast<int>(argv.size()), argv.data(), env);
    std::fclose(err);
    std::free(errbuf);
    std::fclose(out);
    return w;
}
#endif

// A message header whose context and line begin at every offset near the
// end of an output buffer and straddle it: every write but the last is a
// whole buffer, and the header's context is set all the same.
TEST(GroupContext, MessageHeadersAtTheBufferEndLeaveWholeBuffers) {
#ifdef __GLIBC__
    // Message 1's document number, longer than its field and written whole,
    // moves message 2 to where it should begin.
    auto input = [](std::size_t filler) {
        return "UNB+UNOA:2+S+R+961201:1200+1'UNH+1+ORDERS:D:96A:UN'BGM+220+" + std::string(filler, 'D') +
               "+9'UNT+3+1'UNH+2+ORDERS:D:96A:UN'BGM+220+PO2+9'UNT+3+2'UNZ+2+1'";
    };
    auto second_header = [](const std::string& out) { return out.find("\n000002000001") + 1; };
    const std::size_t filler0 = 100;
    const std::size_t at0 = second_header(invoke({"-au", "-g", "-q", "-", "-"}, input(filler0)).out);
    const std::size_t end = io::BUFSIZE;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-au", "-g", "-q"}, std::vector<std::string>{"-au", "-g", "-check", "-q"}}) {
        for (std::size_t at = end - 420; at <= end + 2; ++at) {
            const std::string in = input(filler0 + at - at0);
            const Writes w = logged_writes(args, in);
            ASSERT_EQ(second_header(w.bytes), at) << args.size();
            for (std::size_t k = 0; k + 1 < w.sizes.size(); ++k)
                ASSERT_EQ(w.sizes[k], end) << "header at " << at << ", write " << k << ", " << args.size();
            std::vector<std::string> all = args;
            all.insert(all.end(), {"-", "-"});
            EXPECT_EQ(w.bytes, invoke(all, in).out) << at;
            EXPECT_EQ(w.bytes.substr(at, 18), "000002000001P00010") << at;
        }
    }
#else
    GTEST_SKIP() << "needs fopencookie";
#endif
}

TEST(GroupContext, LinesAreThoseWithoutTheOptionAndTheWayBackSkipsTheContext) {
    const std::string input = "UNB+UNOA:2+S+R+961201:1200+1'UNH+1+ORDERS:D:96A:UN'BGM+220+PO1+9'UNT+3+1'UNZ+1+1'";
    for (const char* level : {"a", "b"}) {
        std::string in = level[0] == 'a' ? input : invoke({"-ab", "-q", "-", "-"}, input).out;
        Result plain = invoke({std::string("-") + level + "u", "-q", "-", "-"}, in);
        Result with = invoke({std::string("-") + level + "u", "-g", "-q", "-M", "-", "-"}, in);
        Result plain_m = invoke({std::string("-") + level + "u", "-q", "-M", "-", "-"}, in);
        std::istringstream a(with.out), b(plain_m.out);
        std::string la, lb;
        int n = 0;
        while (std::getline(a, la) && std::getline(b, lb)) {
            EXPECT_EQ(la.substr(convert::CONTEXT_WIDTH), lb);
            ++n;
        }
        EXPECT_EQ(n, 5);
        Result back = invoke({std::string("-u") + level, "-g", "-q", "-", "-"}, with.out);
        EXPECT_EQ(back.out, invoke({std::string("-u") + level, "-q", "-", "-"}, plain_m.out).out) << level;
    }
    // A line shorter than the context holds nothing; the next line is read.
    Result shorter = invoke({"-ua", "-g", "-q", "-", "-"}, "short\n" + std::string(98, '0') + "BGM220\n");
    EXPECT_EQ(shorter.out, "BGM+220'\n");
}

TEST(GroupContext, CorpusEveryLineCarriesItsNumbersAndTheWayBackHolds) {
    const std::vector<std::filesystem::path> paths = corpus_files();
    if (paths.empty()) GTEST_SKIP() << "no corpus at " << corpus_dir();
    for (const auto& p : paths) {
        const std::string text = read_bytes(p), name = p.filename().string();
        for (bool later : {false, true}) {
            std::vector<std::string> u{"-au", "-q", "-", "-"}, ug{"-au", "-g", "-q", "-", "-"};
            if (later) u.insert(u.begin(), "-X"), ug.insert(ug.begin(), "-X");
            Result plain = invoke(u, text), with = invoke(ug, text);
            ASSERT_EQ(plain.status, with.status) << name;
            // Each line: the context, then the line of -au; within a message
            // the message number is that of the last UNH and the segment
            // numbers count up from 1 at the UNH.
            std::istringstream a(with.out), b(plain.out);
            std::string la, lb;
            long message = 0, segment = 0;
            bool inside = false;
            while (std::getline(a, la)) {
                ASSERT_TRUE(std::getline(b, lb)) << name;
                ASSERT_GE(la.size(), 98u) << name;
                ASSERT_EQ(la.substr(98), lb) << name;
                std::string tag = lb.substr(0, 3);
                if (tag == "UNH") inside = true, ++message, segment = 0;
                long m = std::stol(la.substr(0, 6)), s = std::stol(la.substr(6, 6));
                if (inside) {
                    EXPECT_EQ(m, message) << name << " " << lb.substr(0, 20);
                    EXPECT_EQ(s, ++segment) << name << " " << lb.substr(0, 20);
                } else {
                    EXPECT_EQ(la.substr(0, 13), "000000000000 ") << name;
                }
                if (tag == "UNT") inside = false;
            }
            EXPECT_FALSE(std::getline(b, lb)) << name;
            // The way back.
            std::vector<std::string> ua{"-ua", "-q", "-", "-"}, uag{"-ua", "-g", "-q", "-", "-"};
            EXPECT_EQ(invoke(uag, with.out).out, invoke(ua, plain.out).out) << name;
        }
    }
}

}  // namespace
}  // namespace morvad::test

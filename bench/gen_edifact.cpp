// Generator of large, realistic level A interchanges for benchmarking morvad.
//
//   gen_edifact [--size 200M] [--seed N] [--layout lines|oneline]
//               [--release NAME] [--text plain|utf8] [--dirs DIR] [-o FILE]
//
// Writes one interchange (UNB ... UNZ) of ORDERS, INVOIC, DESADV, PRICAT and
// IFTMIN messages whose headers name the releases D.93A, D.95B, D.96A, D.97A,
// D.98B and D.99A, or only the release NAME (such as D.01B, a later release
// that morvad knows under -X).  Every segment is fitted to its definition in the release
// that its message names (read from DIR/<release>.txt, the service segments
// from DIR/default.txt): elements and components the definition lacks are
// left out, alphanumeric values are cut to their width, so that a round trip
// -au then -ua gives the input back byte for byte (with --layout lines).
// A tag that the release does not hold is left out of the message, so that
// the benchmark measures conversion, not warnings.
//
// The output depends only on the seed, the size and the layout.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// ---------------------------------------------------------------- randomness

class Rng {
public:
    // A seed of 0 is replaced by the constant, so 0 and that constant give the same stream. A
    // --seed value that does not start with a number also arrives here as 0.
    explicit Rng(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    // The state moves by a fixed odd step and the output is only a mix of it, so the state runs
    // through 2^64 values before it repeats.
    std::uint64_t next() {  // splitmix64: small, fast, the same everywhere
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n must not be 0, because the remainder would then divide by zero.
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    // Both ends are included: range(1, 6) draws below(6), which is 0 to 5, and adds 1. lo must not
    // exceed hi.
    long range(long lo, long hi) { return lo + static_cast<long>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
    // Takes one draw whatever the percentage; chance(15) is true for the values 0 to 14 out of 0
    // to 99.
    bool chance(unsigned percent) { return below(100) < percent; }
    // The array length is deduced from the argument, so a table can grow without a change here. An
    // entry listed twice is twice as likely to be drawn.
    template <class T, std::size_t N> const T& pick(const T (&a)[N]) { return a[below(N)]; }

private:
    std::uint64_t s_;
};

// --------------------------------------------------------------- definitions

struct Comp {
    // fit_value treats N and n as numeric and every other letter as text.
    char type;  // 'A', 'N' (or 'a', 'n')
    // The widest value allowed. For numbers the sign and the decimal point count too; parse_def
    // lets through only widths above 0.
    int width;
};
using Def = std::vector<std::vector<Comp>>;  // elements of components
using Table = std::unordered_map<std::string, Def>;

// Reads one line such as "BGM++A3:A35+N6'" into the tag BGM and two elements, {A3, A35} and {N6}.
// A segment without elements, "XYZ+'", is accepted with an empty definition. After a false return,
// tag and def may be half filled and must not be used.
bool parse_def(const std::string& line, std::string& tag, Def& def) {
    // "TAG++A3:A35+N6'": the element list starts at the second '+'.
    if (line.size() < 5 || line[3] != '+' || line.back() != '\'') return false;
    tag = line.substr(0, 3);
    def.clear();
    std::string body = line.substr(4, line.size() - 5);  // "+A3:A35+N6"
    std::size_t i = 0;
    while (i < body.size()) {
        // Each element has to begin with its own '+', so whatever follows a complete component
        // other than ':' or '+' ends up here and rejects the line.
        if (body[i] != '+') return false;
        ++i;
        std::vector<Comp> el;
        for (;;) {
            // A '+' or ':' with nothing after it promises a component that is not there, so the
            // line is rejected.
            if (i >= body.size()) return false;
            Comp c{body[i++], 0};
            while (i < body.size() && body[i] >= '0' && body[i] <= '9') c.width = c.width * 10 + (body[i++] - '0');
            // A letter without digits leaves the width at 0. Rejecting it here means that fitting
            // never meets a field that can hold nothing.
            if (c.width <= 0) return false;
            el.push_back(c);
            if (i < body.size() && body[i] == ':') { ++i; continue; }
            break;
        }
        def.push_back(std::move(el));
    }
    return true;
}

// Adds the definitions of one file to t. An unreadable file and a malformed line both return
// false, and entries read before a bad line stay in t, so the caller has to give up on the table.
bool load_table(const std::string& path, Table& t) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line, tag;
    Def def;
    while (std::getline(in, line)) {
        // Files with CR LF line ends would otherwise fail in parse_def, which wants the apostrophe
        // as the last character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!parse_def(line, tag, def)) {
            std::cerr << "gen_edifact: bad definition in " << path << ": " << line.substr(0, 60) << "\n";
            return false;
        }
        // When a tag occurs twice, the later line replaces the earlier one.
        t[tag] = def;
    }
    return true;
}

// The three names are borrowed pointers, so the strings behind them must outlive the Release. The
// table is filled after construction, by main.
struct Release {
    const char* name;     // file name stem, "D.96A"
    const char* version;  // UNH 0052
    const char* release;  // UNH 0054
    // Share of the draws relative to the sum of all weights; the sum must be above 0, since
    // pick_release draws below it.
    unsigned weight;
    Table table;
};

// -------------------------------------------------------------------- output

enum class Layout { lines, oneline };

using Values = std::vector<std::vector<std::string>>;  // elements of components, unreleased text

// Declared ahead because Writer::fit_value calls it and its body comes after the class.
std::string cut(const std::string& s, std::size_t n, bool utf8);

// Collects the output in memory and passes it to a stream that it does not own. The stream must
// stay open until the Writer is destroyed, because the destructor writes the rest.
class Writer {
public:
    // The reserve is twice the level at which segment() flushes, so the buffer normally does not
    // have to grow while a segment is appended.
    Writer(std::FILE* f, Layout layout) : f_(f), layout_(layout) { buf_.reserve(1 << 21); }
    // --text utf8: widths count UTF-8 characters (as morvad -utf8 does).
    bool utf8 = false;
    ~Writer() { flush(); }
    // A short write ends the process with status 1, so callers have nothing to check. The bytes
    // may still sit in the buffer of the stream after this, which is why main calls fflush as
    // well.
    void flush() {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
            std::cerr << "gen_edifact: write failed: " << std::strerror(errno) << "\n";
            std::exit(1);
        }
        total_ += buf_.size();
        buf_.clear();
    }
    // Bytes flushed plus bytes still waiting, so the size check in interchange() does not depend
    // on when a flush happens.
    std::uint64_t written() const { return total_ + buf_.size(); }

    // One segment, fitted to its definition; false when left out.
    bool segment(const std::string& tag, const Values& v, const Table& rel, const Table& service) {
        // The table of the release is asked first; only tags that begin with UN fall back to the
        // service table. A tag such as PGI that the release lacks therefore ends in the false
        // return below.
        const Def* def = nullptr;
        if (auto it = rel.find(tag); it != rel.end()) def = &it->second;
        else if (tag.compare(0, 2, "UN") == 0) {
            if (auto jt = service.find(tag); jt != service.end()) def = &jt->second;
        }
        if (!def) return false;

        // Fit every value to its field, then drop what is empty at the end
        // of each element and of the segment (the compressed form has no
        // trailing separators).
        std::vector<std::vector<std::string>> fit(std::min(v.size(), def->size()));
        // fit has the shorter of the two lengths, so surplus elements of v are already gone, and
        // the loop does the same for surplus components.
        for (std::size_t e = 0; e < fit.size(); ++e) {
            const auto& dcomps = (*def)[e];
            std::size_t n = std::min(v[e].size(), dcomps.size());
            // A value that does not fit becomes an empty string but keeps its place, since the
            // position is what tells the components apart. Only empties at the end are removed
            // afterwards.
            for (std::size_t c = 0; c < n; ++c) fit[e].push_back(fit_value(v[e][c], dcomps[c], utf8));
            while (!fit[e].empty() && fit[e].back().empty()) fit[e].pop_back();
        }
        while (!fit.empty() && fit.back().empty()) fit.pop_back();

        // With every element dropped, the tag and its terminator are still written and the segment
        // still counts.
        buf_ += tag;
        // An empty element in the middle leaves just its '+'. For example {{"F"}, {}, {"", "", "",
        // "BOLT"}} comes out as "+F++:::BOLT" when the definition has room for all of it.
        for (const auto& el : fit) {
            buf_ += '+';
            for (std::size_t c = 0; c < el.size(); ++c) {
                if (c) buf_ += ':';
                for (char ch : el[c]) {
                    // The release character is added after the fitting, so it does not use up any
                    // width: O'NEIL takes six characters of its field and is written as O?'NEIL.
                    if (ch == '+' || ch == ':' || ch == '\'' || ch == '?') buf_ += '?';
                    buf_ += ch;
                }
            }
        }
        buf_ += '\'';
        // The line break belongs to no segment, but it does count towards the bytes in written().
        if (layout_ == Layout::lines) buf_ += '\n';
        if (buf_.size() >= (1u << 20)) flush();
        return true;
    }

private:
    // A numeric value survives the round trip only without leading zeros
    // (the uncompressed form pads with them and the way back strips them).
    static bool round_trip_number(const std::string& s) {
        // Zero by itself is the one number that may begin with 0. "05", "0.5" and "-0" are refused
        // below.
        if (s == "0") return true;
        std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
        // Also refuses the empty string and a lone "-", where i is already at the end.
        if (i >= s.size() || s[i] < '1' || s[i] > '9') return false;
        bool dot = false;
        for (++i; i < s.size(); ++i) {
            // One decimal point is allowed, and only with something after it: "12.5" passes, while
            // "12." and "1.2.3" do not.
            if (s[i] == '.' && !dot && i + 1 < s.size()) { dot = true; continue; }
            if (s[i] < '0' || s[i] > '9') return false;
        }
        return true;
    }
    static std::string fit_value(const std::string& s, Comp c, bool utf8) {
        if (c.type == 'N' || c.type == 'n') {
            // A number is dropped whole instead of being cut, because its first digits would be a
            // different number: "1234567" in an N6 field becomes empty, not "123456". The length
            // includes sign and point, so "-12.5" needs a width of 5.
            if (static_cast<int>(s.size()) > c.width || !round_trip_number(s)) return {};
            return s;
        }
        // Cutting comes before the trimming because the cut itself can expose a blank: "BOLT
        // M8X40" cut to 5 is "BOLT ", which is then trimmed to "BOLT".
        std::string r = cut(s, static_cast<std::size_t>(c.width), utf8);
        while (!r.empty() && r.back() == ' ') r.pop_back();  // trailing blanks do not come back
        return r;
    }

    std::FILE* f_;
    Layout layout_;
    std::string buf_;
    std::uint64_t total_ = 0;
};

// The first n characters of s: bytes, or with utf8 whole UTF-8 characters.
std::string cut(const std::string& s, std::size_t n, bool utf8) {
    if (!utf8) return s.substr(0, n);
    std::size_t i = 0;
    // Each round takes one lead byte and then all continuation bytes (binary 10xxxxxx), so a
    // character is never split. "KØB" with n = 2 ends at byte 3, because Ø takes two bytes.
    for (; i < s.size() && n > 0; --n)
        do
            ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80);
    return s.substr(0, i);
}

// ---------------------------------------------------------------- vocabulary
// Upper case throughout: the interchange declares character set UNOA.

const char* const kCompanies[] = {
    "O'NEIL & SONS LTD", "SMITH+JONES WHOLESALE", "ACME EUROPE: LOGISTICS", "NORDIC FOODS AB",
    "WHAT? TRADING CO", "DUPONT FRERES SA", "MUELLER GMBH & CO. KG", "VAN DER BERG B.V.",
    "ROSSI DISTRIBUZIONE S.P.A.", "GARCIA Y CIA S.L.", "BLUE RIVER (UK) LIMITED", "KOWALSKI SP. Z O.O.",
    "ATLANTIC 24/7 SUPPLIES", "HOLMES, WATSON & PARTNERS", "100% ORGANIC FARMS", "EAST-WEST IMPORTS",
};
// Some entries hold '+', ':' or '?' so that the escaping in Writer::segment is exercised by
// ordinary data.
const char* const kStreets[] = {
    "12 DOCK ROAD", "UNIT 3: HARBOUR ESTATE", "HAUPTSTRASSE 145", "1 RUE DE LA PAIX",
    "VIA ROMA 22/B", "CALLE MAYOR 7, 2?", "PO BOX 4471", "INDUSTRIEWEG 88-90",
    "BUILDING C+D, GATE 4", "45 HIGH STREET", "KUNGSGATAN 5", "ULICA DLUGA 16/4",
};
const char* const kCities[] = {
    "LONDON", "HAMBURG", "ROTTERDAM", "PARIS", "MILANO", "MADRID", "STOCKHOLM", "WARSZAWA",
    "ANTWERPEN", "DUBLIN", "LYON", "BREMEN", "GOTHENBURG", "BIRMINGHAM",
};
// Postcode, city and country are drawn independently in party(), so the parts of one address need
// not belong together.
const char* const kPostcodes[] = {"EC1A 1BB", "20095", "3011 AA", "75002", "20121", "28013",
                                  "111 51", "00-950", "2000", "D02 X285", "69002", "B1 1AA"};
const char* const kCountries[] = {"GB", "DE", "NL", "FR", "IT", "ES", "SE", "PL", "BE", "IE"};
const char* const kPeople[] = {"J. SMITH", "ANNA O'BRIEN", "K. MUELLER", "P. DUBOIS", "M. ROSSI",
                               "L. GARCIA", "E. LINDQVIST", "T. NOWAK", "PURCHASING DEPT."};
const char* const kProducts[] = {
    "WIDGET 10MM: PACK OF 5+1", "BOLT M8X40 ZINC PLATED", "ORANGE JUICE 1L (12 PER CASE)",
    "COFFEE BEANS 'HOUSE BLEND' 500G", "A4 PAPER 80G/M2 - 5 REAMS", "LED LAMP 9W = 60W E27",
    "DETERGENT 2.5KG: LEMON", "WHAT'S NEW? MAGAZINE 03/24", "CABLE TIES 200X4.8 100%",
    "STEEL SHELF 180*90*40CM", "GLOVES NITRILE SIZE L <BOX>", "OLIVE OIL EXTRA VIRGIN 0.75L",
    "TOMATOES CHOPPED 400G TIN", "PRINTER TONER BLACK (HY)", "PALLET WRAP 500MM X 300M",
};
const char* const kWords[] = {
    "PLEASE", "DELIVER", "BEFORE", "NOON", "AT", "GATE", "4", "CALL", "ON", "ARRIVAL", "GOODS",
    "MUST", "BE", "KEPT", "DRY", "FRAGILE", "HANDLE", "WITH", "CARE", "THE", "ORDER", "IS",
    "SUBJECT", "TO", "OUR", "GENERAL", "TERMS", "AND", "CONDITIONS", "PRICES", "EXCLUDE", "VAT",
    "REF.", "NO.", "INVOICE", "CREDIT", "NOTE", "PART", "SHIPMENT", "BACKORDER", "10%", "2/10",
    "NET", "30", "DAYS", "TEMPERATURE", "+2", "TO", "+8", "C", "STACKABLE", "(MAX.", "2)", "ETA",
    "CONFIRMED", "BY", "PHONE", "Q'TY", "CHECKED", "OK?", "YES", "NO", "SEE", "ATTACHED", "LIST",
};
// --text utf8: names, places and free text with accented letters and Korean
// (UTF-8), as interchanges under UNOW or written in UTF-8 anyway carry them.
const char* const kCompaniesU[] = {
    "MÜLLER GMBH & CO. KG", "SØRENSEN A/S", "ŁÓDŹ DYSTRYBUCJA SP. Z O.O.", "GARCÍA Y CÍA S.L.",
    "CAFÉ DU MONDE SARL", "삼성물산 주식회사", "한국무역 (주)", "ÆRØ FISK A/S", "NORDIC FOODS AB",
    "JÖRGENSSON & SÖHNE", "ÉTABLISSEMENTS LEFÈVRE", "동해 해운: 부산 지점",
};
const char* const kStreetsU[] = {
    "KÖNIGSTRAßE 12", "RUE DE L'ÉGLISE 5", "CALLE MAYOR 7, 2º", "ULICA DŁUGA 16/4",
    "세종대로 110", "ÅGATAN 3", "PLAZA DE ESPAÑA 1+2", "12 DOCK ROAD",
};
const char* const kCitiesU[] = {
    "MÜNCHEN", "KØBENHAVN", "ZÜRICH", "KRAKÓW", "서울", "부산", "MÁLAGA", "GÖTEBORG", "LONDON", "ÎLE-DE-FRANCE",
};
const char* const kProductsU[] = {
    "CRÈME FRAÎCHE 200ML", "KÄSE GOUDA 1KG: STÜCK", "김치 1KG (12 PER CASE)", "JALAPEÑO 'HOT' 500G",
    "CAFÉ ESPRESSO 250G", "ÉCROUS M8 ZINGUÉS", "고추장 500G", "SMØR USALTET 250G",
};
const char* const kWordsU[] = {
    "BITTE", "VOR", "MITTAG", "LIEFERN", "KÜHL", "LAGERN", "PRÉVENIR", "À", "L'ARRIVÉE", "FRAGILE",
    "배송", "전에", "연락", "바랍니다", "취급", "주의", "ÉTÉ", "NAÏVE", "GRÜßE", "10%", "+2", "OK?",
    "Q'TY", "NET", "30", "DAYS", "SEÑOR", "ÅR", "ØL", "ŻÓŁW",
};
// EUR fills three of the seven places and so is drawn about 43 % of the time.
const char* const kCurrencies[] = {"EUR", "EUR", "EUR", "GBP", "SEK", "PLN", "USD"};
const char* const kUnits[] = {"PCE", "KGM", "LTR", "MTR", "CT", "PK"};
const char* const kPorts[] = {"NLRTM", "DEHAM", "BEANR", "GBFXT", "FRLEH", "ESVLC", "USNYC", "CNSHA", "SGSIN"};
const char* const kVessels[] = {"MAERSK ELBA", "CMA CGM TAGE", "MSC ANNA", "EVER GIVEN", "HAPAG BONN"};

// ------------------------------------------------------------------ messages

class Generator {
public:
    // Keeps references only; the random source, the writer and both kinds of tables must outlive
    // the Generator.
    Generator(Rng& rng, Writer& w, std::vector<Release>& rels, const Table& service)
        : r_(rng), w_(w), rels_(rels), service_(service) {}

    // The target is a lower bound. It is checked between messages, so a message once begun is
    // completed, and the output passes the target by at most about one message and the UNZ.
    void interchange(std::uint64_t target) {
        // Kept in a member because UNZ has to repeat the reference that UNB carries.
        ctrl_ = std::to_string(r_.range(1000000, 9999999));
        date6_ = date_yymmdd();
        // Hours start at 10 because a time such as 0930 in a numeric field would be emptied by
        // round_trip_number.
        time4_ = std::to_string(r_.range(10, 23)) + two(r_.range(0, 59));
        // table_ is still null here, so seg() looks UNB up in the service table.
        seg("UNB", {{w_.utf8 ? "UNOW" : "UNOA", w_.utf8 ? "4" : "2"}, {gln(), "14"}, {gln(), "14"}, {date6_, time4_}, {ctrl_}});
        std::uint64_t messages = 0;
        while (w_.written() < target) {
            // Senders keep to one message type and release for a while.
            const Release& rel = pick_release();
            int kind = static_cast<int>(r_.below(100));
            // Cumulative limits: 35 % ORDERS, 30 % INVOIC, 15 % DESADV, 8 % PRICAT and 12 %
            // IFTMIN. A draw of 70 is past 65 but below 80, which gives type 2, DESADV.
            int type = kind < 35 ? 0 : kind < 65 ? 1 : kind < 80 ? 2 : kind < 88 ? 3 : 4;
            long batch = r_.range(1, 40);
            for (long i = 0; i < batch && w_.written() < target; ++i) {
                // The running number becomes the message reference in UNH, from 1 upwards, and its
                // last value is the message count in UNZ.
                message(type, rel, ++messages);
            }
        }
        // Leaves the release of the last message, so that UNZ is fitted to the service table like
        // UNB.
        table_ = nullptr;
        seg("UNZ", {{std::to_string(messages)}, {ctrl_}});
    }

private:
    // ---- helpers
    static std::string two(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }
    // Days stop at 28, so the date exists in every month without a calendar check.
    std::string date8() { return std::to_string(r_.range(2019, 2026)) + two(r_.range(1, 12)) + two(r_.range(1, 28)); }
    std::string date_yymmdd() { return std::to_string(r_.range(19, 26)) + two(r_.range(1, 12)) + two(r_.range(1, 28)); }
    std::string digits(int n, bool nonzero_first = true) {
        std::string s;
        // The first digit avoids 0 unless the caller allows it, since a numeric field would lose a
        // value with a leading zero.
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + ((i == 0 && nonzero_first) ? r_.range(1, 9) : r_.range(0, 9)));
        return s;
    }
    // Thirteen random digits; the last one is not computed from the others.
    std::string gln() { return digits(13); }
    std::string ean() { return digits(13); }
    // Money from cents, at least 1.00 in magnitude so that no value starts with "0".
    static std::string money(long cents) {
        std::string sign = cents < 0 ? "-" : "";
        long a = cents < 0 ? -cents : cents;
        // Works on the magnitude, with the sign put back in front: -1234 gives "-12.34". Amounts
        // under 100 cents are raised by 100, so 7 gives "1.07" and 0 gives "1.00".
        if (a < 100) a += 100;
        return sign + std::to_string(a / 100) + "." + two(a % 100);
    }
    std::string qty() {
        // The tenth is at least 1 and the whole part at least 1, so neither a leading zero nor a
        // bare ".0" arises.
        if (r_.chance(10)) return std::to_string(r_.range(1, 99)) + "." + std::to_string(r_.range(1, 9));
        return std::to_string(r_.range(1, r_.chance(80) ? 99 : 9999));
    }
    std::string company() { return w_.utf8 ? r_.pick(kCompaniesU) : r_.pick(kCompanies); }
    std::string product() { return w_.utf8 ? r_.pick(kProductsU) : r_.pick(kProducts); }
    std::string text(int words) {
        std::string s;
        for (int i = 0; i < words; ++i) {
            if (i) s += ' ';
            s += w_.utf8 ? r_.pick(kWordsU) : r_.pick(kWords);
        }
        return s;
    }
    // Free text split into lines of at most 70 characters (one component each).
    std::vector<std::string> text_lines(int maxlines) {
        std::vector<std::string> out;
        int lines = static_cast<int>(r_.range(1, maxlines));
        for (int i = 0; i < lines; ++i) {
            std::string line = text(static_cast<int>(r_.range(3, 12)));
            // Every line later becomes one component of FTX, where Writer may cut it again if the
            // release defines a narrower field.
            line = cut(line, 70, w_.utf8);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(line);
        }
        return out;
    }

    // All segments pass through here, and only those really written are counted, so the number in
    // UNT stays right when a release lacks a tag. The values are built before the lookup, so a
    // segment left out uses up the same random draws as one that is written.
    void seg(const std::string& tag, const Values& v) {
        if (w_.segment(tag, v, table_ ? *table_ : service_, service_)) ++count_;
    }
    const Release& pick_release() {
        unsigned total = 0;
        for (const auto& r : rels_) total += r.weight;
        // Walks the weights with a draw below their sum. With the default mix (sum 100), a draw of
        // 25 loses 10 for D.93A and 10 for D.95B, and the remaining 5 is below 40, so D.96A is
        // returned.
        unsigned x = static_cast<unsigned>(r_.below(total));
        for (const auto& r : rels_) {
            if (x < r.weight) return r;
            x -= r.weight;
        }
        // x is always below the total, so the loop has already returned; this only gives the
        // function a value on every path.
        return rels_.back();
    }

    // Must be the first call of every message: it selects the table for the segments that follow,
    // restarts the count and sets the reference that trailer() repeats.
    void header(const char* type, const Release& rel, std::uint64_t no) {
        table_ = &rel.table;
        count_ = 0;
        ref_ = std::to_string(no);
        // Stays empty for the other releases, and Writer then drops it together with its
        // separator.
        std::string assoc;
        if (std::strcmp(rel.release, "96A") == 0) assoc = std::strcmp(type, "DESADV") == 0 ? "EAN005" : "EAN008";
        else if (std::strcmp(rel.release, "93A") == 0) assoc = "EAN007";
        else if (std::strcmp(rel.release, "01B") == 0) assoc = "EAN010";
        seg("UNH", {{ref_}, {type, rel.version, rel.release, "UN", assoc}});
    }
    void trailer() {
        // Done before the value is formatted: UNH and three further segments give 4, and UNT must
        // say 5. seg() raises the count once more, which does no harm because header() resets it.
        ++count_;  // UNT counts itself
        seg("UNT", {{std::to_string(count_)}, {ref_}});
    }
    void party(const char* qual, bool with_address) {
        std::string id = gln();
        if (with_address) {
            std::string name = company();
            std::string street = w_.utf8 ? r_.pick(kStreetsU) : r_.pick(kStreets);
            std::string city = w_.utf8 ? r_.pick(kCitiesU) : r_.pick(kCities);
            // The empty elements hold positions open so that name, street, city, postcode and
            // country land in their own elements.
            seg("NAD", {{qual}, {id, "", "9"}, {}, {name}, {street}, {city}, {},
                        {r_.pick(kPostcodes)}, {r_.pick(kCountries)}});
        } else {
            seg("NAD", {{qual}, {id, "", "9"}});
        }
    }
    // The code 102 announces the form that date8 produces, year, month and day in eight digits;
    // the two have to change together.
    void dtm(const char* qual) { seg("DTM", {{qual, date8(), "102"}}); }
    void ftx(const char* subject) {
        auto lines = text_lines(3);
        // lines is used directly as the fourth element, so each of the one to three texts becomes
        // a component.
        seg("FTX", {{subject}, {}, {}, lines});
    }
    void description() {
        std::string d = product();
        seg("IMD", {{"F"}, {}, {"", "", "", d}});
    }

    // The numbers are those that interchange() picks; anything outside 0 to 3 produces IFTMIN.
    void message(int type, const Release& rel, std::uint64_t no) {
        switch (type) {
        case 0: orders(rel, no); break;
        case 1: invoic(rel, no); break;
        case 2: desadv(rel, no); break;
        case 3: pricat(rel, no); break;
        default: iftmin(rel, no); break;
        }
    }

    void orders(const Release& rel, std::uint64_t no) {
        header("ORDERS", rel, no);
        seg("BGM", {{"220"}, {"PO" + digits(8)}, {"9"}});
        dtm("137");
        dtm("2");
        if (r_.chance(40)) ftx("ZZZ");
        seg("RFF", {{"CT", "CT-" + digits(6)}});
        party("BY", true);
        seg("RFF", {{"VA", std::string(r_.pick(kCountries)) + digits(9)}});
        seg("CTA", {{"OC"}, {"", r_.pick(kPeople)}});
        seg("COM", {{"+44" + digits(10), "TE"}});
        party("SU", r_.chance(50));
        party("DP", r_.chance(70));
        std::string cur = r_.pick(kCurrencies);
        seg("CUX", {{"2", cur, "9"}});
        seg("TDT", {{"20"}, {}, {"30"}, {"31"}});
        long lines = r_.range(1, 25), total = 0;
        for (long i = 1; i <= lines; ++i) {
            seg("LIN", {{std::to_string(i)}, {}, {ean(), "EN"}});
            seg("PIA", {{"1"}, {"SKU" + digits(6), "SA"}});
            description();
            long n = r_.range(1, r_.chance(80) ? 99 : 9999);
            bool decimal = r_.chance(10);  // a weight or a length: n tenths
            // The added 1 keeps the whole part from being 0, which fit_value would refuse: n = 5
            // gives "1.5" and n = 57 gives "6.7".
            std::string q = decimal ? std::to_string(n / 10 + 1) + "." + std::to_string(n % 10) : std::to_string(n);
            seg("QTY", {{"21", q, r_.pick(kUnits)}});
            if (r_.chance(30)) dtm("2");
            // Prices and amounts are whole cents here, from 1.00 to 999.99, and only money() turns
            // them into decimals.
            long price = r_.range(100, 99999);
            long amount = decimal ? price * (n / 10 + 1) : price * n;
            total += amount;
            seg("MOA", {{"203", money(amount)}});
            seg("PRI", {{"AAA", money(price), "CT", "AAE", "1", "PCE"}});
            if (r_.chance(15)) ftx("LIN");
        }
        // UNS divides the lines from the totals. Its tag begins with UN, so it can be found in the
        // service table when the release table lacks it.
        seg("UNS", {{"S"}});
        seg("MOA", {{"79", money(total)}});
        seg("CNT", {{"2", std::to_string(lines)}});
        trailer();
    }

    void invoic(const Release& rel, std::uint64_t no) {
        header("INVOIC", rel, no);
        bool credit = r_.chance(15);
        // A credit note is the same message with negative quantities and amounts; the unit price
        // stays positive.
        long sign = credit ? -1 : 1;
        seg("BGM", {{credit ? "381" : "380"}, {"INV" + digits(7)}, {"9"}});
        dtm("137");
        dtm("35");
        if (r_.chance(30)) ftx("AAI");
        seg("RFF", {{"ON", "PO" + digits(8)}});
        dtm("171");
        party("SU", true);
        seg("RFF", {{"VA", std::string(r_.pick(kCountries)) + digits(9)}});
        party("BY", true);
        party("IV", r_.chance(30));
        std::string cur = r_.pick(kCurrencies);
        seg("CUX", {{"2", cur, "4"}});
        seg("PAT", {{"1"}, {}, {"5", "3", "D", "30"}});
        dtm("13");
        long lines = r_.range(1, 30), net = 0, tax = 0;
        for (long i = 1; i <= lines; ++i) {
            seg("LIN", {{std::to_string(i)}, {}, {ean(), "EN"}});
            seg("PIA", {{"1"}, {"SKU" + digits(6), "SA"}});
            description();
            long q = r_.range(1, 120);
            seg("QTY", {{"47", std::to_string(sign * q), r_.pick(kUnits)}});
            long price = r_.range(100, 49999);
            long amount = sign * price * q;
            seg("MOA", {{"203", money(amount)}});
            seg("PRI", {{"AAA", money(price)}});
            long rate = r_.chance(80) ? 19 : 7;
            seg("TAX", {{"7"}, {"VAT"}, {}, {}, {"", "", "", std::to_string(rate)}, {"S"}});
            // Integer division drops fractions of a cent towards zero: 1234 at 19 % is 23446 / 100
            // = 234, and for a credit note -234.
            long t = amount * rate / 100;
            seg("MOA", {{"124", money(t)}});
            if (r_.chance(20)) {
                // Five per cent, matching the 5 in the PCD below, with the sign opposite to the
                // amount: 12345 gives -617, and on a credit note the allowance is positive.
                long disc = -(amount / 20);
                seg("ALC", {{"A"}, {}, {}, {}, {"DI"}});
                seg("PCD", {{"3", "5"}});
                seg("MOA", {{"204", money(disc)}});
                amount += disc;
            }
            // Adds the amount after any allowance, whereas the tax of the line was worked out
            // before it.
            net += amount;
            tax += t;
        }
        seg("UNS", {{"S"}});
        seg("CNT", {{"2", std::to_string(lines)}});
        seg("MOA", {{"77", money(net + tax)}});
        seg("MOA", {{"79", money(net)}});
        seg("MOA", {{"125", money(net)}});
        seg("TAX", {{"7"}, {"VAT"}, {}, {}, {"", "", "", "19"}, {"S"}});
        seg("MOA", {{"124", money(tax)}});
        trailer();
    }

    void desadv(const Release& rel, std::uint64_t no) {
        header("DESADV", rel, no);
        seg("BGM", {{"351"}, {"DN" + digits(8)}, {"9"}});
        dtm("137");
        dtm("11");
        dtm("132");
        seg("RFF", {{"ON", "PO" + digits(8)}});
        party("SU", r_.chance(40));
        party("BY", r_.chance(40));
        party("DP", true);
        seg("TDT", {{"12"}, {"TR" + digits(5)}, {"30"}, {"31"}, {"", "", "", company()}});
        seg("CPS", {{"1"}});
        // line is not reset per pallet, so LIN numbers run on through the whole message and the
        // last one is the count in CNT.
        long pallets = r_.range(1, 6), line = 0;
        seg("PAC", {{std::to_string(pallets)}, {}, {"201"}});
        for (long p = 0; p < pallets; ++p) {
            // Number 1 is the shipment as a whole, so pallets start at 2 and name 1 as their
            // parent: three pallets give 2, 3 and 4.
            seg("CPS", {{std::to_string(p + 2)}, {"1"}});
            seg("PAC", {{"1"}, {}, {"201"}});
            seg("MEA", {{"PD"}, {"AAB"}, {"KGM", std::to_string(r_.range(20, 900)) + "." + std::to_string(r_.range(1, 9))}});
            seg("PCI", {{"33E"}});
            // The fixed 3 already leads the 18 digits, so the 17 random ones may begin with 0.
            seg("GIN", {{"BJ"}, {"3" + digits(17, false)}});
            long items = r_.range(1, 8);
            for (long i = 0; i < items; ++i) {
                seg("LIN", {{std::to_string(++line)}, {}, {ean(), "EN"}});
                seg("PIA", {{"1"}, {"SKU" + digits(6), "SA"}});
                if (r_.chance(50)) description();
                seg("QTY", {{"12", qty()}});
                if (r_.chance(20)) seg("RFF", {{"ON", "PO" + digits(8)}});
            }
        }
        seg("CNT", {{"2", std::to_string(line)}});
        trailer();
    }

    void pricat(const Release& rel, std::uint64_t no) {
        header("PRICAT", rel, no);
        seg("BGM", {{"9"}, {"PL" + digits(6)}, {"9"}});
        dtm("137");
        dtm("194");
        party("SU", true);
        party("BY", false);
        seg("CUX", {{"2", r_.pick(kCurrencies), "8"}});
        seg("PGI", {{"1"}});
        long lines = r_.range(5, 60);
        for (long i = 1; i <= lines; ++i) {
            seg("LIN", {{std::to_string(i)}, {"1"}, {ean(), "EN"}});
            seg("PIA", {{"5"}, {"SKU" + digits(6), "SA"}});
            description();
            // Draws from the plain word list in both text modes.
            if (r_.chance(50)) seg("IMD", {{"F"}, {"35"}, {"", "", "", r_.pick(kWords)}});
            seg("MEA", {{"PD"}, {"AAB"}, {"KGM", std::to_string(r_.range(1, 30)) + "." + two(r_.range(1, 99))}});
            seg("QTY", {{"53", std::to_string(r_.range(1, 50))}});
            long price = r_.range(100, 99999);
            seg("PRI", {{"AAA", money(price), "CT", "AAE", "1", r_.pick(kUnits)}});
            // The second price is the first plus 19 %, cut to whole cents: 10000 gives 11900.
            seg("PRI", {{"AAB", money(price * 119 / 100), "CT"}});
            if (r_.chance(20)) {
                seg("ALC", {{"A"}, {}, {}, {}, {"DI"}});
                // A tenth of the price as a negative amount: a price of 2500 cents gives -250,
                // written as "-2.50".
                seg("MOA", {{"204", money(-(price / 10))}});
            }
            if (r_.chance(10)) ftx("PRD");
        }
        seg("CNT", {{"2", std::to_string(lines)}});
        trailer();
    }

    void iftmin(const Release& rel, std::uint64_t no) {
        header("IFTMIN", rel, no);
        seg("BGM", {{"610"}, {"SI" + digits(8)}, {"9"}});
        seg("CTA", {{"IC"}, {"", r_.pick(kPeople)}});
        seg("COM", {{"+31" + digits(9), "TE"}});
        dtm("137");
        seg("TSR", {{"27"}, {"2"}});
        ftx("AAI");
        // Weights are kept in tenths of a kilogram, so the sum is exact and needs no floating
        // point.
        long pkgs = 0, kg10 = 0;
        long goods = r_.range(1, 12);
        // Totals first, as the message wants them; computed up front.
        std::vector<long> np(goods), wt(goods);
        // Every count and weight is drawn before the first CNT is written; the goods loop further
        // down reads the same arrays, so the totals agree with the items.
        for (long g = 0; g < goods; ++g) {
            np[g] = r_.range(1, 400);
            // At least 100 tenths, which is 10.0 kg, so the whole part never begins with 0.
            wt[g] = r_.range(100, 200000);
            pkgs += np[g];
            kg10 += wt[g];
        }
        // 12345 tenths are written as "1234.5".
        seg("CNT", {{"7", std::to_string(kg10 / 10) + "." + std::to_string(kg10 % 10), "KGM"}});
        seg("CNT", {{"11", std::to_string(pkgs)}});
        seg("RFF", {{"BN", "BKG" + digits(7)}});
        seg("TDT", {{"20"}, {"V" + digits(3) + "E"}, {"1"}, {}, {"MAEU", "172", "20"}, {}, {},
                    {"9" + digits(6), "146", "11", r_.pick(kVessels)}});
        seg("LOC", {{"9"}, {r_.pick(kPorts), "139", "6"}});
        seg("LOC", {{"11"}, {r_.pick(kPorts), "139", "6"}});
        dtm("133");
        party("CZ", true);
        party("CN", true);
        party("CA", false);
        for (long g = 0; g < goods; ++g) {
            seg("GID", {{std::to_string(g + 1)}, {std::to_string(np[g]), "CT"}});
            seg("FTX", {{"AAA"}, {}, {}, {product()}});
            seg("MEA", {{"AAE"}, {"AAB"}, {"KGM", std::to_string(wt[g] / 10) + "." + std::to_string(wt[g] % 10)}});
            if (r_.chance(30)) seg("PCI", {{"24"}, {"MARKS " + digits(4) + "/" + digits(2)}});
            seg("SGP", {{"MSCU" + digits(7)}, {std::to_string(np[g])}});
        }
        long boxes = r_.range(1, 3);
        for (long b = 0; b < boxes; ++b) {
            // The container number is drawn afresh and is not tied to those in the SGP segments
            // above.
            seg("EQD", {{"CN"}, {"MSCU" + digits(7)}, {"22G1", "6", "5"}, {}, {}, {"5"}});
            seg("SEL", {{"SL" + digits(6)}, {"CA"}});
        }
        trailer();
    }

    // One stream feeds everything, so an added or removed draw anywhere changes all output after
    // it for the same seed.
    Rng& r_;
    Writer& w_;
    std::vector<Release>& rels_;
    const Table& service_;
    // Points into an element of rels_, so that vector must not be resized while messages are
    // written. Null means outside a message.
    const Table* table_ = nullptr;
    // Segments written since header(); what UNB adds is wiped by the first header().
    long count_ = 0;
    std::string ref_, ctrl_, date6_, time4_;
};

// Accepts fractions, so "1.5M" is 1500000. Returns false and leaves out untouched for an empty
// string, an unknown suffix or a value that is not above 0.
bool parse_size(const std::string& s, std::uint64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character that is not part of the number, so the rest is the
    // suffix; for text without a number the whole string lands here and matches none.
    std::string suf(end);
    double mul = 1;
    if (suf == "" || suf == "B") mul = 1;
    else if (suf == "K" || suf == "k") mul = 1e3;
    else if (suf == "M" || suf == "m") mul = 1e6;
    else if (suf == "G" || suf == "g") mul = 1e9;
    else return false;
    // Written as a negation so that NaN, which compares false with everything, is refused too.
    if (!(v > 0)) return false;
    out = static_cast<std::uint64_t>(v * mul);
    return true;
}

[[noreturn]] void usage() {
    std::cerr << "usage: gen_edifact [--size 200M] [--seed N] [--layout lines|oneline] [--release NAME]\n"
                 "                   [--text plain|utf8] [--dirs DIR] [-o FILE]\n"
                 "  --size    bytes to write at least (suffix K, M, G: powers of 1000)\n"
                 "  --seed    seed of the generator (default 1); same seed, same output\n"
                 "  --layout  lines: one segment per line (default); oneline: no line breaks\n"
                 "  --release every message of this release, such as D.01B (default: a mix\n"
                 "            of D.93A, D.95B, D.96A, D.97A, D.98B and D.99A)\n"
                 "  --text    plain: upper-case ASCII text (default); utf8: names, places and\n"
                 "            free text with accented letters and Korean, fitted to the\n"
                 "            widths in characters (for morvad -utf8)\n"
                 "  --dirs    folder with the segment tables <release>.txt and default.txt\n"
                 "            (default: data/directories)\n"
                 "  -o        output file (default: standard output)\n";
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t size = 200000000, seed = 1;
    Layout layout = Layout::lines;
    std::string dirs = "data/directories", out = "-", release;
    bool utf8 = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            // The lambda captures i by reference and moves it on, so the loop does not take the
            // value for an option of its own.
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--size") {
            if (!parse_size(value(), size)) usage();
        } else if (a == "--seed") {
            seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (a == "--layout") {
            std::string l = value();
            if (l == "lines") layout = Layout::lines;
            else if (l == "oneline") layout = Layout::oneline;
            else usage();
        } else if (a == "--release") {
            release = value();
            // The fixed length guarantees three characters after "D.", which become the release
            // code in UNH.
            if (release.size() != 5 || release.compare(0, 2, "D.") != 0) usage();
        } else if (a == "--text") {
            std::string t = value();
            if (t == "utf8") utf8 = true;
            else if (t != "plain") usage();
        } else if (a == "--dirs") {
            dirs = value();
        } else if (a == "-o") {
            out = value();
        } else {
            usage();
        }
    }

    std::vector<Release> rels = {
        {"D.93A", "D", "93A", 10, {}}, {"D.95B", "D", "95B", 10, {}}, {"D.96A", "D", "96A", 40, {}},
        {"D.97A", "D", "97A", 15, {}}, {"D.98B", "D", "98B", 10, {}}, {"D.99A", "D", "99A", 15, {}},
    };
    if (!release.empty()) {
        // Static, because rels keeps a bare pointer to its characters after this block has ended.
        // The string release lives as long as main and serves for the name.
        static const std::string code = release.substr(2);
        // As the only entry with weight 1 it is chosen every time, though pick_release still takes
        // its draw.
        rels = {{release.c_str(), "D", code.c_str(), 1, {}}};
    }
    Table service;
    if (!load_table(dirs + "/default.txt", service)) {
        std::cerr << "gen_edifact: cannot read " << dirs << "/default.txt (use --dirs)\n";
        return 1;
    }
    // By reference, since the table has to be filled inside the vector that the Generator will
    // use. All tables are read before the output is opened, so a missing one does not truncate an
    // existing file.
    for (auto& r : rels) {
        if (!load_table(dirs + "/" + r.name + ".txt", r.table)) {
            std::cerr << "gen_edifact: cannot read " << dirs << "/" << r.name << ".txt\n";
            return 1;
        }
    }

    // Binary mode keeps the line ends as single bytes, so the file size agrees with written().
    std::FILE* f = out == "-" ? stdout : std::fopen(out.c_str(), "wb");
    if (!f) {
        std::cerr << "gen_edifact: cannot open " << out << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    Rng rng(seed);
    {
        // The inner block matters: its end destroys the Writer, which flushes its buffer while f
        // is still open. Only then may the stream be flushed and closed below.
        Writer w(f, layout);
        w.utf8 = utf8;
        Generator g(rng, w, rels, service);
        g.interchange(size);
    }
    // Errors that stdio held back, such as a full disk, show up here. Standard output is flushed
    // but not closed.
    if (std::fflush(f) != 0 || (f != stdout && std::fclose(f) != 0)) {
        std::cerr << "gen_edifact: write failed: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}

// libFuzzer target: one whole invocation of the program per input.
//
// Layout of a fuzz input:
//   byte 0   the command: bits 0-2 pick -au -bu -ua -ub -ab -ba (0-5), none (6)
//            or two commands (7, the second from bits 3-5); with one command
//            or none, bit 3 adds -X (bit 4 puts it first, otherwise last) and
//            bit 5 turns a -D name 0-23 into a later release (LATER) and adds
//            -utf8; bit 6 keeps -f -@ -M -num with -ab/-ba (otherwise they are
//            dropped there, since the driver refuses the combination before
//            reading input) and adds -g to any other command;
//            bit 7 runs the invocation a second time, which must repeat the
//            first exactly, then with -strict and with -q -strict
//   byte 1   options: bit 0 -f, 1 -0, 2 -@, 3 -M, 4 -num, 5 -R (and -check, with
//            -ab/-ba only when byte 0's bit 6 keeps such options), 6 -I, 7 -D
//   byte 2   only with -D: bits 0-4 pick the name (0-16 a release, 17-22 an
//            interactive name, 23 I.93A, 24-31 a junk name whose length is
//            the next byte and whose bytes follow); bit 5 lower-cases the
//            name, bit 6 surrounds it with blanks, bit 7 puts -D before the
//            command
//   the rest the input, handed over as standard input; a rest that begins
//            with "#T\n" first carries a -T file: the bytes after it up to
//            the first "\n#E\n" (or all of them), written to a file of this
//            process and given as -T before the command
// Standard output is collected in memory, standard error in a memory stream.
// Besides crashes and sanitizer reports, these are failures: a status other
// than 0 or 1, a status 1 without a message, a message that is not a whole
// line, a fault of the -T file that is not one line without control bytes, a
// second run that differs from the first, a -strict run that differs from it
// but for status 2 in place of 0 (given after any "Warning:" line and only
// after a message), a -q -strict run with other output or status or with a
// message line the plain run lacks, and an -ab output that -ba does not turn
// back into the input (up to released characters that are not separators and
// the syntax identifier; an input with a service string advice of other
// separators comes back as its values, not its bytes, and is not compared).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/run.hpp"

namespace {

const char* const COMMANDS[6] = {"-au", "-bu", "-ua", "-ub", "-ab", "-ba"};

const char* const NAMES[24] = {
    "91.1",  "91.2",  "92.1",  "93.2",  "D.93A", "S.93A", "D.94A", "D.94B",
    "D.95A", "D.95B", "D.96A", "D.96B", "D.97A", "D.97B", "D.98A", "D.98B",
    "D.99A", "I.96B", "I.97A", "I.97B", "I.98A", "I.98B", "I.99A", "I.93A",
};

// Releases after D.99A, known only under -X, and some of their interactive names.
const char* const LATER[24] = {
    "D.99B", "D.00A", "D.00B", "D.01A", "D.01B", "D.02A", "D.02B", "D.03A",
    "D.03B", "D.04B", "D.06A", "D.08B", "D.10A", "D.19B", "D.13B", "D.22A",
    "D.24A", "D.17B", "D.18A", "I.99B", "I.01B", "I.03B", "I.21B", "I.18A",
};

struct Outcome {
    int status;
    std::string out, err;
};

Outcome invoke(const std::vector<std::string>& args, const std::string& input) {
    std::vector<const char*> argv{"morvad"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    Outcome o;
    char* errbuf = nullptr;
    std::size_t errlen = 0;
    std::FILE* err = open_memstream(&errbuf, &errlen);
    if (err == nullptr) std::abort();
    morvad::Environment env;
    env.stdin_fd = -1;
    env.stdin_mem = &input;
    env.stdout_file = nullptr;
    env.stdout_mem = &o.out;
    env.err = err;
    env.prompt = nullptr;
    o.status = morvad::run(static_cast<int>(argv.size()), argv.data(), env);
    std::fclose(err);
    o.err.assign(errbuf, errlen);
    std::free(errbuf);
    return o;
}

// Level A text as (byte, kind) units: a separator, a released separator
// character, or any other byte (released or not).
enum Kind : char { SEP = 's', RELEASED = 'r', PLAIN = 'p' };
bool special(char c) { return c == '+' || c == ':' || c == '\'' || c == '?'; }

std::vector<std::pair<char, Kind>> units(const std::string& a) {
    std::vector<std::pair<char, Kind>> u;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == '?' && i + 1 < a.size()) {
            char c = a[++i];
            u.emplace_back(c, special(c) ? RELEASED : PLAIN);
        } else {
            u.emplace_back(a[i], special(a[i]) ? SEP : PLAIN);
        }
    }
    return u;
}

// -ba of the -ab output must give the input back, unit for unit, but for the
// last letter of a syntax identifier UNB+UNOB, which comes back as A.
bool transliterates_back(const std::string& in, const std::string& back) {
    auto a = units(in), b = units(back);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        static const char head[] = "UNB+UNO";
        bool identifier = a[i] == std::make_pair('B', PLAIN) && b[i] == std::make_pair('A', PLAIN) && i >= 7;
        for (std::size_t k = 0; identifier && k < 7; ++k) identifier = b[i - 7 + k].first == head[k];
        if (!identifier) return false;
    }
    return true;
}

// Whether the input holds a service string advice of other separators or
// another release character than + : ' ?: -ab reads it and maps what follows
// from the separators it declares, so -ba gives the values back with + : ' ?,
// not the bytes.
bool other_advice(const std::string& in) {
    for (std::size_t p = in.find("UNA"); p != std::string::npos; p = in.find("UNA", p + 1))
        if (p + 9 <= in.size() && (in[p + 3] != ':' || in[p + 4] != '+' || in[p + 6] != '?' || in[p + 8] != '\''))
            return true;
    return false;
}

// Whether the tag `tag` (upper case) stands somewhere in the compressed input
// where a segment may begin: after the input's start, a terminator, a line
// feed or a service string advice (blanks and line breaks between), or right
// before a separator or terminator (line breaks between). The separators are
// those of level A and B and of every advice in the input.
bool tag_stands_in(const std::string& in, const std::string& tag) {
    std::string seps = std::string("+:'\x1d\x1f\x1c", 6);
    std::vector<std::size_t> after_advice;
    for (std::size_t p = in.find("UNA"); p != std::string::npos; p = in.find("UNA", p + 1)) {
        if (p + 9 > in.size()) break;
        seps += {in[p + 3], in[p + 4], in[p + 8]};
        after_advice.push_back(p + 9);
    }
    auto up = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    auto brk = [](char c) { return c == '\r' || c == '\n'; };
    for (std::size_t p = 0; p + 3 <= in.size(); ++p) {
        // The tag may be cut by line breaks, as the scanning loop reads it.
        std::size_t q = p;
        std::size_t k = 0;
        for (; k < 3 && q < in.size(); ++q) {
            if (k > 0 && brk(in[q])) continue;
            if (up(in[q]) != tag[k]) break;
            ++k;
        }
        if (k < 3) continue;
        std::size_t a = q;
        while (a < in.size() && brk(in[a])) ++a;
        if (a < in.size() && seps.find(in[a]) != std::string::npos) return true;
        std::size_t b = p;
        bool line_feed = false;
        for (; b > 0 && (brk(in[b - 1]) || in[b - 1] == ' ' || in[b - 1] == '\t' || in[b - 1] == '\0'); --b)
            line_feed = line_feed || in[b - 1] == '\n';
        if (line_feed || b == 0 || (b == 3 && in.compare(0, 3, "\xEF\xBB\xBF") == 0)) return true;
        if (seps.find(in[b - 1]) != std::string::npos) return true;
        if (std::find(after_advice.begin(), after_advice.end(), b) != after_advice.end()) return true;
    }
    return false;
}

// Whether every line of -au/-bu output (its context cut off under -g) has a
// tag that stands in the input where a segment may begin: no line is made
// from the data of another segment or from text between segments.
bool lines_stand_for_segments(const std::string& in, const std::string& out, bool context) {
    std::size_t skip = context ? 98 : 0;
    for (std::size_t p = 0; p < out.size();) {
        std::size_t e = out.find('\n', p);
        if (e == std::string::npos) e = out.size();
        if (e - p >= skip + 3 && !tag_stands_in(in, out.substr(p + skip, 3))) return false;
        p = e + 1;
    }
    return true;
}

// Whether every line of `part` is a line of `whole`, in the same order.
bool lines_within(const std::string& part, const std::string& whole) {
    std::size_t p = 0, w = 0;
    while (p < part.size()) {
        std::size_t pe = part.find('\n', p);
        std::string line = part.substr(p, pe == std::string::npos ? std::string::npos : pe + 1 - p);
        for (;;) {
            if (w >= whole.size()) return false;
            std::size_t we = whole.find('\n', w);
            std::size_t next = we == std::string::npos ? whole.size() : we + 1;
            bool same = whole.compare(w, next - w, line) == 0;
            w = next;
            if (same) break;
        }
        p += line.size();
    }
    return true;
}

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    int byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

// The -T file of this process, made once and removed at exit; its contents
// are replaced for every input that carries one.
char definition_path[] = "/tmp/fuzz_morvad_T_XXXXXX";

const char* definition_file() {
    static const bool made = [] {
        int fd = mkstemp(definition_path);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { std::remove(definition_path); });
        return true;
    }();
    (void)made;
    return definition_path;
}

void write_definition_file(const std::string& bytes) {
    std::FILE* f = std::fopen(definition_file(), "wb");
    if (f == nullptr) std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader r{data, size};
    int cmd = r.byte();
    int opt = r.byte();

    std::vector<std::string> args;
    std::string dir_name;
    bool dir_first = false;
    if (opt & 0x80) {
        int sel = r.byte();
        int pick = sel & 31;
        if (pick < 24) {
            dir_name = (cmd & 7) != 7 && (cmd & 0x20) ? LATER[pick] : NAMES[pick];
        } else {
            std::size_t len = static_cast<std::size_t>(r.byte());
            if (len > r.n) len = r.n;
            // A NUL would cut the argument short; it stays in, as any byte could.
            dir_name.assign(reinterpret_cast<const char*>(r.p), len);
            r.p += len;
            r.n -= len;
        }
        if (sel & 0x20)
            for (char& c : dir_name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (sel & 0x40) dir_name = "  " + dir_name + " ";
        dir_first = (sel & 0x80) != 0;
    }

    int which = cmd & 7;
    bool transliterate = which == 4 || which == 5;
    if (transliterate && !(cmd & 0x40)) opt &= ~(0x01 | 0x04 | 0x08 | 0x10);

    bool later = which != 7 && (cmd & 0x08);
    if (later && (cmd & 0x10)) args.push_back("-X");
    if (dir_first && (opt & 0x80)) {
        args.push_back("-D");
        args.push_back(dir_name);
    }
    if (which < 6) {
        args.push_back(COMMANDS[which]);
    } else if (which == 7) {
        args.push_back(COMMANDS[(cmd >> 3) % 6]);
        args.push_back(COMMANDS[(cmd >> 4) % 6]);
    }
    if (opt & 0x01) args.push_back("-f");
    if (opt & 0x02) args.push_back("-0");
    if (opt & 0x04) args.push_back("-@");
    if (opt & 0x08) args.push_back("-M");
    if (opt & 0x10) args.push_back("-num");
    if (opt & 0x20) args.push_back("-R");
    if ((opt & 0x20) && (!transliterate || (cmd & 0x40))) args.push_back("-check");
    if (opt & 0x40) args.push_back("-I");
    if (which != 7 && (cmd & 0x20)) args.push_back("-utf8");
    if (!transliterate && (cmd & 0x40)) args.push_back("-g");
    if (!dir_first && (opt & 0x80)) {
        args.push_back("-D");
        args.push_back(dir_name);
    }
    args.push_back("-");
    args.push_back("-");
    if (later && !(cmd & 0x10)) args.push_back("-X");

    std::string input(reinterpret_cast<const char*>(r.p), r.n);
    if (input.compare(0, 3, "#T\n") == 0) {
        std::size_t end = input.find("\n#E\n", 3);
        write_definition_file(input.substr(3, end == std::string::npos ? std::string::npos : end - 3 + 1));
        input.erase(0, end == std::string::npos ? input.size() : end + 4);
        args.insert(args.begin(), {"-T", definition_file()});
    }
    Outcome o = invoke(args, input);

    if (o.status != 0 && o.status != 1) std::abort();
    if (!o.err.empty() && o.err.back() != '\n') std::abort();
    if (o.status == 1 && o.err.empty()) std::abort();
    // A fault of the -T file is one line whatever bytes the file holds.
    if (o.err.rfind("Directory file '", 0) == 0 &&
        std::find_if(o.err.begin(), o.err.end() - 1, [](char c) { return static_cast<unsigned char>(c) < 0x20; }) !=
            o.err.end() - 1)
        std::abort();

    if (cmd & 0x80) {
        Outcome again = invoke(args, input);
        if (again.status != o.status || again.out != o.out || again.err != o.err) std::abort();

        std::vector<std::string> strict_args{"-strict"};
        strict_args.insert(strict_args.end(), args.begin(), args.end());
        Outcome strict = invoke(strict_args, input);
        if (strict.out != o.out || strict.err != o.err) std::abort();
        bool warned = o.err.rfind("Warning:", 0) == 0 || o.err.find("\nWarning:") != std::string::npos;
        if (o.status != 0 ? strict.status != o.status : strict.status != 2 && (warned || strict.status != 0))
            std::abort();
        if (strict.status == 2 && o.err.empty()) std::abort();

        strict_args.insert(strict_args.begin(), "-q");
        Outcome quiet = invoke(strict_args, input);
        if (quiet.out != o.out || quiet.status != strict.status || !lines_within(quiet.err, o.err)) std::abort();
    }

    if (which < 2 && o.status == 0 && !lines_stand_for_segments(input, o.out, (cmd & 0x40) != 0)) std::abort();

    bool level_b_bytes = input.find_first_of(std::string("\x1c\x1d\x1f", 3)) != std::string::npos;
    if (which == 4 && o.status == 0 && !(opt & 0x20) && !level_b_bytes && !other_advice(input) &&
        (input.empty() || input.back() != '?')) {
        Outcome back = invoke({"-ba", "-", "-"}, o.out);
        if (back.status != 0 || !transliterates_back(input, back.out)) std::abort();
    }
    return 0;
}

// libFuzzer target: one whole invocation of the program per input.
//
// Layout of a fuzz input:
//   byte 0   the command: bits 0-2 pick -au -bu -ua -ub -ab -ba (0-5), none (6)
//            or two commands (7, the second from bits 3-5); bit 6 keeps
//            -f -@ -M -num with -ab/-ba (otherwise they are dropped there,
//            since the driver refuses the combination before reading input)
//   byte 1   options: bit 0 -f, 1 -0, 2 -@, 3 -M, 4 -num, 5 -R, 6 -I, 7 -D
//   byte 2   only with -D: bits 0-4 pick the name (0-16 a release, 17-22 an
//            interactive name, 23 I.93A, 24-31 a junk name whose length is
//            the next byte and whose bytes follow); bit 5 lower-cases the
//            name, bit 6 surrounds it with blanks, bit 7 puts -D before the
//            command
//   the rest the input, handed over as standard input
// Standard output is collected in memory, standard error in a memory stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/run.hpp"

namespace {

const char* const COMMANDS[6] = {"-au", "-bu", "-ua", "-ub", "-ab", "-ba"};

const char* const NAMES[24] = {
    "91.1",  "91.2",  "92.1",  "93.2",  "D.93A", "S.93A", "D.94A", "D.94B",
    "D.95A", "D.95B", "D.96A", "D.96B", "D.97A", "D.97B", "D.98A", "D.98B",
    "D.99A", "I.96B", "I.97A", "I.97B", "I.98A", "I.98B", "I.99A", "I.93A",
};

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    int byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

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
            dir_name = NAMES[pick];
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
    if (opt & 0x40) args.push_back("-I");
    if (!dir_first && (opt & 0x80)) {
        args.push_back("-D");
        args.push_back(dir_name);
    }
    args.push_back("-");
    args.push_back("-");

    std::vector<const char*> argv{"morvad"};
    for (const std::string& a : args) argv.push_back(a.c_str());

    const std::string input(reinterpret_cast<const char*>(r.p), r.n);
    std::string out;
    char* errbuf = nullptr;
    std::size_t errlen = 0;
    std::FILE* err = open_memstream(&errbuf, &errlen);
    if (err == nullptr) std::abort();

    morvad::Environment env;
    env.stdin_fd = -1;
    env.stdin_mem = &input;
    env.stdout_file = nullptr;
    env.stdout_mem = &out;
    env.err = err;
    env.prompt = nullptr;
    int status = morvad::run(static_cast<int>(argv.size()), argv.data(), env);
    std::fclose(err);

    // Every run ends with 0 or 1, and every message on standard error is a
    // whole line.
    if (status != 0 && status != 1) std::abort();
    if (errlen > 0 && errbuf[errlen - 1] != '\n') std::abort();
    // A run that stops with status 1 says why.
    if (status == 1 && errlen == 0) std::abort();
    std::free(errbuf);
    return 0;
}

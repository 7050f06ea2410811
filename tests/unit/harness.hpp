// Runs whole invocations of the program in this process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.hpp"

namespace morvad::test {

struct Result {
    int status;
    std::string out;
    std::string err;
};

inline Result invoke(std::vector<std::string> args, const std::string& input) {
    std::vector<const char*> argv{"morvad"};
    for (const auto& a : args) argv.push_back(a.c_str());
    Result r;
    char* errbuf = nullptr;
    std::size_t errlen = 0;
    std::FILE* err = open_memstream(&errbuf, &errlen);
    Environment env;
    env.stdin_mem = &input;
    env.stdout_mem = &r.out;
    env.err = err;
    r.status = run(static_cast<int>(argv.size()), argv.data(), env);
    std::fclose(err);
    r.err.assign(errbuf, errlen);
    std::free(errbuf);
    return r;
}

// The run summary a conversion between the standard streams writes first.
inline std::string summary(const std::string& head, const std::string& tail = "") {
    return head + "- to -  - " + tail + "\n\n";
}

}  // namespace morvad::test

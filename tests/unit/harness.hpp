// Runs whole invocations of the program in this process.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "driver/run.hpp"

namespace morvad::test {

// A path of its own in the temporary folder for one test's file: tests run
// side by side (ctest -j, several checkouts), so no two share a name.
inline std::filesystem::path temp_path(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("morvad_" + name + "_" + std::to_string(std::random_device{}()));
}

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

// The whole contents of a file.
inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The real interchanges (*.edi) of the corpus beside the repository, sorted
// by name; none when the corpus is not there.
inline std::filesystem::path corpus_dir() { return std::filesystem::path(MORVAD_SHARED_DIR) / "corpus"; }
inline std::vector<std::filesystem::path> corpus_files() {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(corpus_dir(), ec))
        if (e.is_regular_file() && e.path().extension() == ".edi") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace morvad::test

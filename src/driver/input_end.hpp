// What the end of the input leaves open (-au, -bu, -ua, -ub): a segment that
// it cuts, a message, group or interchange whose trailer never came, or no
// segment at all. Collected while the input is scanned, said at its end.
#pragma once

namespace morvad {

struct InputEnds {
    // The segment the input ended in: its tag as read and its line (0: none).
    char cut_tag[4] = {};
    int cut_line = 0;
    // The lines of the UNH, UNG and UNB converted last whose UNT, UNE or UNZ
    // has not come (0: none open).
    int message = 0, group = 0, interchange = 0;
    // Whether any segment was converted or skipped as unknown.
    bool segment = false;

    // A segment converted with this definition, its tag at `line`.
    void converted(const char* definition, int line) {
        segment = true;
        if (definition[0] == 'U' && definition[1] == 'N') [[unlikely]]
            envelope(definition[2], line);
    }
    // The segment of tag `tag` (at `line`) that the input ended in.
    void cut(const char* tag, int line);
    // The warnings, one line each, in the order of the envelope.
    void say() const;

private:
    void envelope(char kind, int line);
};

}  // namespace morvad

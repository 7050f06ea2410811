/*
 * Follows a message header while it is converted, so that the release and version it names choose
 * the tables for later segments. begin_message_header saves the old names and raises inUNH. Until
 * that flag drops, header_field takes over the new names and reports those that differ.
 */
#include "directory/header.hpp"

#include <cstring>

#include "directory/groups.hpp"
#include "directory/in_force.hpp"
#include "io/byteio.hpp"
#include "io/messages.hpp"

namespace morvad::directory {

int MESSNO;
int inUNH;

constinit const char UNH_DEFINITION[] = "UNH++A14+A6:A3:A3:A2:A6+A35+N2:A1'";

void reset_header() {
    MESSNO = 0;
    inUNH = 0;
}

const char* begin_message_header(const char* definition) {
    std::strcpy(PREVDIREC, DIREC);
    std::strcpy(PREVMSTYPEVER, MSTYPEVER);
    // DIRECNO stays as it is, so when field 4 repeats the previous release, its tables remain
    // selected without another findDirec.
    DIREC[0] = MSTYPEVER[0] = '\0';
    ++MESSNO;
    inUNH = 1;
    select_tables();
    return definition != nullptr ? definition : UNH_DEFINITION;
}

void header_field(int fieldno, const char* text, std::size_t n) {
    if (!inUNH || fieldno < 2 || fieldno > 4) return;
    if (fieldno == 2) return note_message_type(text, n);
    // Longer texts than 24 bytes are cut there; no release or version is that long.
    char* dst = fieldno == 3 ? MSTYPEVER : DIREC;
    take_name(dst, text, n);
    if (fieldno == 3) {
        // Needed even for an unchanged version: the header's start cleared MSTYPEVER and selected
        // tables without it.
        select_tables();
        if (std::strcmp(MSTYPEVER, PREVMSTYPEVER) != 0)
            inform("New directory (UNH.0052) '%s' detected (message %d, line %d)\n", MSTYPEVER, MESSNO,
                   io::LINENO);
    } else if (std::strcmp(DIREC, PREVDIREC) != 0) {
        inform("New directory (UNH.0054) '%s' detected (message %d, line %d)\n", DIREC, MESSNO, io::LINENO);
        findDirec(DIREC);
    }
}

}  // namespace morvad::directory

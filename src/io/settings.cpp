/*
 * Keeps option values as globals; reset_settings returns each to its value at program start, a
 * blank for UNCOMPRESSED_ZERO and zero otherwise.
 */
#include "io/settings.hpp"

namespace morvad {

int force;
char UNCOMPRESSED_ZERO = ' ';
int DOCNTNUM;
int REMOVE_COMMENTS;
int INTERACTIVE;
int LATER_RELEASES;
int GROUP_CONTEXT;
int QUIET;
int STRICT;

void reset_settings() {
    force = 0;
    UNCOMPRESSED_ZERO = ' ';
    DOCNTNUM = 0;
    REMOVE_COMMENTS = 0;
    INTERACTIVE = 0;
    LATER_RELEASES = 0;
    GROUP_CONTEXT = 0;
    QUIET = 0;
    STRICT = 0;
}

}  // namespace morvad

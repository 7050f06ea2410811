/*
 * Resets the running total at each UNH, marks whether the segment is a CNT, and hands it to the
 * converter the settings select.
 */
#include "convert/segment.hpp"

#include <cstring>

#include "convert/group_walk.hpp"
#include "convert/to_compressed.hpp"
#include "convert/to_uncompressed.hpp"
#include "convert/total.hpp"

namespace morvad::convert {

int read_tag(const char* definition, const Seps& seps, const Settings& settings) {
    if (std::strncmp(definition, "UNH", 3) == 0) cntnum = 0;
    INCNTNUM = std::strncmp(definition, "CNT", 3) == 0;
    // Tested first, so the group context has no effect in this direction.
    if (settings.direction) return to_compr(definition, seps, settings);
    if (settings.group_context) return read_tag_in_group(definition, seps, settings);
    return read_tag_cu(definition, seps, settings);
}

}  // namespace morvad::convert

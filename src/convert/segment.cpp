#include "convert/segment.hpp"

#include <cstring>

#include "convert/group_walk.hpp"
#include "convert/inline.hpp"
#include "convert/to_compressed.hpp"
#include "convert/to_uncompressed.hpp"
#include "convert/total.hpp"
#include "convert/una.hpp"

namespace morvad::convert {

namespace {

// INCNTNUM, then the converter of the run's direction.
inline int convert_segment(const char* definition, const Seps& seps, const Settings& settings) {
    INCNTNUM = std::strncmp(definition, "CNT", 3) == 0;
    if (settings.direction) return to_compr(definition, seps, settings);
    if (settings.group_context) return read_tag_in_group(definition, seps, settings);
    return read_tag_cu(definition, seps, settings);
}

// A service segment UN?: a message header resets the total; under -au/-bu an
// interchange header or trailer sets the repetition separator in force.
MORVAD_NOINLINE int service_segment(const char* definition, const Seps& seps, const Settings& settings) {
    if (definition[2] == 'H')
        cntnum = 0;
    else if ((definition[2] == 'B' || definition[2] == 'Z') && !settings.direction)
        interchange_syntax(definition[2] == 'B', seps);
    return convert_segment(definition, seps, settings);
}

}  // namespace

int read_tag(const char* definition, const Seps& seps, const Settings& settings) {
    if (definition[0] == 'U' && definition[1] == 'N') [[unlikely]]
        return service_segment(definition, seps, settings);
    return convert_segment(definition, seps, settings);
}

}  // namespace morvad::convert

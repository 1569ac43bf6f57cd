/*
 * Holds the one shared map of sound handles, created on first use.
 */
#include "src/core/app/AudioHelper.h"

namespace korvane {

std::map<std::string, unsigned, std::less<>>& _SoundID() {
    static std::map<std::string, unsigned, std::less<>> ids;
    return ids;
}

}  // namespace korvane

#include "game/hud/world_link.hpp"

namespace kickback {

const std::vector<int32_t>* StageEnds() {
    return nullptr;
}

void CancelNewWorld() {}

}  // namespace kickback

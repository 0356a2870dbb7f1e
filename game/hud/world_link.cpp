/*
 * Looks CreatorManager up on every call; the pointer handed out leads into that object, so don't
 * keep it.
 */
#include "game/hud/world_link.hpp"

#include "game/world/creator_manager.hpp"

namespace kickback {

const std::vector<int32_t>* StageEnds() {
    return CreatorManager::instance ? &CreatorManager::instance->distances : nullptr;
}

void CancelNewWorld() {
    if (CreatorManager::instance) CreatorManager::instance->cancelNewWord = true;
}

}  // namespace kickback

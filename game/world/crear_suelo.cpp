/*
 * Passes a layer's request for its next piece to CreatorManager, at most once per newest piece,
 * and retires a piece the removal marker has reached.
 */
#include "game/world/crear_suelo.hpp"

#include "game/world/creator_manager.hpp"

namespace kickback {

void CrearSuelo::Reached(const std::string& tag) {
    if (tag == "CrearSuelo" && lastFloor) {
        if (CreatorManager::instance) {
            kb::Vec3 pos = Spawner ? Spawner->GetNode().Position() : GetNode().Position();
            CreatorManager::instance->CrearMundo(nSuelo, pos, GetNode().Parent());
        }
        lastFloor = false;
    } else if (tag == "Remover") {
        // Must come before Retire, which destroys only a piece already switched off.
        Object().SetActive(false);
        if (CreatorManager::instance) CreatorManager::instance->Retire(Object());
    }
}

}  // namespace kickback

/*
 * Spawns a ground effect at a position, then colours it through Tint by an index into the colour
 * list; the touch effect also asks SoundManager for its sound.
 */
#include "game/world/particulas_manager.hpp"

#include "game/audio/sound_manager.hpp"
#include "platform/render/particles.hpp"

namespace kickback {

kb::Ref<ParticulasManager> ParticulasManager::instance;

void ParticulasManager::OnCreate() {
    kb::RegisterSceneSingleton(*this);
}

void ParticulasManager::Tint(kb::GameObject& effect, int32_t color) const {
    // An index outside the list leaves the effect in its template's own colour.
    if (color < 0 || color >= static_cast<int32_t>(coloresSueloExplosion.size())) return;
    // The template's system plays its burst on its first frame, so the colour set here reaches
    // every particle.
    if (auto* ps = effect.GetInChildren<kb::ParticleSystem>())
        ps->startColor = coloresSueloExplosion[static_cast<size_t>(color)];
}

void ParticulasManager::CrearParticulasExplosion(kb::Vec3 pos, int32_t color) {
    if (!pfParticulaSueloExplosion) return;
    Tint(Spawn(pfParticulaSueloExplosion, pos, 0), color);
}

void ParticulasManager::CrearParticulasSuelo(kb::Vec3 pos, int32_t color) {
    if (pfParticulaSuelo) Tint(Spawn(pfParticulaSuelo, pos, 0), color);
    // The sound does not depend on the template: it is requested even when no dust is spawned.
    if (SoundManager::instance) SoundManager::instance->Suelo();
}

}  // namespace kickback

// What the progress display asks of the world creator of the running scene, in one place.
#pragma once

#include <cstdint>
#include <vector>

namespace kickback {

// The stage ends of the world creator (CreatorManager.instance.distances), or nullptr when the
// scene has no world creator.
const std::vector<int32_t>* StageEnds();
// Tells the world creator to begin no further stage change in this run
// (CreatorManager.instance.cancelNewWord).
void CancelNewWorld();

}  // namespace kickback

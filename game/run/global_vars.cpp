/*
 * Holds the shared instance, which the object's creation hook registers as a kept singleton.
 */
#include "game/run/global_vars.hpp"

namespace kickback {

kb::Ref<GlobalVars> GlobalVars::instance;

void GlobalVars::OnCreate() {
    kb::RegisterKeptSingleton(*this);
}

}  // namespace kickback

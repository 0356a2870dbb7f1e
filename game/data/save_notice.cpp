#include "game/data/save_notice.hpp"

#include "game/data/save_load.hpp"

namespace kickback {

kb::Ref<SaveNotice> SaveNotice::instance;

std::string SaveNotice::TextFor(const std::string& problem) {
    return problem.empty() ? std::string() : "Progress could not be saved: " + problem;
}

void SaveNotice::OnCreate() {
    if (!kb::RegisterKeptSingleton(*this)) return;
    if (panel) panel->SetActive(false);
}

void SaveNotice::FrameTick() {
    // Read every frame: a save can fail (or go through again) in any scene, from any caller.
    const std::string problem = SaveLoad::instance ? SaveLoad::instance->SaveProblem() : "";
    if (problem != shown_) Show(problem);
}

void SaveNotice::Show(const std::string& problem) {
    shown_ = problem;
    if (txtNotice) txtNotice->SetText(TextFor(problem));
    if (panel) panel->SetActive(!problem.empty());
}

}  // namespace kickback

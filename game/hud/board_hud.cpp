#include "game/hud/board_hud.hpp"

#include <algorithm>
#include <vector>

#include "game/art/art.hpp"
#include "game/board/board_client.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/run_director.hpp"
#include "game/run/game_manager.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

// ---- the results panel's line ----

void BoardLine::OnFirstFrame() {
    const RunDirector* director = RunDirector::Of(GetHost());
    const BoardClient* board = BoardClient::Of(GetHost());
    // Shown once the run has been handed to the board: a replay, or a run with no board, has
    // nothing to say here.
    show_ = director && board && board->On() && director->DailyRun() && !director->Replaying() &&
            board->LastSubmission().state != Submission::State::None;
    if (line) line->Object().SetActive(show_);
    if (arrow && show_) arrow->SetActive(false);
    FrameTick();
}

void BoardLine::FrameTick() {
    if (!show_ || !line) return;
    // The panel's count brings its arrow back; the line stands in its place.
    if (arrow && arrow->ActiveSelf()) arrow->SetActive(false);
    const BoardClient* board = BoardClient::Of(GetHost());
    if (!board) return;
    std::string text = SubmissionLine(board->LastSubmission(), UtcToday());
    if (text != line->GetText()) line->SetText(std::move(text));
}

// ---- the ghost's name ----

void GhostTag::OnFirstFrame() {
    const RunDirector* director = RunDirector::Of(GetHost());
    const bool named = director && director->GhostFlight() && !director->GhostName().empty();
    if (tag) {
        tag->Object().SetActive(named);
        if (named) {
            if (auto* t = tag->Object().Get<kb::Text>()) t->SetText("#1 " + director->GhostName());
        }
    }
    if (!named) {
        SetEnabled(false);
        return;
    }
    ghost_ = GetHost().Find("Ghost");
    camera_ = kb::Camera::Main(GetHost());
    for (kb::Node* n = tag->GetNode().Parent(); n && !canvas_; n = n->Parent())
        canvas_ = n->Object().Get<kb::Canvas>();
    FrameTick();
}

void GhostTag::FrameTick() {
    if (!tag || !ghost_ || !camera_ || !canvas_) return;
    // Not over the results panel.
    if (GameManager::instance && GameManager::instance->IsGameOver()) {
        tag->Object().SetActive(false);
        return;
    }
    const kb::Vec2 at =
        canvas_->ScreenToCanvas(camera_->WorldToScreen(ghost_->GetNode().Position()));
    tag->anchorMin = tag->anchorMax = {0, 0};
    tag->pivot = {0.5f, 0};
    // From the corner of the safe area it is laid out in, and never into the bands at its sides.
    const kb::Node* parent = tag->GetNode().Parent();
    const kb::UiBox area = parent ? kb::CanvasBoxOf(*parent) : kb::UiBox{};
    const float half = tag->sizeDelta.x * 0.5f;
    float x = at.x - area.min.x;
    if (area.Size().x > 2 * half) x = std::clamp(x, half, area.Size().x - half);
    tag->anchoredPosition = {x, at.y - area.min.y + rise};
}

// ---- the day's loadout as the run starts ----

void LoadoutBanner::OnFirstFrame() {
    const RunDirector* director = RunDirector::Of(GetHost());
    on_ = director && director->DailyRun();
    if (banner) banner->SetActive(on_);
    if (on_ && text) text->SetText(LoadoutText(director->Day()));
    if (on_ && gun) {
        const int n = DailyLoadoutOf(director->Day()).gun;
        gun->sprite = art::Gun(n <= art::GunCount() ? n : 1).sprite;
    }
    age_ = 0;
    faded_.clear();
    if (!on_) return;
    std::vector<kb::Node*> open{&banner->GetNode()};
    while (!open.empty()) {
        kb::Node* n = open.back();
        open.pop_back();
        if (auto* g = n->Object().Get<kb::UiGraphic>()) faded_.emplace_back(g, g->color.a);
        for (kb::Node* c : n->Children())
            open.push_back(c);
    }
}

void LoadoutBanner::FrameTick() {
    if (!on_ || !banner) return;
    age_ += DeltaTime();
    if (age_ >= shown) {
        on_ = false;
        banner->SetActive(false);
        return;
    }
    // Fading out over its last moments: every image and text of the banner.
    const float a = std::clamp((shown - age_) / fade, 0.0f, 1.0f);
    for (auto& [graphic, alpha] : faded_)
        if (graphic) graphic->color.a = alpha * a;
}

}  // namespace kickback

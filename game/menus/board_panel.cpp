/*
 * Fills and refreshes the panel of the daily board. Opening it fixes the day, starts the requests
 * to the board client and writes the day's loadout once. From then on nothing is pushed to the
 * panel: while it is up, each frame reads the client's current state again and rewrites the
 * status, the rows and the race button. A race hands the best run to the run director as a ghost,
 * then starts the day through the same callback as plain play.
 */
#include "game/menus/board_panel.hpp"

#include "game/art/art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/board/board_client.hpp"
#include "game/data/daily_loadout.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/run_director.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace kickback {

namespace {

constexpr size_t kTopRows = 10;
const kb::Color kRowPlain = kb::Color::Rgb(0xffffff, 0.06f);
const kb::Color kRowYou = kb::Color::Rgb(0xffd23f, 0.35f);

// Show runs each frame, so a text that already says the same is left alone; an unset reference is
// skipped.
void Put(const kb::Ref<kb::Text>& t, const std::string& s) {
    if (t && t->GetText() != s) t->SetText(s);
}

std::string Metres(double m) {
    return kb::FormatWhole(static_cast<float>(m)) + "m";
}

}  // namespace

void BoardPanel::OnCreate() {
    Operation("Race", [this] { Race(); });
    Operation("Close", [this] { Close(); });
    // The callback is tested at the press, not here, so it may be assigned after this object is
    // created.
    Operation("PlayDaily", [this] {
        if (playDaily) playDaily();
    });
}

void BoardPanel::Open() {
    RunDirector* director = RunDirector::Of(GetHost());
    BoardClient* board = BoardClient::Of(GetHost());
    if (!director || !board || !panel) return;
    if (SoundManager::instance) SoundManager::instance->Touch();
    day_ = director->DailyDay();
    // day_ is set before the requests: Show and Race hold the best run's day against it.
    board->Open(day_);
    board->FetchBest(day_);
    // A look at the board is also a good moment to send what waits.
    board->Flush();
    Put(title, "DAILY " + FormatDay(day_));
    Put(bullets, LoadoutBullets(day_));
    Put(powers, LoadoutPowers(day_));
    if (gun) {
        // A gun number above the count of drawn guns falls back to the picture of gun 1.
        const int n = DailyLoadoutOf(day_).gun;
        gun->sprite = art::Gun(n <= art::GunCount() ? n : 1).sprite;
    }
    shown_ = 0;
    panel->SetActive(true);
    // Filled in the same call, so the panel does not come up with the rows of an earlier opening.
    Show();
}

void BoardPanel::FrameTick() {
    if (panel && panel->ActiveSelf()) Show();
}

void BoardPanel::Show() {
    const BoardClient* board = BoardClient::Of(GetHost());
    if (!board) return;
    const DayBoard& d = board->Day();
    const BestFlight& best = board->Best();

    std::string why;
    if (d.state == DayBoard::State::Loading) {
        why = "loading";
    } else if (d.state == DayBoard::State::Failed) {
        why = d.error;
        // The queue is mentioned only on a failure: an error "offline" with 2 runs queued reads
        // "offline; 2 runs wait to be sent".
        if (board->Queued() > 0)
            why += board->Queued() == 1
                       ? "; 1 run waits to be sent"
                       : "; " + std::to_string(board->Queued()) + " runs wait to be sent";
    } else if (d.top.empty()) {
        why = "no runs yet today: be the first";
    } else {
        why = std::to_string(d.of) + (d.of == 1 ? " player today" : " players today");
    }
    Put(status, why);

    // The top ten, then the player's own place below them when it is not among them.
    const bool youInTop = d.you && d.you->rank <= static_cast<int>(kTopRows);
    // Index 10, the eleventh row, is kept for the player: at rank 14 it shows their entry, at rank
    // 10 it stays hidden because the list above has them. Outside the Ready state every row is
    // hidden.
    for (size_t i = 0; i < rows.size(); ++i) {
        const BoardRow* entry = nullptr;
        if (i < kTopRows && i < d.top.size() && d.state == DayBoard::State::Ready)
            entry = &d.top[i];
        else if (i == kTopRows && d.you && !youInTop && d.state == DayBoard::State::Ready)
            entry = &*d.you;
        Row& r = rows[i];
        if (r.row) r.row->SetActive(entry != nullptr);
        if (!entry) continue;
        // An entry without the flag must match the player's rank and name together; rank alone
        // would not do.
        const bool you = entry->you || (d.you && d.you->rank == entry->rank && youInTop &&
                                        d.you->name == entry->name);
        std::string rank = "#";  // appended: g++ 12 warns falsely on "#" + ...
        rank += std::to_string(entry->rank);
        Put(r.rank, rank);
        Put(r.name, entry->name.empty() ? "-" : entry->name);
        Put(r.metres, Metres(entry->metres));
        if (r.back) r.back->color = you ? kRowYou : kRowPlain;
    }

    // A best run fetched for another day keeps the button off.
    const bool ready = best.state == BestFlight::State::Ready && best.day == day_;
    if (race) {
        if (auto* b = race->Get<kb::Button>()) b->interactable = ready;
    }
    Put(raceLabel, best.state == BestFlight::State::Loading ? "RACE #1 ..." : "RACE #1");
}

void BoardPanel::Race() {
    RunDirector* director = RunDirector::Of(GetHost());
    const BoardClient* board = BoardClient::Of(GetHost());
    if (!director || !board) return;
    const BestFlight& best = board->Best();
    // Checked again here, and the run itself too, since it is dereferenced below.
    if (best.state != BestFlight::State::Ready || !best.run || best.day != day_) return;
    const DayBoard& d = board->Day();
    // The ghost bears the first entry's name only if that entry has rank 1 and a name.
    std::string name = !d.top.empty() && d.top[0].rank == 1 && !d.top[0].name.empty()
                           ? d.top[0].name
                           : "today's best";
    // The ghost must be planned before the callback starts the run that it flies in.
    director->PlanGhost(*best.run, std::move(name));
    if (playDaily) playDaily();
}

void BoardPanel::Close() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    if (panel) panel->SetActive(false);
}

}  // namespace kickback

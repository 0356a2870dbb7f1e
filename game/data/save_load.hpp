// The live player record and the file that mirrors it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game/data/daily_loadout.hpp"
#include "game/data/game_data.hpp"
#include "game/data/save_file.hpp"
#include "platform/host/host.hpp"

namespace kickback {

class SaveLoad : public kb::Behaviour {
public:
    static kb::Ref<SaveLoad> instance;

    GameData gameData;

    void OnCreate() override;

    // Writes the whole record now. A failure leaves the earlier file whole and is not shown to
    // the player; the result says whether the record reached the disk (a run's pending payout is
    // let go only then). A file that did not load is moved aside first; one we may not read is
    // never replaced (see SaveFileKeeper).
    bool SaveData();
    void LoadData();
    // Pays a run whose coins the last session left owed (see pending_payout.hpp), once. Only
    // against the real record: while it could not be read the payout stays owed, untouched.
    void SettlePendingPayout();
    // False while the game plays on a record that is not the player's own because their save
    // could not be read (and is kept from being replaced): nothing beside the save may then be
    // settled, replaced or removed on its account.
    bool RecordIsReal() const;
    // The coins that settling paid into the record at this start, for the menu to say once:
    // the amount the first time it is asked, 0 after that and when nothing was paid.
    int32_t TakeSettledPayout() { return std::exchange(settledPayout_, 0); }

    std::string Path() const;

    // What a run flies: the record's gun and upgrade values, or those of a loadout lent for the
    // run (the daily world's), which never reach the record or the file.
    void Lend(const DailyLoadout& loadout) { lent_ = loadout; }
    void EndLoan() { lent_.reset(); }
    const std::optional<DailyLoadout>& Loan() const { return lent_; }
    int RunGun() const { return lent_ ? lent_->gun : gameData.Arma(); }
    int RunUpdate(UpgradeSlot s) const {
        return lent_ ? lent_->updates[static_cast<size_t>(s)] : gameData.GetUpdate(s);
    }
    // How many saves were attempted (tests and the tester's overlay read this).
    int SaveCount() const { return saves_; }
    // Why the last save wrote nothing, in a few words for the screen; empty when it went through.
    const std::string& SaveProblem() const { return keeper_.Problem(); }

private:
    const std::string DATA_PATH = "/test3.dat";
    int saves_ = 0;
    std::optional<DailyLoadout> lent_;
    int32_t settledPayout_ = 0;
    SaveFileKeeper keeper_{""};
};

}  // namespace kickback

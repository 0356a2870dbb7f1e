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

    // Writes the whole record now (hands it to the save writer, when one runs). A failure
    // leaves the earlier file whole and is shown on the save notice; the result says whether
    // the record was written or queued. A file that did not load is moved aside first; one we
    // may not read is never replaced (see SaveFileKeeper).
    bool SaveData();
    // The write that holds the record as last saved: a run's pending payout is let go only once
    // it is on the disk (RemovePendingPayout(path, LastSave())).
    const kb::SaveOutcome& LastSave() const;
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
    // Mutable: asking for its problem takes in what the save writer has done since.
    mutable SaveFileKeeper keeper_{""};
    kb::SaveOutcome other_;  // a save into a data folder changed after loading (tests)
};

}  // namespace kickback

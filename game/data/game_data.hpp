// The player record: everything the game remembers from one launch to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kickback {

// A sum or difference worked out in 64 bits, brought back into int32's range: money, prices and
// counts stop at the ends instead of wrapping around (or being undefined).
constexpr int32_t Saturated(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// The upgrade slots the upgrade screen sells, as the record's per-slot arrays index them.
enum class UpgradeSlot : int {
    Bullets = 0,         // bullets a run starts with
    ShotPower = 1,       // the push of every shot after the first
    FirstShotPower = 2,  // the push of the launch
    BoxPower = 3,        // the push of an ammunition box
};
inline constexpr int kUpgradeSlotsSold = 4;
// A new record's value of each slot sold, in slot order.
inline constexpr std::array<int32_t, kUpgradeSlotsSold> kDefaultUpgrades{3, 1325, 1150, 200};

class GameData {
public:
    // Lengths the game indexes: upgrade slots 0..9, gun positions 0..29 (gun number - 1).
    static constexpr int kUpgradeSlots = 10;
    static constexpr int kGunSlots = 30;

    GameData();

    int Level() const { return _currentLevel; }
    void SetLevel(int v) { _currentLevel = v; }
    bool MusicOn() const { return _musicOn; }
    void SetMusicOn(bool v) { _musicOn = v; }
    bool SoundOn() const { return _soundOn; }
    void SetSoundOn(bool v) { _soundOn = v; }
    int Coins() const { return _coins; }
    void SetCoins(int v) { _coins = v; }
    float Best() const { return _best; }
    void SetBest(float v) { _best = v; }
    int Mundo() const { return _mundo; }
    void SetMundo(int v) { _mundo = v; }
    int Arma() const { return _nArma; }
    void SetArma(int v) { _nArma = v; }
    bool Vibrate() const { return _vibrate; }
    void SetVibrate(bool v) { _vibrate = v; }

    // Element `pos` of each array. Positions outside the array read 0 and ignore writes.
    int GetCantUpdate(int pos) const { return At(_cantupdateguns, pos); }
    void SetCantUpdate(int pos, int value) { Put(_cantupdateguns, pos, value); }
    int GetUpdate(int pos) const { return At(_updateguns, pos); }
    void SetUpdate(int pos, int value) { Put(_updateguns, pos, value); }
    int GetGuns(int pos) const { return At(_guns, pos); }
    void SetGuns(int pos, int value) { Put(_guns, pos, value); }
    int GetPrecio(int pos) const { return At(_precios, pos); }
    // Adds `value` rounded half to even; the sum stops at int32's ends rather than wrapping, so a
    // price never turns negative (free) by growing.
    void AddPrecio(int pos, float value);

    // The same, by upgrade slot.
    int GetCantUpdate(UpgradeSlot s) const { return GetCantUpdate(static_cast<int>(s)); }
    void SetCantUpdate(UpgradeSlot s, int value) { SetCantUpdate(static_cast<int>(s), value); }
    int GetUpdate(UpgradeSlot s) const { return GetUpdate(static_cast<int>(s)); }
    void SetUpdate(UpgradeSlot s, int value) { SetUpdate(static_cast<int>(s), value); }
    int GetPrecio(UpgradeSlot s) const { return GetPrecio(static_cast<int>(s)); }
    void AddPrecio(UpgradeSlot s, float value) { AddPrecio(static_cast<int>(s), value); }

    // Whole arrays, for the save file and tools. A stored record brings its own lengths.
    const std::vector<int32_t>& CantUpdateGuns() const { return _cantupdateguns; }
    const std::vector<int32_t>& UpdateGuns() const { return _updateguns; }
    const std::vector<int32_t>& Precios() const { return _precios; }
    const std::vector<int32_t>& Guns() const { return _guns; }
    void SetCantUpdateGuns(std::vector<int32_t> v) { _cantupdateguns = std::move(v); }
    void SetUpdateGuns(std::vector<int32_t> v) { _updateguns = std::move(v); }
    void SetPrecios(std::vector<int32_t> v) { _precios = std::move(v); }
    void SetGunsArray(std::vector<int32_t> v) { _guns = std::move(v); }

    bool operator==(const GameData&) const = default;

    // Defaults of each array, as a new record has them.
    static std::vector<int32_t> DefaultCantUpdateGuns();
    static std::vector<int32_t> DefaultUpdateGuns();
    static std::vector<int32_t> DefaultPrecios();
    static std::vector<int32_t> DefaultGuns();

private:
    static int At(const std::vector<int32_t>& a, int pos) {
        return pos >= 0 && static_cast<size_t>(pos) < a.size() ? a[static_cast<size_t>(pos)] : 0;
    }
    static void Put(std::vector<int32_t>& a, int pos, int value) {
        if (pos >= 0 && static_cast<size_t>(pos) < a.size()) a[static_cast<size_t>(pos)] = value;
    }

    // Declaration order is the save file's member order.
    int32_t _currentLevel = 1;
    bool _musicOn = true;
    bool _soundOn = true;
    int32_t _coins = 0;
    float _best = 0;
    int32_t _mundo = 1;
    int32_t _nArma = 1;
    bool _vibrate = true;
    std::vector<int32_t> _cantupdateguns;
    std::vector<int32_t> _updateguns;
    std::vector<int32_t> _precios;
    std::vector<int32_t> _guns;
};

}  // namespace kickback

/*
 * Draws the armory's cards from the save record and fills the panel that enlarges one gun. A
 * card's state follows from its number: above Mundo() it is locked, equal to the record's gun it
 * is selected, otherwise it is merely unlocked. The selected card registers itself with
 * UIShopScript::instance on its first frame, so that a later choice can take the selection away
 * from it. Ampliar hands a card's texts, picture and markers to ShowInfo, which swaps grid for
 * panel; ShowArmas swaps them back. Choosing a gun writes it to the record, saves and asks for the
 * Game scene.
 */
#include "game/menus/ui_shop_script.hpp"

#include <cmath>

#include "game/art/art.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/distances.hpp"
#include "game/data/save_load.hpp"
#include "game/menus/transition.hpp"
#include "game/replay/beside_save.hpp"
#include "game/replay/gun_marks.hpp"
#include "platform/host/numbers.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

// The number of guns won, which every lock test here compares with. Without a save it is 1, so the
// first gun stays usable.
int Mundo() {
    return SaveLoad::instance ? SaveLoad::instance->gameData.Mundo() : 1;
}

// An object left unset in the scene is skipped, so callers need no test of their own.
void Show(const kb::Ref<kb::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

kb::Image* ImageOf(const kb::Ref<kb::GameObject>& o) {
    return o ? o->Get<kb::Image>() : nullptr;
}

// Empty when the object is unset or carries no Image.
kb::Sprite SpriteOf(const kb::Ref<kb::GameObject>& o) {
    kb::Image* img = ImageOf(o);
    return img ? img->sprite : nullptr;
}

// What a locked gun's note asks for. The next gun to win needs the distance at which a run wins
// it (the end of the stage numbered by the guns won so far, in metres); a gun after it needs the
// gun before it first, since guns are won in order.
std::string LockedNeed(const kb::Host& host, int arma) {
    // With 3 guns won, gun 4 asks for the metres to the end of stage 3 (kStageEnds[2]), while gun
    // 5 asks for the name on the card of gun 4.
    const int mundo = Mundo();
    // The bounds on mundo keep the index mundo - 1 within the first kGoalCount stage ends; outside
    // them even the next gun is described by the card before it.
    if (arma == mundo + 1 && mundo >= 1 && mundo <= kGoalCount)
        return std::to_string(
                   MetresToReach(static_cast<float>(kStageEnds[static_cast<size_t>(mundo - 1)]))) +
               "m";
    // The name is looked up on the live cards of the scene, passing over objects already destroyed
    // that are still listed.
    for (const auto& o : host.Objects()) {
        if (o->Destroyed()) continue;
        if (const auto* card = o->Get<TarjetaChicaScript>(); card && card->nArma == arma - 1)
            return card->name;
    }
    // Reached when no card carries the number before this one.
    return "GUN " + std::to_string(arma - 1);
}

// The best says what a run has flown with this gun; a gun never flown shows no figure (on the
// small card, in fewer words: a phone's smallest text leaves room for no more).
std::string BestText(float metres, bool card = false) {
    if (metres > 0) return "BEST " + kb::FormatWhole(metres) + "m";
    return card ? "NOT FLOWN" : "NOT FLOWN YET";
}

// The gun's own marks, read from beside the save (none for a gun outside the table).
GunMarks MarksOf(int gun) {
    // Guns count from 1 and the table from 0, so gun 1 reads entry 0. The marks are read again on
    // each call, not kept.
    if (gun < 1 || gun > kGunCount) return {};
    return ReadGunMarks(BesideSave(kGunMarksFile))[static_cast<size_t>(gun - 1)];
}

}  // namespace

const char* RarityText(int nTipo) {
    static constexpr const char* kTexts[] = {"BASIC", "ESPECIAL", "RARE", "EPIC", "LEGENDARY"};
    return nTipo >= 0 && nTipo < 5 ? kTexts[nTipo] : nullptr;
}

// ---- card ------------------------------------------------------------------------------------

kb::Color TarjetaChicaScript::MyColor() const {
    // A card whose colour list is short keeps its own look rather than reading past the end.
    if (nTipo >= 0 && static_cast<size_t>(nTipo) < myColors.size())
        return myColors[static_cast<size_t>(nTipo)];
    return kb::Color{};
}

// One comparison is enough because guns are won in order: with Mundo() at 3, guns 1 to 3 are open.
// It is worked out afresh on each call, so it follows the record.
bool TarjetaChicaScript::Unlocked() const {
    return nArma <= Mundo();
}

void TarjetaChicaScript::OnCreate() {
    Operation("ElegirArma", [this] { ElegirArma(); });
    Operation("Ampliar", [this] { Ampliar(); });

    // Kept for Ampliar, which passes it to the info panel once the gun is won.
    mySprite = SpriteOf(arma);
    kb::Color c = MyColor();
    if (auto* img = Object().Get<kb::Image>()) img->color = c;
    if (txtTipo) txtTipo->color = c;
    if (txtTitulo) txtTitulo->color = c;
    if (txtTitulo) txtTitulo->SetText(name);
    // A type without a label leaves the text set in the scene.
    if (const char* rarity = RarityText(nTipo); rarity && txtTipo) txtTipo->SetText(rarity);
}

// Fills the best and the medal and hides both for a gun not yet won. The sprite and text are set
// even when hidden; only visibility depends on won.
void TarjetaChicaScript::ShowMarks(bool won) {
    const GunMarks m = MarksOf(nArma);
    if (txtBest) {
        Show(kb::Ref<kb::GameObject>(&txtBest->Object()), won);
        txtBest->SetText(BestText(m.best, true));
    }
    const bool medal = won && m.medal != Medal::None;
    if (imgMedal) {
        Show(kb::Ref<kb::GameObject>(&imgMedal->Object()), medal);
        imgMedal->sprite = art::IconMedal(static_cast<int>(m.medal));
    }
    if (kb::UiRect* r = txtBest ? txtBest->Object().Get<kb::UiRect>() : nullptr) {
        // The scene's placement is remembered on the first call only; a later call would otherwise
        // take an already widened label as its starting point.
        if (!bestBesideMedal_) bestBesideMedal_ = std::pair{r->anchoredPosition.x, r->sizeDelta.x};
        const auto [x, width] = *bestBesideMedal_;
        // Without a medal the label moves to 0 and grows by its offset on both sides: placed at x
        // 30 with width 100, it becomes x 0 with width 160. A card that has no medal image at all
        // keeps its placement.
        r->anchoredPosition.x = medal || !imgMedal ? x : 0;
        r->sizeDelta.x = medal || !imgMedal ? width : width + 2 * std::fabs(x);
    }
}

// Registering the selected card belongs here and not in OnCreate: UIShopScript::OnCreate empties
// currentGun and would drop a card registered before it.
void TarjetaChicaScript::OnFirstFrame() {
    ShowMarks(Unlocked());
    if (!Unlocked()) {
        ShowLocked();
        return;
    }
    int selected = SaveLoad::instance ? SaveLoad::instance->gameData.Arma() : 1;
    if (nArma == selected) {
        ShowSelected();
        if (UIShopScript::instance) UIShopScript::instance->SetActualGun(this);
    } else {
        ShowUnlocked();
    }
}

// This and the next two methods each set the same six objects, so the result does not depend on
// what the card showed before. A new part of the card needs a line in all three.
void TarjetaChicaScript::ShowLocked() {
    Show(candado, true);
    Show(silueta, true);
    Show(arma, false);
    Show(tildeGris, false);
    Show(tildeVerde, false);
    Show(marco, false);
}

void TarjetaChicaScript::ShowUnlocked() {
    Show(candado, false);
    Show(silueta, false);
    Show(arma, true);
    Show(tildeGris, true);
    Show(tildeVerde, false);
    Show(marco, false);
}

void TarjetaChicaScript::ShowSelected() {
    Show(candado, false);
    Show(silueta, false);
    Show(arma, true);
    Show(tildeGris, false);
    Show(tildeVerde, true);
    Show(marco, true);
}

// Only the ticks and the frame differ between selected and unlocked, so the rest is left alone. A
// locked card has no tick to give back.
void TarjetaChicaScript::Reset() {
    if (!Unlocked()) return;
    Show(tildeGris, true);
    Show(tildeVerde, false);
    Show(marco, false);
}

void TarjetaChicaScript::ElegirArma() {
    if (!Unlocked() || !SaveLoad::instance) return;
    // This must come before the ticks are drawn below: when the card pressed is already the
    // current one, SetActualGun resets this very card, and the lines that follow restore its
    // selected look.
    if (UIShopScript::instance) UIShopScript::instance->SetActualGun(this);
    SaveLoad::instance->gameData.SetArma(nArma);
    Show(tildeVerde, true);
    Show(tildeGris, false);
    Show(marco, true);
    // The choice is in the record and SaveData has been called before the scene change is
    // requested. If the transition drops that request, the gun remains chosen.
    SaveLoad::instance->SaveData();
    if (Transition::instance) Transition::instance->MoveToScene("Game");
    if (SoundManager::instance) SoundManager::instance->TouchGun();
}

// A locked gun is passed on with its silhouette, so the panel does not give away the picture. The
// type and percentage are taken from the card's own labels as they read now.
void TarjetaChicaScript::Ampliar() {
    if (!UIShopScript::instance) return;
    std::string tipo = txtTipo ? txtTipo->GetText() : std::string();
    std::string percent = txtPercent ? txtPercent->GetText() : std::string();
    kb::Sprite picture = Unlocked() ? mySprite : SpriteOf(silueta);
    UIShopScript::instance->ShowInfo(name, tipo, MyColor(), picture, nArma, items, percent);
}

// ---- armory ----------------------------------------------------------------------------------

kb::Ref<UIShopScript> UIShopScript::instance;

void UIShopScript::OnCreate() {
    kb::RegisterSceneSingleton(*this);
    // This empties the reference; it is not the card's Reset, so no card is redrawn.
    currentGun.Reset();
    Operation("ShowArmas", [this] { ShowArmas(); });
    Operation("BackButton", [this] { BackButton(); });
    Operation("Settings", [this] { Settings(); });
}

// The old card is reset before the new one is stored. The new card is not drawn here: its look is
// the caller's job.
void UIShopScript::SetActualGun(TarjetaChicaScript* newGun) {
    if (TarjetaChicaScript* old = currentGun.Get()) old->Reset();
    currentGun = newGun;
}

// Every text and marker is set or cleared on each opening, since the one panel serves all cards
// and would otherwise keep the last gun's content.
void UIShopScript::ShowInfo(const std::string& name, const std::string& txtTipo, kb::Color color,
                            const kb::Sprite& m_sprite, int _arma,
                            const std::vector<kb::Ref<kb::GameObject>>& _items,
                            const std::string& _percent) {
    // While the panel is open a second request is ignored, without a sound, until ShowArmas clears
    // the flag.
    if (info) return;
    if (SoundManager::instance) SoundManager::instance->TouchInfo();

    if (Mundo() < _arma) {
        Show(activo, false);
        if (txtOculto) txtOculto->SetText(LockedNeed(GetHost(), _arma));
        for (size_t i = 0; i < txtOcultoColores.size(); ++i) {
            kb::Text* t = txtOcultoColores[i].Get();
            if (!t) continue;
            // The first entry is the line leading into the need; any further entry gets the
            // closing line.
            t->SetText(i == 0 ? "YOU NEED" : "TO UNLOCK THIS GUN");
            t->color = color;
        }
        if (txtOculto) txtOculto->color = color;
    } else {
        Show(activo, true);
        if (txtOculto) txtOculto->SetText("");
        for (const auto& t : txtOcultoColores)
            if (t) t->SetText("");
    }
    // A won gun's own best and its medals, with the distance each asks for.
    const bool won = Mundo() >= _arma;
    Show(marksInfo, won);
    const GunMarks marks = MarksOf(_arma);
    if (txtBestInfo) txtBestInfo->SetText(BestText(marks.best));
    for (size_t i = 0; i < medalsInfo.size() && i < 3; ++i) {
        // Tiers count from 1 and 0 is the unearned icon. With a medal of 2, entries 0 and 1 show
        // tiers 1 and 2, and entry 2 shows icon 0.
        const int tier = static_cast<int>(i) + 1;
        const bool earned = static_cast<int>(marks.medal) >= tier;
        if (kb::Image* img = medalsInfo[i].Get()) img->sprite = art::IconMedal(earned ? tier : 0);
        // The tier below is passed in, so the distance that comes back is the one for this entry's
        // own medal. Where there is none, the label is emptied.
        const auto metres = NextMedalMetres(_arma, static_cast<Medal>(i));
        if (i < medalMetresInfo.size() && medalMetresInfo[i])
            medalMetresInfo[i]->SetText(metres ? std::to_string(*metres) + "m" : "");
    }

    if (txtTituloInfo) {
        txtTituloInfo->SetText(name);
        txtTituloInfo->color = color;
    }
    if (txtTipoInfo) {
        txtTipoInfo->SetText(txtTipo);
        txtTipoInfo->color = color;
    }
    if (menuInfo) menuInfo->color = color;
    if (kb::Image* pic = ImageOf(sprInfo)) pic->overrideSprite = m_sprite;

    // Markers packed to the front: the panel shows the card's shown markers without gaps.
    size_t n = 0;
    // n counts filled slots and k the card's markers: with markers 0 and 2 shown, they land in
    // slots 0 and 1 and the rest are hidden. Since n never passes k, items[n] stays in range.
    for (size_t k = 0; k < items.size(); ++k) {
        if (k >= _items.size() || !_items[k] || !_items[k]->ActiveSelf()) continue;
        Show(items[n], true);
        if (kb::Image* slot = ImageOf(items[n])) slot->sprite = SpriteOf(_items[k]);
        ++n;
    }
    if (txtInfoPercent) txtInfoPercent->SetText(n > 0 ? _percent : std::string());
    for (size_t k = n; k < items.size(); ++k)
        Show(items[k], false);

    // The two flags swap together: info blocks a second opening, armas a second closing. ShowArmas
    // undoes both.
    info = true;
    if (animArmas) animArmas->Play("ArmasShopOut");
    if (animInfo) animInfo->Play("ArmasIn");
    armas = false;
}

void UIShopScript::ShowArmas() {
    // With the grid already showing, the close animation must not play again.
    if (armas) return;
    if (SoundManager::instance) SoundManager::instance->Touch();
    info = false;
    if (animArmas) animArmas->Play("ArmasShopIn");
    if (animInfo) animInfo->Play("ArmasOut");
    armas = true;
}

void UIShopScript::BackButton() {
    if (Transition::instance) Transition::instance->MoveToScene("Update");
    if (SoundManager::instance) SoundManager::instance->Touch();
}

void UIShopScript::Settings() {
    if (SoundManager::instance) SoundManager::instance->Touch();
    if (settings) settings->SetActive(true);
}

}  // namespace kickback

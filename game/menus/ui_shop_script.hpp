// The armory: a card per gun (locked, unlocked or selected), and an info panel that slides in
// over the grid to show one gun enlarged.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"

namespace kb {
class Animator;
class Image;
class Text;
}  // namespace kb

namespace kickback {

class UIShopScript;

// Rarity label of nTipo 0..4, or nullptr for any other value.
const char* RarityText(int nTipo);

// One small card of the armory.
class TarjetaChicaScript : public kb::Behaviour {
public:
    // Set in the scene.
    int32_t nArma = 1;
    kb::Ref<kb::GameObject> candado;
    kb::Ref<kb::GameObject> tildeGris;
    kb::Ref<kb::GameObject> tildeVerde;
    kb::Ref<kb::GameObject> silueta;
    kb::Ref<kb::GameObject> arma;
    kb::Ref<kb::GameObject> marco;
    kb::Ref<kb::Text> txtTitulo;
    kb::Ref<kb::Text> txtTipo;
    kb::Ref<kb::Text> txtPercent;
    int32_t nTipo = 0;
    kb::Ref<kb::GameObject> btnInfo;
    std::vector<kb::Ref<kb::GameObject>> items;
    // The gun's own best and its highest medal, shown once it is won. The best is placed beside
    // the medal; without one it is centred over the room the two would take.
    kb::Ref<kb::Image> imgMedal;
    kb::Ref<kb::Text> txtBest;
    // Stored with the scene although private in use.
    std::string name;
    std::vector<kb::Color> myColors;

    void OnCreate() override;
    void OnFirstFrame() override;

    // Bound to the card's main button and to its info button.
    void ElegirArma();
    void Ampliar();
    // The card loses the selection.
    void Reset();

    bool Unlocked() const;

private:
    kb::Color MyColor() const;
    void ShowLocked();
    void ShowUnlocked();
    void ShowSelected();
    void ShowMarks(bool won);

    kb::Sprite mySprite;
    std::optional<std::pair<float, float>> bestBesideMedal_;  // the best's x and width, as placed
};

class UIShopScript : public kb::Behaviour {
public:
    static kb::Ref<UIShopScript> instance;

    // Set in the scene.
    kb::Ref<kb::Animator> animArmas;
    kb::Ref<kb::Animator> animInfo;
    kb::Ref<kb::Text> txtTituloInfo;
    kb::Ref<kb::Text> txtTipoInfo;
    kb::Ref<kb::Image> menuInfo;
    kb::Ref<kb::GameObject> activo;
    kb::Ref<kb::Text> txtOculto;
    std::vector<kb::Ref<kb::Text>> txtOcultoColores;
    kb::Ref<kb::GameObject> sprInfo;
    std::vector<kb::Ref<kb::GameObject>> items;
    kb::Ref<kb::Text> txtInfoPercent;
    kb::Ref<kb::GameObject> settings;
    // A won gun's best and its three medals, each with its distance: earned ones in colour.
    kb::Ref<kb::GameObject> marksInfo;
    kb::Ref<kb::Text> txtBestInfo;
    std::vector<kb::Ref<kb::Image>> medalsInfo;
    std::vector<kb::Ref<kb::Text>> medalMetresInfo;

    void OnCreate() override;

    void SetActualGun(TarjetaChicaScript* newGun);
    void ShowInfo(const std::string& name, const std::string& txtTipo, kb::Color color,
                  const kb::Sprite& m_sprite, int _arma,
                  const std::vector<kb::Ref<kb::GameObject>>& _items, const std::string& _percent);
    // Bound to the info panel's close button, the back button and the settings button.
    void ShowArmas();
    void BackButton();
    void Settings();

    bool GridShowing() const { return armas; }
    bool InfoShowing() const { return info; }
    TarjetaChicaScript* CurrentGun() const { return currentGun.Get(); }

private:
    bool armas = true;
    bool info = false;
    kb::Ref<TarjetaChicaScript> currentGun;
};

}  // namespace kickback

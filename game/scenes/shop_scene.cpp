// The "Shop" scene: the armory, a card for each of the nine guns and the info panel.
#include <array>

#include "game/art/art.hpp"
#include "game/art/menu_art.hpp"
#include "game/menus/escape_key.hpp"
#include "game/menus/menu_settings.hpp"
#include "game/menus/ui_shop_script.hpp"
#include "game/scenes/menu_build.hpp"
#include "game/scenes/setup.hpp"
#include "game/scenes/templates.hpp"
#include "platform/ui/animator.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/fit_in_parent.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback {

namespace {

// One colour per rarity: BASIC, ESPECIAL, RARE, EPIC, LEGENDARY.
const std::vector<kb::Color> kRarityColours = {kb::Color::Rgb(0xa9b7cc), kb::Color::Rgb(0x5ad14a),
                                               kb::Color::Rgb(0x3fa2f0), kb::Color::Rgb(0xb36bff),
                                               kb::Color::Rgb(0xffc61a)};

// What a card shows that has no place in the art or the tuning. Card() looks it up by gun number
// minus one, so moving a row of kCards gives its name and rarity to another gun.
struct CardLook {
    const char* name;
    // Index into kRarityColours, from 0 to 4; a sixth rarity needs a colour there first.
    int rarity;
};

// Gun-number order. The names are short enough for a card at every window shape.
constexpr auto kCards = std::to_array<CardLook>({{"PISTOL", 0},
                                                 {"REVOLVER", 0},
                                                 {"SMG", 1},
                                                 {"SHOTGUN", 1},
                                                 {"RIFLE", 2},
                                                 {"SNIPER", 2},
                                                 {"MINIGUN", 3},
                                                 {"BAZOOKA", 3},
                                                 {"RAY GUN", 4}});
// Card() indexes kCards without a bounds check, so a gun added without a row here has to stop the
// build.
static_assert(kCards.size() == kGunCount);

// Markers(), MarkerSprites() and the item lists of the cards and of the info panel all use this
// many slots.
constexpr int kItemSlots = 3;
constexpr float kSlide = 2600;  // far enough to leave the widest canvas
constexpr float kSlideTime = 0.3f;

// The markers say how a gun flies, from its own tuning: casings, weight, bounce; the
// percentage is its bounce. The guns grow lighter as they are won, so the weight marker goes to
// the first four, the heavy ones.
constexpr float kHeavyMass = 0.64f;
// The slot order must match MarkerSprites(): casings, weight, bounce. Both limits are inclusive,
// so a mass of exactly 0.64 still counts as heavy.
std::array<bool, kItemSlots> Markers(int number) {
    const GunTuning& t = GunTuningFor(number);
    return {art::Gun(number).ejectsCasing, t.mass >= kHeavyMass, t.bounciness >= 0.35f};
}

// The added half rounds to the nearest whole percent, since the cast only cuts off: 0.35 gives
// 35.5 and then "35%", and a product a hair under 35 still reads 35.
std::string BouncePercent(int number) {
    return std::to_string(static_cast<int>(GunTuningFor(number).bounciness * 100 + 0.5f)) + "%";
}

const std::array<kb::Sprite, kItemSlots>& MarkerSprites() {
    // Built on the first call rather than at program start, then shared by every card.
    static const std::array<kb::Sprite, kItemSlots> s = {art::MarkerCasing(), art::MarkerHeavy(),
                                                         art::MarkerBouncy()};
    return s;
}

// Two keys, at the start and at the very end of the clip, so the movement fills the whole
// duration. The grid and the info panel use it with opposite signs: one leaves to the left while
// the other comes in from the right.
kb::AnimationClip Slide(float from, float to) {
    kb::AnimationClip c;
    c.duration = kSlideTime;
    c.tracks.push_back({"", kb::AnimProperty::PositionX, {{0, from}, {kSlideTime, to}}});
    return c;
}

// Builds one card centred on `at` and hands its parts to the card's script, which needs them to
// show the gun's state. `number` counts from 1 and must have a row in kCards.
void Card(ui::Builder& b, kb::GameObject& grid, int number, kb::Vec2 at) {
    const CardLook& look = kCards[static_cast<size_t>(number - 1)];
    const art::GunArt& g = art::Gun(number);
    const std::string id = "Card" + std::to_string(number);

    // The frame sits behind its card and shows round it when the card is selected.
    kb::GameObject& marco =
        b.Bar(grid, id + "Marco", {0.5f, 0.5f}, at, {318, 368}, kb::Color::Rgb(0xfff3b0));
    marco.Get<kb::Image>()->cornerRadius = 40;

    // No target yet: the script that answers the click sits on this same object and can only be
    // added once the button exists. Bind() connects it further down.
    kb::GameObject& card =
        menu::Button(b, grid, id, {0.5f, 0.5f}, at, {290, 340}, kb::Color{}, nullptr, "");
    // Replaces the radius that Button() derives from the size, which would be 290 * 0.28, about
    // 81.
    card.Get<kb::Image>()->cornerRadius = 30;
    // 28 units smaller than the card each way, which leaves a 14 unit rim of the card's own colour
    // around the dark face.
    kb::GameObject& inner = b.Bar(card, "Fondo", {0.5f, 0.5f}, {0, 0}, {262, 312}, menu::kPanel);
    inner.Get<kb::Image>()->cornerRadius = 22;

    kb::GameObject& title = menu::Label(b, card, "Titulo", "", {0.5f, 1}, {0, -42}, 38, 250);
    kb::GameObject& tipo = menu::Label(b, card, "Tipo", "", {0.5f, 1}, {0, -84}, 31, 250);
    kb::GameObject& arma = b.Icon(card, "Arma", g.sprite, {0.5f, 0.5f}, {0, 0}, {232, 128});
    // Same place and size as the picture, so the dark shape covers the gun exactly.
    kb::GameObject& silueta =
        b.Icon(card, "Silueta", g.silhouette, {0.5f, 0.5f}, {0, 0}, {232, 128});
    silueta.Get<kb::Image>()->color = kb::Color::Rgb(0x0b1220, 0.85f);
    kb::GameObject& candado =
        b.Icon(card, "Candado", art::IconLock(), {0.5f, 0.5f}, {0, 4}, {84, 84});

    auto& t = card.Add<TarjetaChicaScript>();
    auto shown = Markers(number);
    // The slots stand at x -60, 0 and 60. A marker that does not apply is hidden but keeps its
    // place, so the others do not close up, and it still goes into the list so that an index there
    // remains the slot number.
    for (int k = 0; k < kItemSlots; ++k) {
        kb::GameObject& item =
            b.Icon(card, "Item" + std::to_string(k), MarkerSprites()[static_cast<size_t>(k)],
                   {0.5f, 0}, {-60.0f + 60.0f * static_cast<float>(k), 82}, {50, 50});
        item.SetActive(shown[static_cast<size_t>(k)]);
        t.items.push_back(&item);
    }
    kb::GameObject& percent =
        menu::Label(b, card, "Percent", BouncePercent(number), {0.5f, 0}, {0, 36}, 31, 130);
    percent.Get<kb::Text>()->color = menu::kCaption;

    // The gun's own best under its picture, its highest medal beside it: at the size a phone's
    // smallest text may have, in the lighter face, so that "BEST 2310m" fits beside the medal.
    kb::GameObject& best = menu::Label(b, card, "Best", "", {0.5f, 0.5f}, {23, -46}, 31, 212);
    best.Get<kb::Text>()->color = menu::kCaption;
    best.Get<kb::Text>()->bold = false;
    kb::GameObject& medal =
        b.Icon(card, "Medal", art::IconMedal(0), {0.5f, 0.5f}, {-106, -44}, {38, 38});
    t.txtBest = best.Get<kb::Text>();
    t.imgMedal = medal.Get<kb::Image>();

    // A button inside a button: this one calls "Ampliar", while the card around it calls
    // "ElegirArma".
    kb::GameObject& info =
        menu::Button(b, card, "BtnInfo", {0, 0}, {46, 40}, {64, 64}, menu::kBlue, &t, "Ampliar");
    b.Icon(info, "Glyph", art::GlyphInfo(), {0.5f, 0.5f}, {0, 0}, {40, 40});
    // The grey and the green tick share one spot, and the script holds both so that it can show
    // one in place of the other.
    kb::GameObject& gris = b.Icon(card, "TildeGris", art::TickOff(), {1, 0}, {-46, 40}, {60, 60});
    kb::GameObject& verde = b.Icon(card, "TildeVerde", art::TickOn(), {1, 0}, {-46, 40}, {60, 60});

    menu::Bind(card, t, "ElegirArma");
    t.nArma = number;
    t.candado = &candado;
    t.tildeGris = &gris;
    t.tildeVerde = &verde;
    t.silueta = &silueta;
    t.arma = &arma;
    t.marco = &marco;
    t.txtTitulo = title.Get<kb::Text>();
    t.txtTipo = tipo.Get<kb::Text>();
    t.txtPercent = percent.Get<kb::Text>();
    // Picks from myColors, set below, so the two must agree.
    t.nTipo = look.rarity;
    t.btnInfo = &info;
    t.name = look.name;
    t.myColors = kRarityColours;
}

// Builds the single info panel that serves all guns. Texts and pictures that depend on the gun
// start empty, and their places are stored in `shop` to be filled in.
kb::GameObject& InfoPanel(ui::Builder& b, kb::GameObject& canvas, UIShopScript& shop) {
    kb::GameObject& panel = b.Panel(canvas, "Info");
    auto& anim = panel.Add<kb::Animator>();
    anim.AddState("ArmasIn", Slide(kSlide, 0));
    anim.AddState("ArmasOut", Slide(0, kSlide));
    // Starts where "ArmasIn" has its first key, out of view to the right, so the panel neither
    // shows on opening nor jumps when it slides in.
    panel.GetNode().SetLocalPosition({kSlide, 0, 0});
    shop.animInfo = &anim;

    kb::GameObject& box =
        b.Bar(panel, "MenuInfo", {0.5f, 0.5f}, {0, -60}, {1320, 700}, kb::Color{});
    box.Get<kb::Image>()->cornerRadius = 44;
    box.Get<kb::Image>()->raycastTarget = true;
    kb::GameObject& inner = b.Bar(box, "Fondo", {0.5f, 0.5f}, {0, 0}, {1288, 668}, menu::kPanel);
    inner.Get<kb::Image>()->cornerRadius = 34;
    shop.menuInfo = box.Get<kb::Image>();

    shop.txtTituloInfo =
        menu::Label(b, box, "Titulo", "", {0.5f, 1}, {0, -80}, 80, 900).Get<kb::Text>();
    shop.txtTipoInfo =
        menu::Label(b, box, "Tipo", "", {0.5f, 1}, {0, -150}, 42, 600).Get<kb::Text>();
    kb::GameObject& pic = b.Icon(box, "SprInfo", nullptr, {0.5f, 0.5f}, {-270, -40}, {620, 340});
    shop.sprInfo = &pic;

    // The tick and UNLOCKED take the same area as the three texts built next, so the two groups
    // are meant for different states of a gun. Grouping them under one object lets them be
    // switched together.
    kb::GameObject& activo = b.Panel(box, "Activo");
    b.Icon(activo, "Tick", art::TickOn(), {0.5f, 0.5f}, {175, 90}, {84, 84});
    menu::Label(b, activo, "Label", "UNLOCKED", {0.5f, 0.5f}, {400, 90}, 52, 340);
    shop.activo = &activo;

    // The order of this list counts: "Need" is entry 0 and "ToUnlock", pushed after the big text,
    // is entry 1.
    shop.txtOcultoColores.push_back(
        menu::Label(b, box, "Need", "", {0.5f, 0.5f}, {330, 140}, 44, 560).Get<kb::Text>());
    shop.txtOculto =
        menu::Label(b, box, "Oculto", "", {0.5f, 0.5f}, {330, 60}, 88, 560).Get<kb::Text>();
    shop.txtOcultoColores.push_back(
        menu::Label(b, box, "ToUnlock", "", {0.5f, 0.5f}, {330, -20}, 40, 560).Get<kb::Text>());

    // x runs 220, 330, 440, centred under the texts at 330. The slots follow the order of
    // Markers().
    for (int k = 0; k < kItemSlots; ++k)
        shop.items.push_back(&b.Icon(box, "Item" + std::to_string(k), nullptr, {0.5f, 0.5f},
                                     {220.0f + 110.0f * static_cast<float>(k), -140}, {90, 90}));
    shop.txtInfoPercent =
        menu::Label(b, box, "Percent", "", {0.5f, 0.5f}, {350, -230}, 48, 200, kb::TextAlign::Left)
            .Get<kb::Text>();
    shop.txtInfoPercent->color = menu::kCaption;
    // Every gun shows at least one marker, so the percentage always stands beside this.
    menu::Label(b, box, "PercentCaption", "BOUNCE", {0.5f, 0.5f}, {330, -230}, 40, 260,
                kb::TextAlign::Right)
        .Get<kb::Text>()
        ->color = menu::kCaption;

    // A won gun's best and its medals, between UNLOCKED and the markers.
    kb::GameObject& marks = b.Panel(box, "Marks");
    shop.marksInfo = &marks;
    shop.txtBestInfo =
        menu::Label(b, marks, "Best", "", {0.5f, 0.5f}, {330, 25}, 44, 560).Get<kb::Text>();
    // Medals at x 200, 330 and 460, each with its distance below. Both lists grow in the same
    // pass, so one index finds a medal and its metres.
    for (int k = 0; k < 3; ++k) {
        const float x = 200.0f + 130.0f * static_cast<float>(k);
        shop.medalsInfo.push_back(b.Icon(marks, "Medal" + std::to_string(k), art::IconMedal(0),
                                         {0.5f, 0.5f}, {x, -28}, {58, 58})
                                      .Get<kb::Image>());
        kb::GameObject& at = menu::Label(b, marks, "MedalMetres" + std::to_string(k), "",
                                         {0.5f, 0.5f}, {x, -70}, 31, 128);
        at.Get<kb::Text>()->color = menu::kCaption;
        shop.medalMetresInfo.push_back(at.Get<kb::Text>());
    }

    kb::GameObject& close = menu::Button(b, box, "BtnClose", {1, 1}, {-24, -24}, {112, 112},
                                         menu::kRed, &shop, "ShowArmas");
    b.Icon(close, "Glyph", art::GlyphClose(), {0.5f, 0.5f}, {0, 0}, {70, 70});
    return panel;
}

}  // namespace

void BuildShopScene(kb::Host& host) {
    BuildPersistentObjects(host);
    menu::Backdrop(host);

    ui::Builder b(host);
    kb::GameObject& canvas = b.Canvas("Canvas");
    kb::GameObject& shopObj = host.Create("UIShop", &canvas.GetNode());
    // Added before any button, because the buttons and panels below take its address as their
    // target.
    auto& shop = shopObj.Add<UIShopScript>();

    kb::GameObject& back = menu::Button(b, canvas, "BtnBack", {0, 1}, {85, -90}, {116, 116},
                                        menu::kOrange, &shop, "BackButton");
    b.Icon(back, "Glyph", art::IconBack(), {0.5f, 0.5f}, {0, 0}, {76, 76});
    menu::Label(b, canvas, "Title", "ARMORY", {0.5f, 1}, {0, -92}, 92, 560);
    kb::GameObject& gear = menu::Button(b, canvas, "BtnSettings", {1, 1}, {-85, -90}, {116, 116},
                                        menu::kBlue, &shop, "Settings");
    b.Icon(gear, "Gear", art::IconGear(), {0.5f, 0.5f}, {0, 0}, {80, 80});

    kb::GameObject& grid = b.Panel(canvas, "Armas");
    auto& gridAnim = grid.Add<kb::Animator>();
    // The grid leaves to the left, away from the info panel, and rests at 0.
    gridAnim.AddState("ArmasShopIn", Slide(-kSlide, 0));
    gridAnim.AddState("ArmasShopOut", Slide(0, -kSlide));
    shop.animArmas = &gridAnim;
    // Five cards of 318 across, 310 apart: on a 4:3 screen with bands at both sides the safe
    // area is narrower than that, and the grid shrinks to stay inside it.
    grid.Add<kb::FitInParent>().content = {310 * 4 + 318 + 40, 0};
    for (int n = 1; n <= art::GunCount(); ++n) {
        // Guns 1 to 5 fill row 0 from x -620 to 620. Gun 6 gives row 1, column 0 at x -465, and
        // gun 9 column 3 at x 465. An eleventh gun would get row 2 and land on top of gun 6.
        int row = (n - 1) / 5, col = (n - 1) % 5;
        // Five on top, four centred below.
        float x = row == 0 ? -620.0f + 310.0f * static_cast<float>(col)
                           : -465.0f + 310.0f * static_cast<float>(col);
        float y = row == 0 ? 122.0f : -244.0f;
        Card(b, grid, n, {x, y});
    }

    InfoPanel(b, canvas, shop);
    // Built after the grid and the info panel, since it has to lie over everything else on this
    // canvas.
    MenuSettings& settings = menu::SettingsPanel(b, canvas);
    shop.settings = &settings.Object();

    // The steps below outlive this function, so they capture these references by value and test
    // them before each use.
    kb::Ref<kb::GameObject> settingsRef = &settings.Object();
    kb::Ref<MenuSettings> settingsScript = &settings;
    kb::Ref<UIShopScript> shopRef = &shop;
    auto& esc = shopObj.Add<EscapeKey>();
    // The steps go from the front of the screen to the back: the settings, then the info panel,
    // then leaving the shop.
    esc.steps.push_back({[settingsRef] { return settingsRef && settingsRef->ActiveSelf(); },
                         [settingsScript] {
                             if (settingsScript) settingsScript->Close();
                         }});
    esc.steps.push_back({[shopRef] { return shopRef && shopRef->InfoShowing(); },
                         [shopRef] {
                             if (shopRef) shopRef->ShowArmas();
                         }});
    // It has no condition of its own, so it must stay last, after the panels that can be closed.
    esc.steps.push_back({{}, [shopRef] {
                             if (shopRef) shopRef->BackButton();
                         }});

    // This has its own canvas at order 100 and starts uncovering at once; the shop takes no
    // presses until that clip ends.
    menu::AddTransition(host);
}

}  // namespace kickback

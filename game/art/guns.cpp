// The nine collectible guns. Each is drawn muzzle-left in a convenient frame, then moved so its
// centre of mass sits at the origin (the rigid body spins about it).
#include <algorithm>
#include <array>

#include "game/art/art.hpp"
#include "game/art/kit.hpp"
#include "game/art/palette.hpp"

namespace kickback::art {

using kb::Color;
using kb::Vec2;
using namespace palette;

namespace {

// A gun on its way from drawing to finished art. Each drawing function fills the builder back to
// front, so a later piece covers the earlier ones, and sets the muzzle point in the same frame.
// Finish then takes the draft by value, finds its centre of mass and shifts the builder's shapes,
// the muzzle and the collider points by that one amount. Guns runs every draft through this once
// and keeps the results for Gun to look up. A drawing function may therefore use whatever frame
// suits it, as long as the muzzle is given in that frame too.
struct Draft {
    Builder b{0.04f, kInk};
    Vec2 muzzle;
};

// A trigger guard hanging under the frame from x0 (front) to x1 (back) at frame height y.
void TriggerGuard(Builder& b, float x0, float x1, float y, float depth, Color c) {
    // The bends are fractions of the span and depth, so one outline fits every gun. The pistol
    // passes x from -0.14 to 0.16, y -0.02 and depth 0.2: w is 0.3, the lowest run lies at y =
    // -0.22 between x = 0.07 and -0.08, and both ends rise to -0.01. Those ends reach 0.01 above y
    // so that a frame drawn afterwards hides them; draw the guard before the frame.
    const float w = x1 - x0;
    b.Part(Stroke({{x1, y + 0.01f},
                   {x1 - w * 0.08f, y - depth * 0.75f},
                   {x1 - w * 0.3f, y - depth},
                   {x0 + w * 0.2f, y - depth},
                   {x0, y - depth * 0.6f},
                   {x0 - w * 0.02f, y + 0.01f}},
                  0.045f),
           c);
}

void Trigger(Builder& b, float x, float y, Color c) {
    // The hook has a fixed size and does not scale with the guard: its line ends 0.13 below y. The
    // pistol's runs from -0.03 to -0.16, inside a guard whose bottom is at -0.22. A shallower
    // guard leaves less room beneath it.
    b.Part(Stroke({{x + 0.02f, y}, {x - 0.01f, y - 0.07f}, {x + 0.03f, y - 0.13f}}, 0.035f), c);
}

// Thin vertical grooves, e.g. slide serrations or pump grips.
void Grooves(Builder& b, float x0, float x1, float y0, float y1, int count, Color c) {
    // Each groove sits in the middle of its own step and takes 36% of it, so the pattern keeps
    // equal margins at both ends. The pistol's 5 grooves from 0.24 to 0.42 have a step of 0.036:
    // the first is centred on 0.258 and the last on 0.402, each about 0.013 wide.
    const float step = (x1 - x0) / count;
    for (int i = 0; i < count; ++i) {
        const float x = x0 + step * (i + 0.5f);
        b.Detail(Rect(x - step * 0.18f, y0, x + step * 0.18f, y1), c);
    }
}

Draft Pistol() {
    Draft d;
    Builder& b = d.b;
    // Barrel tip peeking out of the slide.
    b.Part(Rect(-0.54f, 0.1f, -0.46f, 0.2f), kSteelDark);
    // Grip, frame and guard first so the slide overlaps them.
    const Poly grip{{0.12f, 0.02f}, {0.44f, 0.02f},  {0.54f, -0.46f},
                    {0.5f, -0.52f}, {0.24f, -0.52f}, {0.2f, -0.47f}};
    b.Part(grip, kPolymer);
    // The lighter panel is derived from the grip's own outline, so it follows when the grip's
    // points are moved. The other guns' grips and stocks do the same.
    b.Detail(Offset(grip, -0.07f), kPolymerLight);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col) {
            // The grip's stippling leans with the grip. Rows drop from y = -0.12 to -0.39, and
            // each moves 0.018 further back, so the last row's dots are at x = 0.324 and 0.414.
            // The factor 0.2 is close to the slope of the grip's back edge, which moves 0.1 back
            // over a drop of 0.48; change one with the other.
            const float y = -0.12f - row * 0.09f;
            const float x = 0.27f + col * 0.09f + (-0.12f - y) * 0.2f;
            b.Detail(Circle({x, y}, 0.018f, 8), kPolymer);
        }
    }
    TriggerGuard(b, -0.14f, 0.16f, -0.02f, 0.2f, kPolymer);
    Trigger(b, 0.02f, -0.03f, kSteelLight);
    // Covers the top of the grip, the ends of the guard and the root of the trigger, so it has to
    // come after all three.
    b.Part(Rect(-0.44f, -0.05f, 0.42f, 0.07f), kPolymer);
    b.Detail(Rect(-0.4f, -0.02f, -0.2f, 0.01f), kPolymerLight);  // accessory rail
    // Slide: the bulk of the look, with a bright top edge and rear serrations.
    b.Part(RoundRect(-0.5f, 0.05f, 0.46f, 0.27f, 0.03f), kSteel);
    b.Detail(Rect(-0.48f, 0.05f, 0.44f, 0.09f), kSteelDark);
    b.Detail(RoundRect(-0.47f, 0.2f, 0.43f, 0.245f, 0.02f), kSteelShine);
    Grooves(b, 0.24f, 0.42f, 0.1f, 0.2f, 5, kSteelDark);
    b.Detail(Rect(-0.06f, 0.17f, 0.12f, 0.27f), kSteelDark);  // ejection port
    b.Part(Rect(-0.45f, 0.27f, -0.4f, 0.31f), kSteelDark);    // front sight
    b.Part(Rect(0.36f, 0.27f, 0.44f, 0.31f), kSteelDark);     // rear sight
    b.Part(Rect(0.46f, 0.17f, 0.52f, 0.26f), kSteelDark);     // hammer
    // The front edge of the barrel tip, halfway up its height of 0.1 to 0.2. Move this point
    // whenever the barrel moves, since nothing derives it from the shapes.
    d.muzzle = {-0.54f, 0.15f};
    return d;
}

Draft Revolver() {
    Draft d;
    Builder& b = d.b;
    const Poly grip{{0.26f, 0.04f},  {0.46f, 0.12f},  {0.56f, -0.06f},
                    {0.62f, -0.36f}, {0.58f, -0.46f}, {0.4f, -0.47f},
                    {0.34f, -0.38f}, {0.32f, -0.16f}, {0.24f, -0.04f}};
    b.Part(grip, kWood);
    b.Detail(Offset(grip, -0.06f), kWoodLight);
    b.Detail(Stroke({{0.4f, -0.05f}, {0.45f, -0.2f}, {0.46f, -0.36f}}, 0.03f), kWood);
    b.Detail(Circle({0.47f, -0.14f}, 0.04f, 12), kGold);
    TriggerGuard(b, 0.02f, 0.3f, 0.0f, 0.18f, kSilverDark);
    Trigger(b, 0.16f, -0.01f, kSteelDark);
    // Barrel with top rib and under-lug.
    b.Part(Rect(-0.7f, 0.05f, -0.02f, 0.12f), kSilverDark);
    // Starts at y = 0.1 while the lug below ends at 0.12. The overlap of 0.02 leaves no gap
    // between the two pieces.
    b.Part(Rect(-0.76f, 0.1f, 0.02f, 0.22f), kSilver);
    b.Detail(Rect(-0.74f, 0.15f, 0.0f, 0.18f), kSilverLight);
    b.Part(Rect(-0.76f, 0.22f, 0.02f, 0.26f), kSilverDark);
    b.Part({{-0.72f, 0.26f}, {-0.62f, 0.26f}, {-0.66f, 0.32f}, {-0.72f, 0.32f}}, kSilverDark);
    // Frame, cylinder and hammer.
    b.Part({{-0.06f, 0.28f}, {0.38f, 0.28f}, {0.48f, 0.16f}, {0.44f, 0.02f}, {-0.06f, -0.02f}},
           kSilver);
    b.Detail(Rect(-0.04f, 0.22f, 0.36f, 0.255f), kSilverLight);
    b.Part(RoundRect(-0.02f, -0.01f, 0.32f, 0.25f, 0.05f), kSilverDark);
    for (int i = 0; i < 3; ++i) {
        // The cylinder's flutes: bottoms at 0.02, 0.095 and 0.17, each 0.045 high, which leaves
        // 0.03 between them and keeps the top one, ending at 0.215, inside the cylinder's edge at
        // 0.25. The thin highlight after the loop lies on the lower part of that top flute.
        const float y = 0.02f + i * 0.075f;
        b.Detail(RoundRect(0.02f, y, 0.28f, y + 0.045f, 0.02f), kSilver);
    }
    b.Detail(RoundRect(0.02f, 0.17f, 0.28f, 0.19f, 0.01f), kSilverLight);
    b.Part({{0.38f, 0.24f}, {0.48f, 0.36f}, {0.54f, 0.34f}, {0.5f, 0.16f}}, kSteelDark);
    d.muzzle = {-0.76f, 0.16f};
    return d;
}

Draft Smg() {
    Draft d;
    Builder& b = d.b;
    const Color accent = Color::Rgb(0xffa51f);
    // Folding stock, magazine and grip under the receiver.
    b.Part({{0.44f, 0.22f},
            {0.7f, 0.2f},
            {0.72f, -0.14f},
            {0.62f, -0.15f},
            {0.6f, 0.08f},
            {0.44f, 0.08f}},
           kSteelDark);
    b.Detail(Rect(0.66f, -0.12f, 0.7f, 0.18f), kSteelLight);
    b.Part({{-0.3f, 0.02f}, {-0.13f, 0.02f}, {-0.11f, -0.5f}, {-0.29f, -0.52f}}, kPolymerLight);
    for (int i = 0; i < 4; ++i) {
        // Ribs at -0.1, -0.2, -0.3 and -0.4. Their x range is fixed, which works because the
        // magazine's sides hardly lean; a curved or more slanted magazine would need it worked out
        // for each row.
        const float y = -0.1f - i * 0.1f;
        b.Detail(Rect(-0.27f, y - 0.02f, -0.14f, y), kPolymer);
    }
    const Poly grip{{0.12f, 0.02f}, {0.32f, 0.02f}, {0.38f, -0.38f}, {0.2f, -0.4f}};
    b.Part(grip, kPolymer);
    b.Detail(Offset(grip, -0.05f), kPolymerLight);
    TriggerGuard(b, -0.08f, 0.14f, 0.0f, 0.16f, kPolymer);
    Trigger(b, 0.03f, -0.01f, kSteelLight);
    // Short barrel with a compensator.
    b.Part(Rect(-0.62f, 0.09f, -0.44f, 0.17f), kSteelDark);
    // Overlaps the front 0.02 of the barrel, whose other end goes under the receiver, so the three
    // read as one line.
    b.Part(RoundRect(-0.76f, 0.06f, -0.6f, 0.2f, 0.02f), kSteel);
    Grooves(b, -0.74f, -0.62f, 0.09f, 0.17f, 3, kSteelDark);
    // Receiver with a rail and an accent stripe.
    b.Part(RoundRect(-0.5f, -0.01f, 0.46f, 0.27f, 0.04f), kSteel);
    b.Detail(Rect(-0.48f, -0.01f, 0.44f, 0.06f), kSteelDark);
    b.Detail(Rect(-0.46f, 0.12f, 0.42f, 0.16f), accent);
    b.Detail(RoundRect(-0.46f, 0.21f, 0.42f, 0.245f, 0.015f), kSteelShine);
    b.Part(Rect(-0.38f, 0.27f, 0.36f, 0.31f), kSteelDark);
    // The notches start 0.01 above the bottom of the rail, which leaves a solid strip along its
    // base. Eight steps over 0.7 give a notch every 0.0875.
    Grooves(b, -0.36f, 0.34f, 0.28f, 0.31f, 8, kSteel);
    b.Part(Rect(0.2f, 0.16f, 0.3f, 0.36f), kSteelDark);  // charging handle
    d.muzzle = {-0.76f, 0.13f};
    return d;
}

Draft Shotgun() {
    Draft d;
    Builder& b = d.b;
    // Stock with its pistol wrist, then guard, then the long barrel group.
    const Poly stock{{0.34f, 0.22f},  {0.64f, 0.14f},  {0.9f, 0.1f},
                     {0.92f, -0.26f}, {0.82f, -0.28f}, {0.5f, -0.12f},
                     {0.44f, -0.3f},  {0.32f, -0.3f},  {0.3f, -0.04f}};
    b.Part(stock, kWood);
    b.Detail(Offset(stock, -0.06f), kWoodLight);
    b.Detail(Stroke({{0.55f, 0.08f}, {0.86f, 0.02f}}, 0.03f), kWood);
    b.Part(Rect(0.9f, -0.27f, 0.96f, 0.11f), kPolymer);  // recoil pad
    TriggerGuard(b, 0.06f, 0.3f, -0.01f, 0.16f, kSteelDark);
    Trigger(b, 0.18f, -0.02f, kSteelLight);
    // The barrel and the tube below it run back to x = 0.1 and 0.0. The receiver starts at -0.06
    // and is drawn later, so it hides both rear ends; the pump likewise goes on after them to wrap
    // round them.
    b.Part(Rect(-1.04f, 0.13f, 0.1f, 0.22f), kSteelDark);
    b.Detail(Rect(-1.02f, 0.18f, 0.08f, 0.2f), kSteelLight);
    b.Part(Rect(-0.94f, 0.03f, 0.0f, 0.12f), kSteel);
    b.Part(Circle({-1.0f, 0.25f}, 0.025f, 10), kBrassLight);  // bead sight
    const Poly pump = RoundRect(-0.74f, -0.02f, -0.26f, 0.15f, 0.04f);
    b.Part(pump, kWood);
    Grooves(b, -0.7f, -0.3f, 0.0f, 0.13f, 7, kWoodDark);
    b.Detail(Rect(-0.72f, 0.11f, -0.28f, 0.13f), kWoodLight);
    // Receiver with a side saddle of red shells.
    b.Part(RoundRect(-0.06f, -0.02f, 0.38f, 0.26f, 0.03f), kSteel);
    b.Detail(RoundRect(-0.04f, 0.19f, 0.36f, 0.23f, 0.015f), kSteelShine);
    for (int i = 0; i < 3; ++i) {
        // Shells start at x = 0, 0.1 and 0.2 and are 0.075 wide, so 0.025 of receiver shows
        // between neighbours. The brass is drawn after the red and overlaps its top by 0.03, which
        // covers the red shape's rounded upper corners.
        const float x = 0.0f + i * 0.1f;
        b.Detail(RoundRect(x, 0.03f, x + 0.075f, 0.15f, 0.015f), kRed);
        b.Detail(Rect(x, 0.12f, x + 0.075f, 0.16f), kBrass);
    }
    d.muzzle = {-1.04f, 0.175f};
    return d;
}

Draft AssaultRifle() {
    Draft d;
    Builder& b = d.b;
    const Color bakelite = Color::Rgb(0xc4562a);
    const Poly stock{{0.44f, 0.23f}, {1.0f, 0.1f}, {1.0f, -0.22f}, {0.94f, -0.22f}, {0.44f, 0.02f}};
    b.Part(stock, kWood);
    b.Detail(Offset(stock, -0.05f), kWoodLight);
    b.Part(Rect(0.98f, -0.23f, 1.04f, 0.11f), kSteelDark);
    // Banana magazine curving towards the muzzle.
    Poly mag = Curve({-0.1f, 0.02f}, {-0.1f, -0.3f}, {-0.36f, -0.52f}, 8);
    // The front edge runs down to (-0.36, -0.52), and this back edge runs up from (-0.18, -0.6),
    // so appending it carries on round the outline. Were it listed from top to bottom, the sides
    // would cross. The straight join between the two curves is the magazine's floor, and the open
    // top closes at y = 0.02, behind the receiver.
    const Poly back = Curve({-0.18f, -0.6f}, {0.1f, -0.32f}, {0.1f, 0.02f}, 8);
    mag.insert(mag.end(), back.begin(), back.end());
    b.Part(mag, bakelite);
    b.Detail(Stroke(Curve({-0.02f, -0.04f}, {-0.02f, -0.28f}, {-0.22f, -0.46f}, 6), 0.035f),
             Shade(bakelite, 1.3f));
    const Poly grip{{0.26f, 0.02f}, {0.4f, 0.02f}, {0.46f, -0.32f}, {0.33f, -0.34f}};
    b.Part(grip, kWood);
    b.Detail(Offset(grip, -0.04f), kWoodLight);
    TriggerGuard(b, 0.1f, 0.28f, 0.0f, 0.14f, kSteelDark);
    Trigger(b, 0.19f, -0.01f, kSteelLight);
    // Barrel, muzzle brake, front sight and gas tube.
    b.Part(Rect(-0.96f, 0.1f, -0.4f, 0.16f), kSteelDark);
    b.Part(Rect(-1.08f, 0.08f, -0.94f, 0.18f), kSteel);
    b.Part({{-0.92f, 0.16f}, {-0.84f, 0.16f}, {-0.86f, 0.3f}, {-0.9f, 0.3f}}, kSteelDark);
    // The upper handguard covers this tube from x = -0.44 back, leaving only the stretch from -0.7
    // visible.
    b.Part(Rect(-0.7f, 0.17f, -0.1f, 0.22f), kSteel);
    // Wooden handguards.
    b.Part(RoundRect(-0.44f, 0.17f, -0.1f, 0.26f, 0.03f), kWood);
    b.Detail(Rect(-0.42f, 0.22f, -0.12f, 0.24f), kWoodLight);
    b.Part(RoundRect(-0.52f, 0.01f, -0.1f, 0.17f, 0.04f), kWood);
    Grooves(b, -0.48f, -0.14f, 0.05f, 0.13f, 3, kWoodDark);
    // Receiver.
    b.Part(Rect(-0.14f, 0.0f, 0.46f, 0.25f), kSteel);
    b.Detail(Rect(-0.12f, 0.19f, 0.44f, 0.22f), kSteelShine);
    b.Detail(Rect(-0.12f, 0.0f, 0.44f, 0.05f), kSteelDark);
    b.Detail(Stroke({{0.1f, 0.13f}, {0.34f, 0.11f}}, 0.035f), kSteelDark);  // selector
    b.Part(Rect(0.28f, 0.25f, 0.36f, 0.29f), kSteelDark);                   // rear sight
    d.muzzle = {-1.08f, 0.13f};
    return d;
}

Draft SniperRifle() {
    Draft d;
    Builder& b = d.b;
    const Color camoDark = kOliveDark;
    // Thumbhole stock in one piece, with camouflage blotches.
    const Poly stock{{-0.12f, 0.14f}, {0.3f, 0.14f},   {0.46f, 0.1f},   {0.95f, 0.14f},
                     {1.0f, 0.1f},    {1.0f, -0.26f},  {0.9f, -0.28f},  {0.56f, -0.1f},
                     {0.44f, -0.1f},  {0.38f, -0.34f}, {0.24f, -0.34f}, {0.2f, -0.06f},
                     {-0.12f, -0.04f}};
    b.Part(stock, kOlive);
    // Blotches are placed by hand to stay within the stock's outline, so check them after moving
    // its points. The one at (0.88, -0.16) reaches down to -0.22, while the butt's lower edge near
    // there is at about -0.27.
    b.Detail(Ellipse({0.7f, -0.02f}, 0.12f, 0.06f, 12), camoDark);
    b.Detail(Ellipse({0.88f, -0.16f}, 0.06f, 0.06f, 10), kOliveLight);
    b.Detail(Ellipse({0.05f, 0.05f}, 0.1f, 0.04f, 10), camoDark);
    b.Detail(Ellipse({0.3f, -0.2f}, 0.04f, 0.07f, 10), camoDark);
    b.Detail(Stroke({{0.5f, 0.05f}, {0.94f, 0.08f}}, 0.025f), kOliveLight);
    b.Part(Rect(0.98f, -0.27f, 1.04f, 0.15f), kPolymer);
    TriggerGuard(b, 0.08f, 0.24f, -0.04f, 0.13f, kSteelDark);
    Trigger(b, 0.15f, -0.05f, kSteelLight);
    // Forend, barrel and brake.
    b.Part(RoundRect(-0.62f, -0.03f, -0.06f, 0.13f, 0.05f), kOlive);
    b.Detail(Ellipse({-0.4f, 0.05f}, 0.1f, 0.04f, 10), camoDark);
    b.Part(Rect(-1.1f, 0.08f, -0.2f, 0.13f), kSteelDark);
    b.Detail(Rect(-1.08f, 0.11f, -0.22f, 0.12f), kSteelLight);
    b.Part(Rect(-1.2f, 0.06f, -1.08f, 0.15f), kSteel);
    Grooves(b, -1.18f, -1.1f, 0.08f, 0.13f, 2, kSteelDark);
    // Receiver and bolt.
    b.Part(Rect(-0.16f, 0.1f, 0.36f, 0.21f), kSteel);
    b.Detail(Rect(-0.14f, 0.17f, 0.34f, 0.19f), kSteelShine);
    b.Part(Stroke({{0.3f, 0.15f}, {0.38f, 0.03f}}, 0.035f), kSteelDark);
    // The knob is centred just past the end of the bolt's stroke and drawn after it, which hides
    // the stroke's end.
    b.Part(Circle({0.39f, 0.02f}, 0.04f, 10), kSteelDark);
    // Scope: mounts, tube, bells, turret and a lens glint.
    b.Part(Rect(-0.3f, 0.2f, -0.22f, 0.31f), kSteelDark);
    b.Part(Rect(0.14f, 0.2f, 0.22f, 0.31f), kSteelDark);
    // Both bells go in before the tube. The tube spans -0.46 to 0.36 and the bells' narrow ends
    // are at -0.44 and 0.34, so it overlaps each by 0.02 and hides the seams.
    b.Part({{-0.64f, 0.26f}, {-0.44f, 0.3f}, {-0.44f, 0.39f}, {-0.64f, 0.43f}}, kPolymer);
    b.Part({{0.34f, 0.3f}, {0.5f, 0.27f}, {0.5f, 0.42f}, {0.34f, 0.39f}}, kPolymer);
    b.Part(RoundRect(-0.46f, 0.29f, 0.36f, 0.4f, 0.04f), kPolymerLight);
    b.Detail(RoundRect(-0.44f, 0.35f, 0.34f, 0.37f, 0.01f), kSteelLight);
    b.Part(RoundRect(-0.1f, 0.39f, 0.04f, 0.46f, 0.015f), kPolymer);
    b.Detail(Rect(-0.66f, 0.28f, -0.63f, 0.41f), kCyan);
    d.muzzle = {-1.2f, 0.105f};
    return d;
}

Draft Minigun() {
    Draft d;
    Builder& b = d.b;
    const Color hazard = kYellow;
    // Ammo box and feed chute below, carry handle and spade grips around the body.
    b.Part(RoundRect(0.08f, -0.56f, 0.54f, -0.16f, 0.04f), kOlive);
    b.Detail(Rect(0.1f, -0.3f, 0.52f, -0.24f), kOliveLight);
    b.Detail(Rect(0.1f, -0.52f, 0.52f, -0.48f), kOliveDark);
    for (int i = 0; i < 4; ++i) {
        // Rounds sit 0.07 apart and are 0.05 wide, at x = -0.1, -0.03, 0.04 and 0.11. The last
        // overlaps the ammo box, whose left edge is at 0.08, and the first ones pass under the
        // barrel housing drawn later, so the belt seems to run from one to the other.
        const float x = -0.1f + i * 0.07f;
        b.Part(RoundRect(x, -0.24f, x + 0.05f, -0.06f, 0.02f), kBrass);
        b.Detail(Curve({x, -0.08f}, {x + 0.025f, -0.0f}, {x + 0.05f, -0.08f}, 3), kBrassDark);
    }
    b.Part(Stroke({{0.12f, 0.33f}, {0.18f, 0.5f}, {0.5f, 0.5f}, {0.56f, 0.33f}}, 0.07f),
           kSteelDark);
    b.Part(RoundRect(0.86f, -0.12f, 0.94f, 0.36f, 0.03f), kPolymer);
    b.Part(Rect(0.8f, 0.02f, 0.88f, 0.1f), kSteelDark);
    b.Part(Rect(0.8f, 0.18f, 0.88f, 0.26f), kSteelDark);
    // Barrel cluster: three visible tubes, a clamp and a muzzle ring.
    const float tubes[3] = {0.02f, 0.095f, 0.17f};
    const Color tubeColors[3] = {kSteelDark, kSteelLight, kSteel};
    for (int i = 0; i < 3; ++i) {
        // Each tube is 0.055 high on a pitch of 0.075, so a gap of 0.02 separates them. The three
        // tones keep them apart at small sizes.
        b.Part(Rect(-0.96f, tubes[i], -0.1f, tubes[i] + 0.055f), tubeColors[i]);
    }
    b.Detail(Rect(-0.94f, 0.12f, -0.12f, 0.135f), kSteelShine);
    b.Part(RoundRect(-0.74f, -0.02f, -0.64f, 0.265f, 0.02f), kSteel);
    b.Part(RoundRect(-0.99f, -0.01f, -0.91f, 0.255f, 0.02f), kSteel);
    b.Detail(Rect(-0.97f, 0.02f, -0.93f, 0.23f), kSteelLight);
    b.Part(RoundRect(-0.26f, -0.07f, 0.06f, 0.32f, 0.03f), kSteel);
    Grooves(b, -0.24f, 0.04f, -0.04f, 0.29f, 4, kSteelDark);
    // Body with hazard panel and motor housing.
    b.Part(RoundRect(0.02f, -0.14f, 0.72f, 0.35f, 0.06f), kSteelDark);
    b.Detail(RoundRect(0.08f, 0.0f, 0.66f, 0.22f, 0.03f), hazard);
    for (int i = 0; i < 4; ++i) {
        // Stripes begin at 0.12, 0.26, 0.4 and 0.54, each 0.06 wide and leaning 0.06 over the
        // panel's height. The last one's top corner lands at 0.66, exactly the panel's right edge,
        // so a wider pitch or a fifth stripe would spill over the body.
        const float x = 0.12f + i * 0.14f;
        b.Detail({{x, 0.0f}, {x + 0.06f, 0.0f}, {x + 0.12f, 0.22f}, {x + 0.06f, 0.22f}}, kInk);
    }
    b.Detail(RoundRect(0.06f, 0.28f, 0.68f, 0.32f, 0.015f), kSteelLight);
    b.Part(RoundRect(0.7f, -0.04f, 0.84f, 0.3f, 0.03f), kSteel);
    Grooves(b, 0.72f, 0.82f, 0.0f, 0.26f, 3, kSteelDark);
    // The middle of the muzzle ring, which spans -0.01 to 0.255, and not the mouth of any single
    // tube.
    d.muzzle = {-0.99f, 0.12f};
    return d;
}

Draft RocketLauncher() {
    Draft d;
    Builder& b = d.b;
    // Grips and sight sit on the tube; the rear venturi flares open.
    const Poly frontGrip{{-0.32f, 0.02f}, {-0.2f, 0.02f}, {-0.2f, -0.3f}, {-0.32f, -0.3f}};
    b.Part(frontGrip, kPolymer);
    const Poly grip{{0.12f, 0.02f}, {0.26f, 0.02f}, {0.32f, -0.32f}, {0.18f, -0.34f}};
    b.Part(grip, kPolymer);
    b.Detail(Offset(grip, -0.04f), kPolymerLight);
    TriggerGuard(b, -0.02f, 0.14f, 0.0f, 0.13f, kSteelDark);
    Trigger(b, 0.05f, -0.01f, kSteelLight);
    // Drawn before the tube, which runs to x = 0.82 and so covers the narrow front of the flare.
    b.Part({{0.78f, 0.02f}, {0.94f, -0.08f}, {0.94f, 0.38f}, {0.78f, 0.28f}}, kSteelDark);
    b.Detail({{0.82f, 0.02f}, {0.92f, -0.04f}, {0.92f, 0.34f}, {0.82f, 0.28f}}, kSteel);
    b.Part(RoundRect(-0.82f, 0.0f, 0.82f, 0.3f, 0.04f), kOlive);
    b.Detail(Rect(-0.8f, 0.22f, 0.8f, 0.26f), kOliveLight);
    b.Detail(Rect(-0.8f, 0.0f, 0.8f, 0.05f), kOliveDark);
    b.Detail(Rect(-0.62f, 0.0f, -0.56f, 0.3f), kOliveDark);
    b.Detail(Rect(0.56f, 0.0f, 0.62f, 0.3f), kOliveDark);
    // Wooden heat guard round the middle.
    b.Part(RoundRect(-0.16f, -0.03f, 0.36f, 0.33f, 0.04f), kWood);
    Grooves(b, -0.14f, 0.34f, 0.0f, 0.3f, 4, kWoodDark);
    b.Detail(Rect(-0.14f, 0.26f, 0.34f, 0.29f), kWoodLight);
    // Optical sight.
    b.Part(Rect(-0.4f, 0.3f, -0.34f, 0.36f), kSteelDark);
    b.Part(RoundRect(-0.5f, 0.34f, -0.22f, 0.46f, 0.03f), kPolymerLight);
    b.Detail(Rect(-0.52f, 0.36f, -0.49f, 0.44f), kCyan);
    // Front flare and the warhead sitting in it.
    b.Part({{-0.92f, -0.04f}, {-0.8f, 0.0f}, {-0.8f, 0.3f}, {-0.92f, 0.34f}}, kOliveDark);
    const Poly warhead{{-0.86f, 0.06f}, {-0.98f, -0.02f}, {-1.08f, 0.04f}, {-1.2f, 0.15f},
                       {-1.08f, 0.26f}, {-0.98f, 0.32f},  {-0.86f, 0.24f}};
    b.Part(warhead, kRed);
    b.Detail({{-0.98f, 0.22f}, {-1.07f, 0.21f}, {-1.15f, 0.16f}, {-1.08f, 0.24f}, {-1.0f, 0.28f}},
             Color::Rgb(0xff8f80));
    b.Detail(Rect(-0.98f, 0.0f, -0.94f, 0.3f), kRedDark);
    // Set 0.01 ahead of the warhead's nose at -1.2, not at the mouth of the tube, and level with
    // the tube's centre line.
    d.muzzle = {-1.21f, 0.15f};
    return d;
}

Draft RayGun() {
    Draft d;
    Builder& b = d.b;
    // Fins and grip behind the bulbous body, rings and emitter in front.
    b.Part({{0.02f, 0.26f}, {0.24f, 0.44f}, {0.4f, 0.46f}, {0.34f, 0.26f}}, kPurple);
    b.Part({{0.36f, 0.04f}, {0.5f, -0.04f}, {0.54f, 0.3f}, {0.38f, 0.24f}}, kPurple);
    b.Detail({{0.42f, 0.08f}, {0.48f, 0.04f}, {0.5f, 0.22f}, {0.42f, 0.2f}}, kPurpleDark);
    const Poly grip{{0.04f, 0.0f}, {0.26f, 0.0f}, {0.28f, -0.34f}, {0.1f, -0.36f}};
    b.Part(grip, kPurple);
    b.Detail(Offset(grip, -0.045f), Shade(kPurple, 1.25f));
    for (int i = 0; i < 3; ++i) {
        const float y = -0.1f - i * 0.08f;
        b.Detail(Rect(0.1f, y - 0.025f, 0.24f, y), kPurpleDark);
    }
    b.Part(Ellipse({0.19f, -0.37f}, 0.1f, 0.05f, 16), kGold);
    TriggerGuard(b, -0.1f, 0.08f, 0.02f, 0.13f, kGold);
    Trigger(b, -0.02f, 0.01f, kSilverDark);
    b.Part({{-0.46f, 0.08f}, {-0.08f, 0.04f}, {-0.08f, 0.22f}, {-0.46f, 0.17f}}, kSilver);
    b.Detail(Rect(-0.44f, 0.14f, -0.1f, 0.16f), kSilverLight);
    const Poly body = Ellipse({0.16f, 0.13f}, 0.3f, 0.18f, 28);
    b.Part(body, kTeal);
    b.Detail(Ellipse({0.16f, 0.07f}, 0.26f, 0.1f, 24), kTealDark);
    b.Detail(Ellipse({0.12f, 0.2f}, 0.18f, 0.05f, 20), Shade(kTeal, 1.4f));
    for (int i = 0; i < 3; ++i) {
        // Rings grow towards the body: x is -0.42, -0.31 and -0.2 while the half-height h is 0.13,
        // 0.15 and 0.17, all about the barrel's line at y = 0.125. The highlight runs from 0.6 h
        // below that line to 0.8 h above it, so the light seems to fall from above.
        const float x = -0.42f + i * 0.11f;
        const float h = 0.13f + i * 0.02f;
        b.Part(RoundRect(x, 0.125f - h, x + 0.06f, 0.125f + h, 0.025f), kGold);
        b.Detail(Rect(x + 0.01f, 0.125f - h * 0.6f, x + 0.025f, 0.125f + h * 0.8f), kGoldLight);
    }
    b.Part({{-0.62f, -0.02f}, {-0.48f, 0.06f}, {-0.48f, 0.19f}, {-0.62f, 0.27f}}, kGold);
    b.Detail(Ellipse({-0.6f, 0.125f}, 0.03f, 0.11f, 14), kCyan);
    // Glass dome with a glowing core.
    b.Part(Circle({0.12f, 0.3f}, 0.1f, 20), kCyan);
    b.Detail(Circle({0.12f, 0.3f}, 0.05f, 14), kWhite);
    b.Detail(Circle({0.08f, 0.34f}, 0.025f, 10), kWhite);
    // Touches the front of the cyan lens, which is centred on -0.6 with a half-width of 0.03.
    d.muzzle = {-0.63f, 0.125f};
    return d;
}

GunArt Finish(std::string name, Draft d, Color trail, Color flash, FlashStyle style,
              kb::Sprite casing) {
    // Centre of mass of the solid parts (overlaps count twice; close enough for a toy gun).
    double area = 0, cx = 0, cy = 0;
    // Gathers the points as they were drawn, before the builder is shifted, so they need their own
    // shift when the collider is made.
    Poly all;
    for (const Poly& p : d.b.Body()) {
        // The sign of the area depends on which way round a polygon is listed, and the drawings
        // need not agree on that. Without the absolute value, opposite windings would cancel each
        // other and throw the centre off.
        const double a = std::fabs(SignedArea(p));
        const Vec2 c = Centroid(p);
        area += a;
        cx += c.x * a;
        cy += c.y * a;
        all.insert(all.end(), p.begin(), p.end());
    }
    // An area-weighted mean: a part of area 2 centred on x = 0 and one of area 1 on x = 0.3 give
    // 0.1. With no area there is nothing to divide by, so the gun stays where it was drawn.
    const Vec2 com =
        area > 0 ? Vec2{static_cast<float>(cx / area), static_cast<float>(cy / area)} : Vec2{};
    // Must come before Build, so that the sprite, and the silhouette made from it, are centred on
    // the origin.
    d.b.TranslateAll(-com);
    GunArt gun;
    gun.name = name;
    gun.sprite = d.b.Build(name);
    gun.silhouette = WhiteSilhouette(*gun.sprite, name + " silhouette");
    // The same shift as the shapes had, so the flash stays on the barrel: with a centre of mass at
    // (0.05, 0.05) the pistol's muzzle would move from (-0.54, 0.15) to (-0.59, 0.1).
    gun.muzzle = d.muzzle - com;
    // One convex shape round every solid part, so hollows such as the space between grip and
    // magazine count as filled. The corner points are enough, because the hull of the corners is
    // the hull of the parts.
    gun.collider = SimplifyConvex(ConvexHull(Translate(all, -com)), 8);
    gun.trailColor = trail;
    gun.flashColor = flash;
    gun.flashStyle = style;
    // Read before the next line moves the sprite out of the parameter. A null casing is how a gun
    // says that it ejects nothing; the ray gun passes one.
    gun.ejectsCasing = casing != nullptr;
    gun.casing = std::move(casing);
    // Chosen by style alone; the gun's own tint travels separately in flashColor. The sniper rifle
    // and the pistol share the Bullet style but differ in colour.
    gun.flash = MuzzleFlash(style);
    return gun;
}

const std::array<GunArt, kGunCount>& Guns() {
    // Built on the first call and kept until the program ends, so the references handed out stay
    // valid. The order of the list is the numbering: the first entry is gun 1, and moving an entry
    // renumbers the guns after it.
    static const std::array<GunArt, kGunCount> guns = [] {
        const Color bulletFlash = Color::Rgb(0xffd84a);
        const kb::Sprite shell = ShellCasing();
        // Sized by its list, so that a list one gun short of kGunCount does not compile.
        return std::to_array<GunArt>({
            Finish("Pistol", Pistol(), Color::Rgb(0xfff1b8, 0.8f), bulletFlash, FlashStyle::Bullet,
                   shell),
            Finish("Revolver", Revolver(), Color::Rgb(0xffd27a, 0.8f), bulletFlash,
                   FlashStyle::Bullet, shell),
            Finish("Submachine gun", Smg(), Color::Rgb(0xffb347, 0.8f), bulletFlash,
                   FlashStyle::Bullet, shell),
            Finish("Shotgun", Shotgun(), Color::Rgb(0xff7a59, 0.8f), Color::Rgb(0xff9a2a),
                   FlashStyle::Shotgun, ShotgunShell()),
            Finish("Assault rifle", AssaultRifle(), Color::Rgb(0xffc857, 0.8f), bulletFlash,
                   FlashStyle::Bullet, shell),
            Finish("Sniper rifle", SniperRifle(), Color::Rgb(0xc6ecff, 0.8f), Color::Rgb(0xfff0a0),
                   FlashStyle::Bullet, shell),
            Finish("Minigun", Minigun(), Color::Rgb(0xffe066, 0.8f), bulletFlash,
                   FlashStyle::Bullet, shell),
            Finish("Rocket launcher", RocketLauncher(), Color::Rgb(0xd9d4cc, 0.85f),
                   Color::Rgb(0xff6a1a), FlashStyle::Rocket, shell),
            Finish("Ray gun", RayGun(), Color::Rgb(0x7ff6ff, 0.85f), Color::Rgb(0x7ff6ff),
                   FlashStyle::Plasma, nullptr),
        });
    }();
    return guns;
}

}  // namespace

int GunCount() {
    return kGunCount;
}

const GunArt& Gun(int number) {
    // Numbers count from 1, the array from 0. Anything out of range goes to the nearest end: 0 or
    // -3 gives the pistol, 12 gives the ray gun. Clamping before subtracting keeps the index
    // within the array.
    return Guns()[std::clamp(number, 1, GunCount()) - 1];
}

}  // namespace kickback::art

/*
 * Creates interface objects in the host, gives each its rectangle and its text or image, and
 * returns it so the caller can adjust it. Canvas makes a root; the others hang from a parent.
 * Label, Icon and Bar share Element for a box of fixed size, while Panel fills its parent. The
 * Builder keeps only a reference to the host, which must outlive it.
 */
#include "game/scenes/ui_build.hpp"

#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace kickback::ui {

kb::GameObject& Builder::Canvas(const std::string& name, int sortingOrder) {
    kb::GameObject& c = host_.Create(name);
    c.Add<kb::Canvas>().sortingOrder = sortingOrder;
    return c;
}

// Both anchors meet in one point, so the box does not stretch with its parent and sizeDelta is its
// full size.
kb::GameObject& Builder::Element(kb::GameObject& parent, const std::string& name, kb::Vec2 anchor,
                                 kb::Vec2 pos, kb::Vec2 size) {
    kb::GameObject& o = host_.Create(name, &parent.GetNode());
    auto& r = o.Add<kb::UiRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

kb::GameObject& Builder::Panel(kb::GameObject& parent, const std::string& name) {
    kb::GameObject& o = host_.Create(name, &parent.GetNode());
    o.Add<kb::UiRect>().Stretch();
    return o;
}

kb::GameObject& Builder::Label(kb::GameObject& parent, const std::string& name,
                               const std::string& text, kb::Vec2 anchor, kb::Vec2 pos,
                               float fontSize, kb::TextAlign align) {
    // The box follows the font: size 50 gives 400 by 70.
    kb::GameObject& o = Element(parent, name, anchor, pos, {fontSize * 8, fontSize * 1.4f});
    // Moving the pivot to the edge makes `pos` the place where the text starts, or ends when
    // aligned right, instead of its middle.
    if (align == kb::TextAlign::Left) o.Get<kb::UiRect>()->pivot = {0, 0.5f};
    if (align == kb::TextAlign::Right) o.Get<kb::UiRect>()->pivot = {1, 0.5f};
    auto& t = o.Add<kb::Text>(text);
    t.fontSize = fontSize;
    t.alignment = align;
    t.bold = true;
    t.color = {1, 1, 1, 1};
    t.outlineWidth = fontSize * 0.06f;
    t.outlineColor = kb::Color::Rgb(0x1d2b44);
    t.shadowOffset = {0, -fontSize * 0.07f};
    // Every label keeps inside its box: numbers grow with play (a balance of ten digits, a best
    // of eight), and a text that outgrew its box would run over its neighbours.
    t.bestFit = true;
    t.minFontSize = fontSize * 0.3f;
    return o;
}

kb::GameObject& Builder::Icon(kb::GameObject& parent, const std::string& name,
                              const kb::Sprite& sprite, kb::Vec2 anchor, kb::Vec2 pos,
                              kb::Vec2 size) {
    kb::GameObject& o = Element(parent, name, anchor, pos, size);
    auto& img = o.Add<kb::Image>();
    img.sprite = sprite;
    img.preserveAspect = true;
    img.raycastTarget = false;
    if (!sprite) img.color.a = 1;
    return o;
}

kb::GameObject& Builder::Bar(kb::GameObject& parent, const std::string& name, kb::Vec2 anchor,
                             kb::Vec2 pos, kb::Vec2 size, kb::Color color) {
    kb::GameObject& o = Element(parent, name, anchor, pos, size);
    auto& img = o.Add<kb::Image>();
    img.color = color;
    // Half the height rounds the ends fully, and makes a square bar a circle. Callers that want a
    // card or a plain rectangle set their own radius.
    img.cornerRadius = size.y * 0.5f;
    img.raycastTarget = false;
    return o;
}

}  // namespace kickback::ui

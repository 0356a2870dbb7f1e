// A few helpers that lay out the game's interface in canvas units (1920×1080, y up).
#pragma once

#include <string>

#include "platform/host/host.hpp"
#include "platform/render/vector_sprite.hpp"
#include "platform/ui/text.hpp"

namespace kickback::ui {

class Builder {
public:
    explicit Builder(kb::Host& host) : host_(host) {}

    kb::GameObject& Canvas(const std::string& name, int sortingOrder = 0);
    // An empty element stretched over its parent.
    kb::GameObject& Panel(kb::GameObject& parent, const std::string& name);
    // A text anchored at `anchor` (0..1 of the parent) and offset by `pos`.
    kb::GameObject& Label(kb::GameObject& parent, const std::string& name, const std::string& text,
                          kb::Vec2 anchor, kb::Vec2 pos, float fontSize,
                          kb::TextAlign align = kb::TextAlign::Center);
    // An image showing `sprite` (nothing until one is set when it is empty).
    kb::GameObject& Icon(kb::GameObject& parent, const std::string& name, const kb::Sprite& sprite,
                         kb::Vec2 anchor, kb::Vec2 pos, kb::Vec2 size);
    // A plain coloured rectangle.
    kb::GameObject& Bar(kb::GameObject& parent, const std::string& name, kb::Vec2 anchor,
                        kb::Vec2 pos, kb::Vec2 size, kb::Color color);

private:
    kb::GameObject& Element(kb::GameObject& parent, const std::string& name, kb::Vec2 anchor,
                            kb::Vec2 pos, kb::Vec2 size);
    kb::Host& host_;
};

}  // namespace kickback::ui

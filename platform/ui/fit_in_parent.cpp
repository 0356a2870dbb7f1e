/*
 * Each tick compares the parent's box with `content` and sets x and y to the smaller of the two
 * ratios, capped at 1.
 */
#include "platform/ui/fit_in_parent.hpp"

#include <algorithm>

#include "platform/ui/ui_rect.hpp"

namespace kb {

void FitInParent::FrameTick() {
    const Node* parent = GetNode().Parent();
    if (!parent) return;
    const Vec2 room = CanvasBoxOf(*parent).Size();
    float s = 1;
    if (content.x > 0 && room.x > 0) s = std::min(s, room.x / content.x);
    if (content.y > 0 && room.y > 0) s = std::min(s, room.y / content.y);
    const Vec3 now = GetNode().LocalScale();
    // Writes only on a change, and keeps z.
    if (now.x != s || now.y != s) GetNode().SetLocalScale({s, s, now.z});
}

}  // namespace kb

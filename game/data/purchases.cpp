#include "game/data/purchases.hpp"

#include "platform/host/numbers.hpp"

namespace kickback {

int32_t ValueAfter(const Purchase& p, int32_t value) {
    // Saturating: a record may hold any int32 (edited, or from another writer).
    if (p.unidad != 0) value = Saturated(int64_t{value} + p.unidad);
    if (p.percent > 0) {
        // Single precision throughout, as the values have always been worked out.
        const float factor = p.percent / 100.0f + 1.0f;
        value = kb::RoundHalfEven(factor * static_cast<float>(value));
    }
    return value;
}

}  // namespace kickback

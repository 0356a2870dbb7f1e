// Box2D's profiling timer, compiled in place of its b2_timer.cpp: it reads no clock. The world's
// profile (b2World::GetProfile) is never read here, and the gettimeofday calls of the original,
// a dozen every step, cost a tenth of a bot session.
#include "box2d/b2_timer.h"

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}

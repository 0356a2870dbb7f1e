// Everything game code needs of the physics layer.
#pragma once

#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/convex.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

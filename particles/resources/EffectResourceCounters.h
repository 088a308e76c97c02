// What the running effects read: every particle resource (each class of the particle-resource
// list but the render types) that something holds, by name, with the number of counts held on
// it. A particle system takes one count on the resource it reads for as long as it lives, so a
// resource named here is one that living effects (or a class-wide holder of a fixed name) read
// in place; a resource read from the scripts and used by nothing is not named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ResourceObject;

struct HeldEffectResource {
    std::string name;
    int32_t counts = 0;
};

// Whether the resource is a particle resource (the render types are not).
bool IsEffectResource(const ResourceObject& resource);

// The held particle resources, in name order.
std::vector<HeldEffectResource> GatherHeldEffectResources();

// One line a resource, "Effect <name>: <counts>\n", in name order; empty when none is held.
std::string WriteHeldEffectResources();

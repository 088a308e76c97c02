#include "world/Collider.h"

namespace {
Collider::ObjectTest g_ObjectTest = nullptr;
}

void Collider::SetObjectTest(ObjectTest test) {
    g_ObjectTest = test;
}

void Collider::Visit(WorldObject* object) {
    if (g_ObjectTest && g_ObjectTest(object, *this)) m_Accepted = object;
}

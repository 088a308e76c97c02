// KeptCast<T>(object): dynamic_cast<T*>(object) for an Abstract, with the answer kept per class.
// For a live object: KeptCast<T>(ObjectRegistry::Instance().FindLive(pointer)).
//
// What a dynamic_cast from an Abstract gives depends only on the object's dynamic type and on
// where its Abstract part lies inside it: the same pair always gives the same offset, or no
// object. A cast down a deep class tree spread over several shared libraries walks the tree and
// compares type names, tens of nanoseconds a cast, and the game makes several for each object it
// touches in a frame (a script action's triggerer, a hit's attacker, a pickup's player). A small
// table per target class keeps the answers for the last classes seen; a cast then costs two
// reads of the object's class record and a compare.
//
// The engine's classes have no virtual bases, so an object under construction or destruction,
// whose dynamic type is the base being built, is laid out as a whole object of that base and
// shares its answer. The table is the game thread's, as the live-object registry is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

// Object is Abstract, or a class of it; a template parameter, so that the class need be
// complete only where the cast is made.
template <class T, class Object>
T* KeptCast(Object* object) {
    if (!object) return nullptr;
    struct Answer {
        const std::type_info* type = nullptr;
        std::ptrdiff_t top = 0;     // the object's address less that of the whole object
        std::ptrdiff_t offset = 0;  // the result's address less that of the whole object
        bool found = false;
    };
    constexpr std::size_t kSlots = 16;
    static Answer answers[kSlots];
    const std::type_info* type = &typeid(*object);
    char* whole = static_cast<char*>(dynamic_cast<void*>(object));
    const std::ptrdiff_t top = reinterpret_cast<char*>(object) - whole;
    // Class records lie at least 8 bytes apart; the address's low bits say little.
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(type);
    Answer& answer = answers[((key >> 3) ^ (key >> 9) ^ std::uintptr_t(top)) % kSlots];
    if (answer.type == type && answer.top == top)
        return answer.found ? reinterpret_cast<T*>(whole + answer.offset) : nullptr;
    T* cast = dynamic_cast<T*>(object);
    answer.type = type;
    answer.top = top;
    answer.found = cast != nullptr;
    answer.offset = cast ? reinterpret_cast<char*>(cast) - whole : 0;
    return cast;
}

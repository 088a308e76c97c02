// KeptCast<T>(object): dynamic_cast<T*>(object) for an Abstract, with the answer kept per class.
// For a live object: KeptCast<T>(ObjectRegistry::Instance().FindLive(pointer)).
//
// What a dynamic_cast from an Abstract gives depends only on the object's dynamic type and on
// where its Abstract part lies inside it: the same pair always gives the same offset, or no
// object. A cast down a deep class tree spread over several shared libraries walks the tree and
// compares type names, tens of nanoseconds a cast, and the game makes several for each object it
// touches in a frame (a script action's triggerer, a hit's attacker, a pickup's player). A small
// table per target class keeps the answers for the last classes seen, each under the object's
// table of virtual functions: that one address gives both the dynamic type and where the
// Abstract part lies in the whole object (the compilers' common layout keeps it in the part's
// first word), so a cast costs one read of the object, a compare and an add.
//
// The engine's classes have no virtual bases, so an object under construction or destruction,
// whose table is that of the base being built, is laid out as a whole object of that base and
// shares its answer. The table is the game thread's, as the live-object registry is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Object is Abstract, or a class of it; a template parameter, so that the class need be
// complete only where the cast is made.
template <class T, class Object>
T* KeptCast(Object* object) {
    static_assert(std::is_polymorphic_v<Object>, "the answers are kept under the object's table");
    if (!object) return nullptr;
    struct Answer {
        const void* table = nullptr;  // the object's table of virtual functions
        std::ptrdiff_t offset = 0;    // the result's address less the object's
        bool found = false;
    };
    // Each set keeps two answers, the one met last first: several classes taken in turn (a
    // model's shaders are of seven kinds) can fall on one set, and with a single answer each
    // would put the other out and pay the whole cast again every time.
    constexpr std::size_t kSets = 16;
    static Answer answers[kSets][2];
    // The answer for the class met last, asked first. Its place is fixed, so the result's
    // address does not wait for the object's table to come from memory: only the compare does,
    // a branch the processor predicts, and what the caller reads through the result (another
    // line of the same object) is asked for meanwhile. A set of the table is found from the
    // table's address, and everything read through its answer waits for that.
    static Answer last;
    const void* table = nullptr;
    std::memcpy(&table, static_cast<const void*>(object), sizeof table);
    char* const at = reinterpret_cast<char*>(object);
    if (last.table == table) return last.found ? reinterpret_cast<T*>(at + last.offset) : nullptr;
    // Tables lie at least 8 bytes apart; the address's low bits say little.
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(table);
    Answer* const set = answers[((key >> 3) ^ (key >> 9)) % kSets];
    if (set[0].table != table) {
        const Answer older = set[0];
        if (set[1].table == table) {
            set[0] = set[1];
        } else {
            T* cast = dynamic_cast<T*>(object);
            set[0].table = table;
            set[0].found = cast != nullptr;
            set[0].offset = cast ? reinterpret_cast<char*>(cast) - at : 0;
        }
        set[1] = older;
    }
    last = set[0];
    return last.found ? reinterpret_cast<T*>(at + last.offset) : nullptr;
}

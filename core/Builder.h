// Builders make objects by class key. Each buildable class has one program-wide builder,
// defined next to the class with a registration macro and constructed before main, which enters
// itself in the builder registry under the class key "class_" + class name:
//
//     class AIHotspot : public GameObject {
//         PQ_DECLARE_CLASS(AIHotspot)
//         ...
//     };
//     PQ_REGISTER_BUILDER(AIHotspot);                                  // in AIHotspot.cpp
//     PQ_REGISTER_BUILDER(ResourceSound, 1);                           // with its flag
//     PQ_REGISTER_BUILDER_ALIAS(WorldObjectModel, "class_ModelDetail"); // an old name
//
// A builder keeps the one-byte flag given at its registration (0 when none is given). The
// data tools of the original content set it; nothing in the engine reads it, but it is kept so
// that the registration tables stay complete.
//
// Objects made through an alias are of the class itself and are written under its own key.
// A second builder for a key already held is ignored without a message.
//
// Each builder counts the objects it has made, so that a run can say which classes it reached
// (objects made with `new` in code are not counted here; see the live sweep of the reach report).
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "core/Abstract.h"
#include "core/InternedName.h"

// The flag a registration gives its builder; a type of its own, so that a flag of 0 is never
// taken for a key.
struct BuilderFlag {
    uint8_t value = 0;
};

class Builder {
public:
    explicit Builder(const InternedName& key, BuilderFlag flag = {}, bool alias = false);  // registers
    virtual ~Builder();                         // removes the key's entry, then the key goes
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    virtual Abstract* Create() const = 0;  // a new default-constructed object, unnamed
    // True for a class with one program-wide object (the settings): Create hands back that
    // object, which a reader must never delete when it cannot use it.
    virtual bool HandsBackSharedObject() const { return false; }
    InternedName GetKey() const { return m_Key; }
    uint8_t GetFlag() const { return m_Flag; }
    // True for a builder under an old name: what it makes is of a class with a key of its own.
    bool IsAlias() const { return m_Alias; }
    // The objects made so far; every Create counts itself first.
    uint64_t GetMadeCount() const { return m_Made; }

protected:
    void CountMade() const { ++m_Made; }

private:
    InternedName m_Key;
    uint8_t m_Flag;
    bool m_Alias;
    mutable uint64_t m_Made = 0;
};

template <class T>
class BuilderClassTemplate : public Builder {
    // A class without its own PQ_DECLARE_CLASS would take its base's key: its builder would
    // then be ignored, or would take the base's key and build the wrong class.
    static_assert(std::is_same_v<typename T::PQDeclaredClass, T>,
                  "a built class names itself with PQ_DECLARE_CLASS");

public:
    explicit BuilderClassTemplate(BuilderFlag flag = {}) : Builder(T::StaticClassKey(), flag) {}
    explicit BuilderClassTemplate(const InternedName& aliasKey, BuilderFlag flag = {})
        : Builder(aliasKey, flag, true) {}
    Abstract* Create() const override {
        CountMade();
        return new T();
    }
};

class BuilderRegistry {
public:
    static BuilderRegistry& Instance();  // made by the first builder, never destroyed

    void Add(Builder* builder);     // the first builder under a key keeps it
    void Remove(Builder* builder);  // erases the entry under the builder's key, whoever holds it
    Builder* Find(const InternedName& key) const;
    Abstract* CreateByName(const InternedName& key) const;  // none for an unknown key

    // By class, through the class's own name (the same rule as GetClassKey).
    template <class T>
    Builder* FindByType() const {
        return Find(T::StaticClassKey());
    }
    template <class T>
    Abstract* CreateByType() const {
        return CreateByName(T::StaticClassKey());
    }

    size_t GetCount() const { return m_Builders.size(); }
    // Every builder, in key order.
    std::vector<const Builder*> GetBuilders() const;
    // Changes whenever a builder comes or goes, so that a caller may keep what it found.
    uint64_t GetVersion() const { return m_Version; }

private:
    BuilderRegistry() = default;
    std::map<InternedName, Builder*> m_Builders;  // ordered by handle
    uint64_t m_Version = 0;
};

#define PQ_BUILDER_JOIN2(a, b) a##b
#define PQ_BUILDER_JOIN(a, b) PQ_BUILDER_JOIN2(a, b)
// The optional last argument is the builder's flag.
#define PQ_REGISTER_BUILDER(ClassName, ...)                                         \
    static const BuilderClassTemplate<ClassName> PQ_BUILDER_JOIN(s_Builder_, ClassName) { \
        __VA_OPT__(BuilderFlag{__VA_ARGS__})                                        \
    }
#define PQ_REGISTER_BUILDER_ALIAS(ClassName, aliasKey, ...)                                   \
    static const BuilderClassTemplate<ClassName> PQ_BUILDER_JOIN(s_BuilderAlias_, __LINE__) { \
        InternedName(aliasKey) __VA_OPT__(, BuilderFlag{__VA_ARGS__})                         \
    }

// Editor objects that keep every live instance in one list, in the order they were made, and
// the copiers that pass a copy request on to one of them. Nothing on the game's own paths makes
// an instance object or a copier.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/Abstract.h"

class InstanceObject : public Abstract {
public:
    using ListType = std::list<InstanceObject*>;

    // Joins the end of the list.
    InstanceObject();
    // Leaves the list; the others keep their order.
    ~InstanceObject() override;

    // The live instance objects in the order made; the list does not own them.
    static ListType& List();
    // Each listed object writes its properties and joins the set, in list order. The text is
    // not read.
    static void CollectAll(ObjectSet& set, const std::string& unused);

    virtual void CopyFrom(int32_t source) = 0;
    // An operation for the concrete editor objects; nothing here calls it.
    virtual void ReservedOperation() = 0;

private:
    ListType::iterator m_Position;
};

class ObjectCopier {
public:
    virtual ~ObjectCopier() = default;
    virtual int32_t Copy(int32_t source) = 0;
};

// Passes the copy on to its instance object (not owned), while that object lives.
class InstanceObjectCopier : public ObjectCopier {
public:
    explicit InstanceObjectCopier(InstanceObject* target);
    // 0; a target that died since changes nothing.
    int32_t Copy(int32_t source) override;
    InstanceObject* GetTarget() const;

private:
    InstanceObject* m_Target;
};

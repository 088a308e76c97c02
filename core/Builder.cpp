/*
 * Keeps the program-wide table from class key to builder: a builder enters itself when constructed
 * and leaves when destroyed, and objects are made by looking up their key.
 */
#include "core/Builder.h"

Builder::Builder(const InternedName& key, BuilderFlag flag, bool alias)
    : m_Key(key), m_Flag(flag.value), m_Alias(alias) {
    // The derived part is not constructed yet, so Add may store the pointer but must not call
    // Create.
    BuilderRegistry::Instance().Add(this);
}

Builder::~Builder() {
    BuilderRegistry::Instance().Remove(this);
}

BuilderRegistry& BuilderRegistry::Instance() {
    // Never destroyed, so builders destroyed at exit can still leave it.
    static BuilderRegistry* registry = new BuilderRegistry;
    return *registry;
}

void BuilderRegistry::Add(Builder* builder) {
    m_Builders.emplace(builder->GetKey(), builder);
    // Rises even when emplace ignored a duplicate key, so a new version need not mean new entries.
    ++m_Version;
}

void BuilderRegistry::Remove(Builder* builder) {
    m_Builders.erase(builder->GetKey());
    ++m_Version;
}

Builder* BuilderRegistry::Find(const InternedName& key) const {
    auto found = m_Builders.find(key);
    return found == m_Builders.end() ? nullptr : found->second;
}

Abstract* BuilderRegistry::CreateByName(const InternedName& key) const {
    Builder* builder = Find(key);
    return builder ? builder->Create() : nullptr;
}

std::vector<const Builder*> BuilderRegistry::GetBuilders() const {
    std::vector<const Builder*> builders;
    builders.reserve(m_Builders.size());
    for (const auto& entry : m_Builders) builders.push_back(entry.second);
    return builders;
}

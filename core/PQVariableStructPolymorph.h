// The carrier of a polymorphic structure read from a script: "( "a" , ( "b" ) )". The parsed
// structure belongs to the reader's declaration record and lives only while the script is being
// built. No class consumes it: it is never written, never cloned and never merged into an
// object's set.
#pragma once

#include <string>
#include <vector>

#include "core/PQVariable.h"

struct ScriptStructElement;  // the reader's structure element (text and nested structure)

class PQVariableStructPolymorph : public PQVariable {
public:
    using Structure = std::vector<ScriptStructElement>;

    explicit PQVariableStructPolymorph(const std::string& name) : PQVariable(name) {}

    std::string GetTypeName() const override { return "polymorphic_struct"; }
    std::string ToString() const override { return std::string(); }
    void WriteValue(std::ostream&) const override {}
    void WriteText(std::ostream&, int) const override {}
    bool FromString(const std::string&, bool) override { return false; }
    PQVariable* Clone() const override { return nullptr; }
    bool IsStructPolymorph() const override { return true; }

    void SetStructure(const Structure* structure) { m_Structure = structure; }
    const Structure* GetStructure() const { return m_Structure; }

private:
    const Structure* m_Structure = nullptr;  // not owned
};

// Editor commands and their history: the cursor's walk through single steps and chains, and
// the build, delete and state commands undone and redone on real objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "editor/Command.h"
#include "editor/CommandHistory.h"
#include "game/objects/GameObject.h"
#include "game/objects/PackageManager.h"

namespace {

// Shared by the TraceCommands, in the order their steps ran. Executing adds nothing, so a trace
// holds undo and redo steps alone.
std::vector<std::string> g_trace;

// A command that records itself and says which step of the history ran.
class TraceCommand : public Command {
    PQ_DECLARE_CLASS(TraceCommand)

public:
    TraceCommand(std::string name, eChainStatus chain) : Command(chain), m_Name(std::move(name)) {}
    void Execute() override { Record(); }
    void Undo() override { g_trace.push_back("undo " + m_Name); }
    void Redo() override { g_trace.push_back("redo " + m_Name); }

private:
    std::string m_Name;
};

// A game object with one value, counting its reads.
class Millstone : public GameObject {
    PQ_DECLARE_CLASS(Millstone)

public:
    void DeclareVariables() override {
        GameObject::DeclareVariables();
        GetVariableSet()->Add(new PQVariableFloat("Weight", weight));
    }
    // The field and the variable are separate copies, not bound: reading moves the variable's
    // value to the field, writing moves the field's to the variable. Until WriteVariables runs, a
    // changed weight is not in the variable set.
    void ReadVariables() override {
        GameObject::ReadVariables();
        ++reads;
        if (auto* v = FindMember<PQVariableFloat>(FindVariableSet(), "Weight")) weight = v->Get();
    }
    void WriteVariables() override {
        GameObject::WriteVariables();
        if (auto* v = FindMember<PQVariableFloat>(GetVariableSet(), "Weight")) v->SetValue(weight);
    }
    float weight = 1.0f;
    int reads = 0;
};
// Lets the class be built from its key, as the build command and the undo of a delete need.
PQ_REGISTER_BUILDER(Millstone);

class CommandTest : public ::testing::Test {
protected:
    // The history is one instance for the whole program, so entries of an earlier test would shift
    // the counts and cursors below.
    void SetUp() override {
        CommandHistory::Instance().Reset();
        g_trace.clear();
    }
    void TearDown() override { CommandHistory::Instance().Reset(); }
    static CommandHistory& History() { return CommandHistory::Instance(); }
    // No delete follows: the recorded command belongs to the history. One that was not executed
    // stays with its creator, as the package test shows.
    static void Run(const char* name, eChainStatus chain) { (new TraceCommand(name, chain))->Execute(); }
    static Millstone* Find(const std::string& name) {
        return dynamic_cast<Millstone*>(ObjectRegistry::Instance().FindByName(name));
    }
};

}  // namespace

// Entry 0 is a placeholder that gives the cursor a place to stand when nothing can be undone, so
// the counts below are one more than the entries recorded.
TEST_F(CommandTest, ANewHistoryHoldsOneEmptyEntryAndStepsNowhere) {
    EXPECT_EQ(History().GetCount(), 1u);
    EXPECT_EQ(History().GetEntry(0)->GetDisplayName(), "Empty");
    EXPECT_EQ(History().GetEntry(0)->GetChainStatus(), CHAIN_UNCHAINED);
    EXPECT_FALSE(History().CanUndo());
    EXPECT_FALSE(History().CanRedo());
    History().Undo();
    History().Redo();
    EXPECT_EQ(History().GetCursor(), 0u);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(CommandTest, AChainIsOneStepBothWaysAndANestedChainGoesWithIt) {
    Run("A", CHAIN_UNCHAINED);
    History().BeginChain();
    Run("B", CHAIN_CHAINED);
    History().BeginChain();
    Run("inner", CHAIN_CHAINED);
    History().EndChain();
    Run("C", CHAIN_CHAINED);
    History().EndChain();
    // Entry 0, A at 1, and the chain from its start at 2 to its end at 8: B at 3, the nested
    // start, inner and end at 4 to 6, C at 7. One undo walks from 8 back past 2 and rests on 1;
    // the inner delimiters do not stop it.
    ASSERT_EQ(History().GetCount(), 9u);
    EXPECT_EQ(History().GetCursor(), 8u);

    History().Undo();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"undo C", "undo inner", "undo B"}));
    EXPECT_EQ(History().GetCursor(), 1u);  // on A
    g_trace.clear();
    History().Redo();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"redo B", "redo inner", "redo C"}));
    EXPECT_EQ(History().GetCursor(), 8u);  // on the end delimiter
    g_trace.clear();
    History().Undo();
    History().Undo();
    EXPECT_EQ(g_trace.back(), "undo A");
    EXPECT_FALSE(History().CanUndo());
    EXPECT_TRUE(History().CanRedo());
}

TEST_F(CommandTest, ChainsWithoutTheirOtherEndStopAtTheListsEnds) {
    Run("A", CHAIN_CHAINED);
    History().EndChain();  // no start before it
    // The backward walk finds no chain start, so it runs A's undo and halts on the placeholder at
    // 0.
    History().Undo();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"undo A"}));
    EXPECT_EQ(History().GetCursor(), 0u);
    History().Reset();
    g_trace.clear();
    History().BeginChain();
    Run("B", CHAIN_CHAINED);  // no end after it
    History().Undo();
    History().Undo();
    EXPECT_EQ(History().GetCursor(), 0u);
    // Starting from 0, the walk passes the delimiter at 1, runs B at 2 and ends there because the
    // list does.
    History().Redo();
    EXPECT_EQ(g_trace.back(), "redo B");
    EXPECT_EQ(History().GetCursor(), 2u);
}

TEST_F(CommandTest, UndoAndRedoCommandsStepTheHistoryWithoutAnEntry) {
    Run("A", CHAIN_UNCHAINED);
    // These live on the stack, which works because a transient command is not recorded: the count
    // stays at 2, the placeholder and A.
    CmdUndo undo(CHAIN_UNCHAINED);
    CmdRedo redo(CHAIN_UNCHAINED);
    EXPECT_TRUE(undo.IsTransient());
    undo.Execute();
    redo.Execute();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"undo A", "redo A"}));
    EXPECT_EQ(History().GetCount(), 2u);
    // They declare nothing, not even the command's own properties.
    EXPECT_EQ(undo.GetVariableSet()->Find("Command"), nullptr);
}

TEST_F(CommandTest, ANewCommandAfterAnUndoDropsWhatCouldBeRedone) {
    Run("A", CHAIN_UNCHAINED);
    Run("B", CHAIN_UNCHAINED);
    History().Undo();
    Run("C", CHAIN_UNCHAINED);
    // Undo left the cursor on A, so C takes B's place: placeholder, A, C.
    EXPECT_EQ(History().GetCount(), 3u);
    EXPECT_FALSE(History().CanRedo());
    g_trace.clear();
    History().Undo();
    History().Undo();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"undo C", "undo A"}));
}

TEST_F(CommandTest, BuildingIsUndoneByDeletingAndRedoneUnderTheSameName) {
    auto* build = new CommandBuild(Millstone::StaticClassKey(), CHAIN_UNCHAINED);
    EXPECT_EQ(build->GetDisplayName(), "Build class_Millstone");
    build->Execute();
    ASSERT_EQ(build->GetResult(), Command::kResultOk);
    // Kept as text, because the object is gone after the undo and the redo has to make a new one
    // under this same name.
    const std::string name = build->GetBuilt().ToString();
    ASSERT_NE(Find(name), nullptr);
    History().Undo();
    EXPECT_EQ(Find(name), nullptr);
    History().Redo();
    Millstone* again = Find(name);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(build->GetBuilt().GetState(), PQVariableAbstractRef::STATE_BOUND);
    EXPECT_EQ(build->GetBuilt().GetBoundTarget(), again);
    delete again;

    auto* unknown = new CommandBuild(InternedName("class_NoSuchQuarry"), CHAIN_UNCHAINED);
    unknown->Execute();
    EXPECT_EQ(unknown->GetResult(), Command::kResultNoClass);
}

TEST_F(CommandTest, BuildingIntoAPackageNamesTheDefaultForNone) {
    // Null stands for the default package in the display name. This command is not executed, so it
    // is not in the history and the test deletes it.
    auto* build = new CommandBuildPackage(Millstone::StaticClassKey(), nullptr, CHAIN_UNCHAINED);
    EXPECT_EQ(build->GetDisplayName(), "Build class_Millstone into package default");
    Package* quarry = PackageManager::Instance().GetPackage("quarry");
    auto* into = new CommandBuildPackage(Millstone::StaticClassKey(), quarry, CHAIN_UNCHAINED);
    into->Execute();
    Millstone* built = Find(into->GetBuilt().ToString());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetPackage(), quarry);
    delete built;
    delete build;
}

TEST_F(CommandTest, UndoingADeleteRebuildsTheObjectWithItsNameAndValues) {
    auto* stone = new Millstone;
    ASSERT_TRUE(stone->SetName("Grindstone_Harl"));
    stone->weight = 7.5f;
    stone->WriteVariables();
    auto* remove = new CommandDelete(stone, CHAIN_UNCHAINED);
    EXPECT_EQ(remove->GetDisplayName(), "Delete Grindstone_Harl");
    remove->Execute();
    EXPECT_EQ(Find("Grindstone_Harl"), nullptr);
    History().Undo();
    // The pointer stone went stale with the delete, so the rebuilt object has to be looked up by
    // name.
    Millstone* back = Find("Grindstone_Harl");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->weight, 7.5f);
    EXPECT_GE(back->reads, 1);
    EXPECT_EQ(remove->GetResult(), Command::kResultOk);
    History().Redo();
    EXPECT_EQ(Find("Grindstone_Harl"), nullptr);
}

TEST_F(CommandTest, StoredStateComesBackOnUndoAndItsWriteLeavesTheStoreAlone) {
    auto* stone = new Millstone;
    stone->weight = 3.0f;
    // No WriteVariables call comes before this, so the 3.0 has to be gathered by the command
    // itself.
    auto* store = new CommandStoreAbstractState(stone, CHAIN_UNCHAINED);
    store->Execute();
    stone->weight = 9.0f;
    History().Undo();
    EXPECT_FLOAT_EQ(stone->weight, 3.0f);

    PQVariableSet* set = store->GetVariableSet();
    auto* ref = set->FindAs<PQVariableAbstractRef>("StoredAbstractsGuid");
    ASSERT_NE(ref, nullptr);
    // A marker text: WriteVariables must fill "Command" with the display name but leave the stored
    // properties alone, or the state kept for undo would be overwritten by the command's own
    // write.
    ref->FromString("Keep_Me", false);
    store->WriteVariables();
    EXPECT_EQ(ref->ToString(), "Keep_Me");
    EXPECT_EQ(set->FindAs<PQVariableString>("Command")->Get(), store->GetDisplayName());
    delete stone;
}

TEST_F(CommandTest, AChainedTextThatNamesNoValueKeepsTheStatus) {
    CmdEmpty empty(CHAIN_CHAINEND);
    PQVariableSet* set = empty.GetVariableSet();
    auto* chained = set->FindAs<PQVariableEnum<eChainStatus>>("Chained");
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(chained->ToString(), "CHAIN_CHAINEND");
    // This name is not in the table, so the variable keeps CHAIN_CHAINEND and ReadVariables finds
    // nothing to change. The second round, with a valid name, shows that ReadVariables does carry
    // the status over.
    chained->FromString("CHAIN_SIDEWAYS", false);
    empty.ReadVariables();
    EXPECT_EQ(empty.GetChainStatus(), CHAIN_CHAINEND);
    chained->FromString("CHAIN_CHAINED", false);
    empty.ReadVariables();
    EXPECT_EQ(empty.GetChainStatus(), CHAIN_CHAINED);
}

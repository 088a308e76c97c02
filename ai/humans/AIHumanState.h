// The soldiers' shared tree of behaviour states. Every soldier thinks through the one tree: a
// state keeps nothing of its own, each operation gets the soldier it works for, and what a state
// remembers lives in the soldier. At each think the root is activated; a state with children
// activates its best-scoring child, down to a leaf. A state is entered when it becomes active
// (it was not active in the previous think), updated every think it is active, and exited in the
// first think it is not.
//
// AIHumanStateData is the soldier's side: which states were active in its last two thinks.
//
// The tree is made on first use (the first soldier's constructor asks for it) and lives until
// the application's shut-down (AIHumanStateRoot::DestroyInstance); after that the accessors make
// nothing again until asked by a new soldier.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

class AIHuman;

class AIHumanState {
public:
    AIHumanState() = default;
    // A state owns its children.
    virtual ~AIHumanState();
    AIHumanState(const AIHumanState&) = delete;
    AIHumanState& operator=(const AIHumanState&) = delete;

    virtual float Score(AIHuman* human) = 0;
    virtual void Update(AIHuman* human) = 0;
    virtual void Enter(AIHuman* human) = 0;
    virtual void Exit(AIHuman* human) = 0;

    void AddChild(AIHumanState* child) { m_Children.push_back(child); }
    const std::vector<AIHumanState*>& GetChildren() const { return m_Children; }
    // Entered unless it was active in the previous think, updated, then listed in this think's.
    void Activate(AIHuman* human);
    // The highest score wins, ties to the earlier child; the first child when none beats -1.
    void ActivateBestChild(AIHuman* human);
    // Exited when it was active in the previous think and not in this one; then the children,
    // in order, whether or not this state was exited (a parent exits before its child).
    void ExitInactive(AIHuman* human);

private:
    std::vector<AIHumanState*> m_Children;
};

// A soldier's record of the states it activated in its last two thinks, in activation order
// (a state activated twice in a think stands twice).
class AIHumanStateData {
public:
    bool WasStateActive(const AIHumanState* state) const { return Contains(m_Active[size_t(m_Previous)], state); }
    bool IsStateActive(const AIHumanState* state) const { return Contains(m_Active[size_t(m_Current)], state); }
    void MarkStateActive(AIHumanState* state) { m_Active[size_t(m_Current)].push_back(state); }
    // The previous think's list becomes the current one's, emptied; the present one is kept as
    // the previous.
    void SwapActiveLists();
    const std::vector<AIHumanState*>& GetActiveList() const { return m_Active[size_t(m_Current)]; }
    const std::vector<AIHumanState*>& GetPreviousActiveList() const { return m_Active[size_t(m_Previous)]; }

private:
    static bool Contains(const std::vector<AIHumanState*>& list, const AIHumanState* state);
    std::array<std::vector<AIHumanState*>, 2> m_Active;
    int m_Current = 0;
    int m_Previous = 1;
};

// One think: the lists swapped, the root activated, the exit pass.
void RunHumanThink(AIHuman* human);

// The root: weapon in hand, ignore and salute bookkeeping, spotting and the squad's alert, then
// the best of Idle, Alert, Attack, Dying, Moving and Special.
class AIHumanStateRoot : public AIHumanState {
public:
    static AIHumanStateRoot* Instance();
    static void DestroyInstance();
    static bool Exists();

    float Score(AIHuman*) override { return 1.0f; }
    void Update(AIHuman* human) override;
    void Enter(AIHuman*) override {}
    void Exit(AIHuman*) override {}

private:
    AIHumanStateRoot();
};

// Each concrete state has one instance, made by its accessor on first use; the tree owns it.
#define AIHUMAN_STATE_CLASS(Name)                          \
    class Name : public AIHumanState {                     \
    public:                                                \
        static Name* Instance();                           \
        ~Name() override;                                  \
        float Score(AIHuman* human) override;              \
        void Update(AIHuman* human) override;              \
        void Enter(AIHuman* human) override;               \
        void Exit(AIHuman* human) override;                \
                                                           \
    private:                                               \
        Name();                                            \
    };

AIHUMAN_STATE_CLASS(AIHumanStateIdle)
AIHUMAN_STATE_CLASS(AIHumanStateAlert)
AIHUMAN_STATE_CLASS(AIHumanStateAttack)
AIHUMAN_STATE_CLASS(AIHumanStateDying)
AIHUMAN_STATE_CLASS(AIHumanStateSpecial)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialGrenade)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialAnim)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialAnimLoop)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialStaticGun)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialDropship)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialSentry)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialTurn)
AIHUMAN_STATE_CLASS(AIHumanStateSpecialLookPlayer)

#undef AIHUMAN_STATE_CLASS

// Walking: to the next waypoint, the squad slot or the hot spot.
class AIHumanStateMoving : public AIHumanState {
public:
    static AIHumanStateMoving* Instance();
    ~AIHumanStateMoving() override;
    float Score(AIHuman* human) override;
    void Update(AIHuman* human) override;
    void Enter(AIHuman* human) override;
    void Exit(AIHuman*) override {}
    // The slope animations blended by the ground gradient at the start (g0) and the end (g1) of
    // the step, then the level one with what is left.
    static void PlayGradientBlend(AIHuman* human, float g0, float g1, int level, int up, int down);

private:
    AIHumanStateMoving();
};

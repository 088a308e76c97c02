// AISwitchOnOffable: the mix-in of every object that level scripts switch on and off (fake
// targets, generic entities, hot spots, marker boxes, doors, lifts, switches, some particle
// systems). A script action finds its object by name, casts it to this interface and sets its
// state. The interface has no property of its own: a class that shows the flag declares a bool
// for it in its own group ("SwitchedOn" for most).
#pragma once

class AISwitchOnOffable {
public:
    AISwitchOnOffable() = default;
    virtual ~AISwitchOnOffable() = default;

    // Stores the flag, then tells the object, also when the value did not change.
    void SetSwitchedOn(bool on) {
        m_SwitchedOn = on;
        OnSwitchedChanged();
    }
    bool IsSwitchedOn() const { return m_SwitchedOn; }

    // A class that reacts to a new state at once overrides this; the others read the flag when
    // they need it.
    virtual void OnSwitchedChanged() {}

protected:
    // The flag alone, for a class that reads its stored state before it can act on it.
    void StoreSwitchedOn(bool on) { m_SwitchedOn = on; }

private:
    bool m_SwitchedOn = true;  // a new object is on
};

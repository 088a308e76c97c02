// ProgramSingleton<T>: a program-wide object made on first use and deleted on demand, after
// which the next use makes a fresh one. The class derives from ProgramSingleton<Itself>, keeps
// its constructor and destructor private and befriends ProgramSingleton<Itself>.
#pragma once

template <class T>
class ProgramSingleton {
public:
    static T& Instance() {
        if (!Slot()) Slot() = new T;
        return *Slot();
    }
    // None when not made.
    static T* FindInstance() { return Slot(); }
    static void DestroyInstance() {
        T* instance = Slot();
        Slot() = nullptr;
        delete instance;
    }

protected:
    ProgramSingleton() = default;
    ~ProgramSingleton() = default;

private:
    static T*& Slot() {
        static T* instance = nullptr;
        return instance;
    }
};

// The one history of executed editor commands, in execution order, with a cursor on the last
// applied one. The first entry is always an unchained CmdEmpty: the cursor there means nothing
// is applied. Undo and Redo move the cursor one step; a chain framed by a start and an end
// delimiter (and any chain nested in it) is one step.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "editor/Command.h"

class CommandHistory {
public:
    static CommandHistory& Instance();  // made on first use, kept to the end of the program

    CommandHistory(const CommandHistory&) = delete;
    CommandHistory& operator=(const CommandHistory&) = delete;

    // Takes the command: the entries after the cursor (what Redo could still apply) go, the
    // command is appended, the cursor rests on it and the history owns it. A transient command,
    // a null one, or one the history already holds at the cursor, is not taken.
    void Add(Command* command);
    void Undo();
    void Redo();
    bool CanUndo() const { return m_Cursor != 0; }
    bool CanRedo() const { return m_Cursor + 1 < m_Entries.size(); }
    // Execute a start or an end delimiter: the commands between form one step.
    void BeginChain();
    void EndChain();
    // Deletes every command and starts again from one unchained CmdEmpty.
    void Reset();
    // Deletes every command, leaving the history empty (Reset follows at once).
    void DeleteAll();
    // Deletes the commands after the cursor.
    void DiscardRedo();

    size_t GetCount() const { return m_Entries.size(); }
    size_t GetCursor() const { return m_Cursor; }
    Command* GetEntry(size_t index) const {
        return index < m_Entries.size() ? m_Entries[index].get() : nullptr;
    }

private:
    CommandHistory();
    // The cursor is on a chain's end delimiter: undoes back through its start.
    void UndoChain();
    // The next entry is a chain's start delimiter: redoes on through its end.
    void RedoChain();
    eChainStatus StatusAt(size_t index) const { return m_Entries[index]->GetChainStatus(); }

    std::vector<std::unique_ptr<Command>> m_Entries;
    size_t m_Cursor = 0;
};

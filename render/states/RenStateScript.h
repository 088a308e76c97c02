// Render-state scripts: small text files that list render, sampler and texture-stage states by
// name, arranged in techniques and passes:
//
//     TECHNIQUE Example
//     {
//     PASS P0
//     {
//     CULLMODE = CCW
//     ADDRESSU[0] = CLAMP
//     }
//     }
//
// The states of the first pass of every technique become settings of one RenStateBlock, in file
// order. Names and keywords ignore letter case; a line holding "//" anywhere is a comment. Lines
// end with CR LF and every brace stands on a line of its own; the reader searches the text for
// braces, line ends and identifiers rather than tokenising it, so text that breaks those rules
// ends the pass where the reader can no longer follow it (never past the end of the text).
//
// Scripts are read from the shader programs folder ("Shaders" under the data root) through the
// file system. Blocks made from a script are kept in a registry so that ReloadStateScripts can read
// them all again while the program runs; a reloaded block applies its new settings from its next
// recording, after the next device reset.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RenState;
class RenStateBlock;

class ParseStateInformation {
public:
    // Reads the script into the block: `parsed` (caller-owned, may be null) is emptied and then
    // holds the same pointers the block now owns. With `enlist`, the block joins the reload
    // registry. A script that cannot be read leaves the block as it was.
    ParseStateInformation(const std::string& scriptName, std::vector<RenState*>* parsed, RenStateBlock* block,
                          bool enlist);
    ParseStateInformation(const ParseStateInformation&) = delete;
    ParseStateInformation& operator=(const ParseStateInformation&) = delete;

    // Whether the file was found and read.
    bool WasRead() const { return m_Read; }

    // The settings a script's text makes, in order (the text ends at its first NUL).
    static std::vector<std::unique_ptr<RenState>> ParseText(std::string_view text);
    // The path a script name is read from; empty for a name that climbs out of the folder.
    static std::string ScriptPath(const std::string& scriptName);

private:
    bool m_Read = false;
};

// Reads every registered script again into its block (cleared first).
void ReloadStateScripts();
// The number of blocks in the reload registry.
size_t StateScriptCount();
// Takes the block out of the reload registry (a block that goes does so itself).
void ForgetStateScript(const RenStateBlock* block);

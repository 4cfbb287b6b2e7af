// InUseCtr: what a second copy of the game shows when another copy holds the data folder
// (engine/platform/FolderLock): a card in the game's look that says the game is already open,
// and a button that quits. The copy reads and writes nothing of the saved progress; its words
// are in the session's language (--lang) or the system's, as the player's saved choice lies
// in the folder it leaves alone.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class InUseCtr : public engine::Component {
    BS_COMPONENT(InUseCtr)
public:
    /// The button that quits.
    static constexpr const char* kQuitButton = "btnQuit";

    InUseCtr() = default;
    InUseCtr(const InUseCtr&) = default;

    /// Loads the text tables before any text of the card asks for its words.
    void Awake() override;
    /// Binds the quit button.
    void Start() override;
    /// The back key quits too.
    void Update() override;
};

#pragma once
// Keeps the captions of every loaded scene in the player's language: when the
// language changes, each Text with a key (active or not) takes its new caption at
// once. Texts created later translate themselves when they wake.
namespace bl {

class TextLocalizer {
public:
    // Listens to Localization from now on (the UI registration calls it).
    static void Install();
    // Re-translates every Text of every loaded scene.
    static void RelocalizeLoadedScenes();
};

} // namespace bl

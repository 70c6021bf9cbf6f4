#pragma once
// Short messages to the player ("Not enough coins"). On a phone this is the
// platform's toast, shown from its user-interface thread; here it is the game's
// toast overlay (bl::svc::Toast), which looks and times the same.
#include <string>
#include <string_view>

class ToastMessage {
public:
    // The shared instance, created on first access.
    static ToastMessage& Instance();

    // Looks up the platform's toast bridge (nothing to look up on desktop; the
    // mediation controller calls it once when it starts).
    void Init();
    // Keeps the text and has it shown on the user-interface thread (the main thread
    // here, so at once). A new toast replaces the one on screen.
    void showToastOnUiThread(std::string_view toastString);
    // Shows the kept text; runs on the user-interface thread.
    void showToast();

    std::string toastString;
    std::string input; // read by no operation
    // Handles of the platform's activity, player class and application context;
    // none on desktop.
    void* currentActivity = nullptr;
    void* PylonPlayer = nullptr;
    void* context = nullptr;

private:
    ToastMessage() = default;
    static ToastMessage* _instance;
};

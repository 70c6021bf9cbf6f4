/*
 * Hands short messages to the toast overlay through one shared object, created on first use.
 */
#include "game/screens/ToastMessage.h"

#include "engine/core/Log.h"
#include "services/toast/Toast.h"

ToastMessage* ToastMessage::_instance = nullptr;

ToastMessage& ToastMessage::Instance() {
    if (!_instance) _instance = new ToastMessage(); // lives for the process, like the platform's
    return *_instance;
}

void ToastMessage::Init() {}

void ToastMessage::showToastOnUiThread(std::string_view text) {
    // Copied into the member first, because showToast takes no argument and displays whatever is
    // kept there.
    toastString.assign(text);
    showToast();
}

void ToastMessage::showToast() {
    bl::Log::Info("ToastMessage: Running on UI thread");
    bl::svc::Toast::Show(toastString);
}

#pragma once
// The game's events on the bus. They are declared in GameEventModule(), which the
// bus does not walk, so they exist for senders that register them explicitly.
#include <string>

#include "game/framework/AEvent.h"
#include "game/framework/EventModule.h"

EventModule& GameEventModule();

class StartGameSoloEvent : public AEvent<> {
public:
    void Run() override {}
};

class StartGameVersusEvent : public AEvent<> {
public:
    void Run() override {}
};

class GotoShopEvent : public AEvent<> {
public:
    void Run() override {}
};

class ShowRankEvent : public AEvent<> {
public:
    void Run() override {}
};

// Opens the game's store page. Settings (assets/settings/app.json):
//   "store_page_url" — a store details address ending in its "id=" parameter;
//   "package_id"     — the application's package identifier, appended URL-encoded.
class RateEvent : public AEvent<> {
public:
    void Run() override;
    // The address Run opens; "" (and an error logged) when it is not configured.
    static std::string StorePageUrl();
};

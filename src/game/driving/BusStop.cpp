#include "game/driving/BusStop.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GamePlay.h"
#include "game/driving/Bus.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/screens/UIManager.h"

Bus* BusStop::BusOf(bl::Collider& collider) {
    // The bus's colliders may sit on child objects; its body is on the bus itself.
    bl::Rigidbody* body = collider.AttachedRigidbody();
    bl::GameObject* go = body ? body->gameObject() : collider.gameObject();
    return go ? go->GetComponent<Bus>() : nullptr;
}

void BusStop::OnTriggerEnter(bl::Collider& other) {
    if (m_served) return; // a bus of several colliders enters once per collider
    GamePlay* game = GamePlay::Instance();
    if (!game || !game->IsGameState()) return; // not in the hall, not after the result
    Bus* bus = BusOf(other);
    if (!bus || (game->Bus && game->Bus.Get() != bus)) return; // traffic and props pass
    UIManager* ui = UIManager::Instance();
    GuideScreen* guide = ui ? ui->GuideScreen.Get() : nullptr;
    if (!guide && ui && ui->GameScreen) guide = ui->GameScreen->Guide.Get();
    if (!guide) return;
    m_served = true;
    guide->ShowStopGuide();
}

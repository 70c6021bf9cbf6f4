/*
 * Switches its own object off when Start runs, not before.
 */
#include "game/driving/DisableOnStart.h"

#include "engine/core/GameObject.h"

void DisableOnStart::Start() {
    gameObject()->SetActive(false);
}

#include "game/framework/AutoDestroy.h"

#include "engine/core/GameObject.h"

// Awake runs when the object first becomes active; a deferred destroy keeps its
// time even if the object is deactivated meanwhile.
void AutoDestroy::Awake() { bl::GameObject::Destroy(gameObject(), delay); }

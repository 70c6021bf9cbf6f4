/*
 * Hands each pointer press, release and drag unchanged to the current GamePlay instance; while
 * there is none, the event is dropped.
 */
#include "game/screens/TouchPad.h"

#include "game/core/GamePlay.h"

void TouchPad::OnPointerDown(const bl::PointerEventData& e) {
    if (GamePlay* game = GamePlay::Instance()) game->OnPointerDown(e);
}

void TouchPad::OnPointerUp(const bl::PointerEventData& e) {
    if (GamePlay* game = GamePlay::Instance()) game->OnPointerUp(e);
}

void TouchPad::OnDrag(const bl::PointerEventData& e) {
    if (GamePlay* game = GamePlay::Instance()) game->OnDrag(e);
}

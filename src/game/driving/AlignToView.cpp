/*
 * Copies the camera's rotation on every update, retrying the main-camera lookup until one exists.
 */
#include "game/driving/AlignToView.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

void AlignToView::Update() {
    if (!AlignToCamera) AlignToCamera = bl::Camera::Main();
    if (!AlignToCamera) return;
    transform()->SetRotation(AlignToCamera->transform()->Rotation());
}

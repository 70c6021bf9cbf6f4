#pragma once
// The base of every screen behaviour.
#include "engine/core/Behaviour.h"

class UIScreen : public bl::Behaviour {};

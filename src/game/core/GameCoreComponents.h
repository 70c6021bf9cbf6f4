#pragma once
// Registers the game-core components that scene files may name ("Launch").
namespace bl {
class ComponentRegistry;
}

void RegisterGameCoreComponents(bl::ComponentRegistry& registry);

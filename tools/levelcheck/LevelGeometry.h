#pragma once
// Checks a level as it stands in its world: the world scene loaded, the level
// object instantiated and the physics world up to date (one engine step). Each
// problem names the element at fault:
//   - the route crosses ground that has no collider (a road the bus would fall
//     through), or no ground at all;
//   - the route is blocked by a solid collider, or ends away from the finish, or
//     starts away from the start marker (the finish cannot be reached by driving
//     the route);
//   - the start marker stands inside a solid collider (the bus would spawn in it).
#include <string>
#include <vector>

namespace bl {
class GameObject;
}

struct LevelProblem {
    std::string Element; // the object at fault, as a path ("Buildings/House_3"), or "" for the level
    std::string Message;
};

std::vector<LevelProblem> CheckLevelGeometry(bl::GameObject* levelRoot);

// "Root/Child/Grandchild" of an object.
std::string ObjectPath(const bl::GameObject* go);

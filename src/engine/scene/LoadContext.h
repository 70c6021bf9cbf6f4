#pragma once
// State of one content load (a scene file or a template instance): where errors
// are collected, with the file and the JSON path at fault, and the references that
// are resolved once every object of the file exists.
#include <functional>
#include <string>
#include <vector>

namespace bl {

class GameObject;

struct LoadError {
    std::string file;
    std::string jsonPath; // JSON pointer, e.g. /objects/0/components/1/target
    std::string message;
    std::string ToString() const;
};

struct LoadResult {
    std::vector<LoadError> errors;
    bool Ok() const { return errors.empty(); }
    std::string ToString() const; // one line per error
};

class LoadContext {
public:
    explicit LoadContext(std::string file) : m_file(std::move(file)) {}

    const std::string& File() const { return m_file; }
    void Error(const std::string& jsonPath, const std::string& message);
    bool HasErrors() const { return !m_result.errors.empty(); }
    const LoadResult& Result() const { return m_result; }

    // Root objects of this load; paths without a leading '.' or '/' start here.
    std::vector<GameObject*> roots;

    // A reference to resolve after the whole tree exists. The function returns
    // false when the path leads nowhere; the error is then reported with `jsonPath`.
    void Defer(std::string jsonPath, std::string refPath, std::function<bool()> resolve);
    void ResolveDeferred();

    // Finds the object a reference path leads to from `from` (see SceneFormat.md).
    GameObject* ResolvePath(GameObject* from, const std::string& path) const;

private:
    struct Deferred {
        std::string jsonPath, refPath;
        std::function<bool()> resolve;
    };
    std::string m_file;
    LoadResult m_result;
    std::vector<Deferred> m_deferred;
};

} // namespace bl

/*
 * Checks level templates, world scenes and the level table as JSON, recording problems with their
 * file and JSON path. A Walker goes through an object tree, follows template references into their
 * own files, checks the component types it has rules for and notes in Findings which markers it
 * met. ValidateLevel and ValidateWorld then judge from those notes what is absent, and
 * ValidateLevelTable runs both on what the rows name. Many errors do not stop the walk, so one run
 * can report several.
 */
#include "engine/content/LevelValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFormat.h"
#include "engine/spline/PathMesh.h"

namespace bl {

namespace {

using Json = nlohmann::json;

// What the walk found; the per-file rules decide which of it is required.
struct Findings {
    bool startPos = false;
    // Kept apart from finishObject, so a finish that exists but lacks its trigger gets a message
    // of its own.
    bool finishTrigger = false;
    bool finishObject = false;
    std::string finishPath; // JSON path of the EndPoint object (for its error)
    // True once a zone with a trigger was met, while fallZoneObject is true for a zone of either
    // kind.
    bool fallZone = false;
    bool fallZoneObject = false;
    std::string fallZoneFile, fallZonePath;
};

// A ribbon samples a route at most PathMesh::MaxSamples times; at one metre apart
// that is the longest route drawn at full detail.
constexpr double kMaxRouteLength = PathMesh::MaxSamples;
constexpr double kMaxCoordinate = 100000;

// Matches exact type names. A new collider type has to be added here, or its trigger will count as
// absent.
bool IsColliderType(const std::string& type) {
    return type == "BoxCollider" || type == "SphereCollider" || type == "CapsuleCollider" || type == "MeshCollider";
}

bool HasTriggerCollider(const Json& obj) {
    if (!obj.contains("components") || !obj["components"].is_array()) return false;
    for (const auto& c : obj["components"]) {
        // Malformed entries are only skipped here; Component reports them when the walk reaches
        // the same list.
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        if (IsColliderType(c["type"].get<std::string>()) && c.value("isTrigger", false) == true) return true;
    }
    return false;
}

// Recursive walk over objects and the templates they name. It holds references to the caller's
// result and findings, so both must outlive it. One instance can take several root objects in
// turn, as ValidateWorld does, and its findings add up.
class Walker {
public:
    Walker(LoadResult& result, Findings& found) : m_result(result), m_found(found) {}

    void Error(const std::string& file, const std::string& path, const std::string& message) {
        // The root object has an empty path, which is shown as "/".
        m_result.errors.push_back({file, path.empty() ? "/" : path, message});
    }

    // `file` and `path` locate the object in its JSON file and start over inside a template, while
    // `objectPath` is the chain of names and carries on: an object "Map" whose template root is
    // "Road" gives "Map/Road" there. `depth` counts templates only.
    void Object(const Json& obj, const std::string& file, const std::string& path, const std::string& objectPath,
                int depth) {
        if (!obj.is_object()) {
            Error(file, path, "expected an object");
            return;
        }
        // Counts children and templates together, which bounds the recursion however the two are
        // mixed.
        if (m_nesting >= SceneFormat::MaxDepth) {
            Error(file, path, "objects nest more than " + std::to_string(SceneFormat::MaxDepth) + " deep");
            return;
        }
        ++m_nesting;
        // Gives the level back when this call ends, by return or exception, so siblings start from
        // the same count.
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{m_nesting};
        const std::string name = obj.contains("name") && obj["name"].is_string() ? obj["name"].get<std::string>() : "";
        const std::string here = objectPath.empty() ? name : objectPath + "/" + name;

        // The template is walked before the object's own components and children, and its markers
        // count for the including file. Each one followed adds 1 to `depth`, so a template that
        // includes itself ends in an error, here or at the nesting limit, instead of recursing
        // without end.
        if (obj.contains("template")) {
            if (!obj["template"].is_string()) {
                Error(file, path + "/template", "expected a template path");
            } else if (depth > 16) {
                Error(file, path + "/template", "templates nest more than 16 deep (a template that includes itself?)");
            } else {
                const std::string tpath = obj["template"].get<std::string>();
                // A failed load is reported against the file that names the template, and the walk
                // goes on with this object's own parts.
                auto t = Resources::Load<Template>(tpath);
                if (!t) Error(file, path + "/template", "object '" + here + "': template '" + tpath + "' could not be loaded");
                else Object(t->root, t->file, "", here, depth + 1);
            }
        }

        // Markers are found by exact, case-sensitive name at any level of the tree.
        if (name == "StartPos") m_found.startPos = true;
        if (name == "EndPoint") {
            m_found.finishObject = true;
            m_found.finishPath = path;
            // Looks only at this object's own component list; a collider on a child or in the
            // referenced template does not count unless that object is named EndPoint too. One
            // finish with a trigger is enough, as the flag is not reset.
            if (HasTriggerCollider(obj)) m_found.finishTrigger = true;
        }

        if (obj.contains("components") && obj["components"].is_array()) {
            const auto& comps = obj["components"];
            for (size_t i = 0; i < comps.size(); ++i) Component(comps[i], obj, file, path + "/components/" + std::to_string(i), here);
        }
        if (obj.contains("children") && obj["children"].is_array()) {
            const auto& kids = obj["children"];
            // Children pass `depth` on unchanged, since they are in the same file.
            for (size_t i = 0; i < kids.size(); ++i)
                Object(kids[i], file, path + "/children/" + std::to_string(i), here, depth);
        }
    }

private:
    // Only Spline, MeshCollider and FallZone have rules of their own; other type names pass
    // without an error, even unknown ones.
    void Component(const Json& c, const Json& owner, const std::string& file, const std::string& path,
                   const std::string& objectPath) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Error(file, path + "/type", "object '" + objectPath + "': component without a type name");
            return;
        }
        const std::string type = c["type"].get<std::string>();
        if (type == "Spline") {
            // Absent points and points that are not an array both count as 0, so they get the same
            // message as a list that is too short.
            const size_t n = c.contains("points") && c["points"].is_array() ? c["points"].size() : 0;
            if (n < 2)
                Error(file, path + "/points",
                      "Spline on '" + objectPath + "' has " + std::to_string(n) +
                          (n == 1 ? " point" : " points") + "; a route needs at least two");
            else
                RouteCheck(c["points"], file, path + "/points", objectPath);
        } else if (type == "MeshCollider") {
            MeshColliderCheck(c, file, path, objectPath);
        } else if (type == "FallZone") {
            m_found.fallZoneObject = true;
            m_found.fallZoneFile = file;
            m_found.fallZonePath = path;
            // The trigger has to be on the zone's own object, which is why the owner is passed in.
            // The error is raised here, where file and path are those of the zone.
            if (HasTriggerCollider(owner)) m_found.fallZone = true;
            else
                Error(file, path, "FallZone on '" + objectPath + "' has no trigger collider (add a BoxCollider with isTrigger)");
        }
    }

    // The points as authored (the object's scale aside): every coordinate a number
    // within kMaxCoordinate, and the polyline through them no longer than a route
    // ribbon can draw at its finest spacing.
    void RouteCheck(const Json& points, const std::string& file, const std::string& path,
                    const std::string& objectPath) {
        // Sum of the straight distances between neighbouring points: [0, 0, 0] to [3, 0, 4] adds
        // 5.
        double length = 0;
        double prev[3] = {0, 0, 0};
        for (size_t i = 0; i < points.size(); ++i) {
            const Json& p = points[i];
            double xyz[3];
            bool ok = p.is_array() && p.size() == 3;
            for (size_t k = 0; ok && k < 3; ++k) {
                // The number test comes first because get<double> throws on other JSON types. The
                // bound applies to the absolute value and includes the limit itself.
                ok = p[k].is_number() && std::fabs(p[k].get<double>()) <= kMaxCoordinate;
                if (ok) xyz[k] = p[k].get<double>();
            }
            if (!ok) {
                Error(file, path + "/" + std::to_string(i),
                      "Spline on '" + objectPath + "': a point must be [x, y, z], each within " +
                          std::to_string(int(kMaxCoordinate)) + " m");
                // Stops at the first bad point: without it the length cannot be summed, so no
                // length error follows.
                return;
            }
            if (i > 0)
                length += std::sqrt((xyz[0] - prev[0]) * (xyz[0] - prev[0]) +
                                    (xyz[1] - prev[1]) * (xyz[1] - prev[1]) +
                                    (xyz[2] - prev[2]) * (xyz[2] - prev[2]));
            std::copy(xyz, xyz + 3, prev);
        }
        // A route of exactly the maximum length still passes.
        if (length > kMaxRouteLength)
            Error(file, path,
                  "Spline on '" + objectPath + "' is " + std::to_string(static_cast<long long>(length)) +
                      " m long; a route may be at most " + std::to_string(int(kMaxRouteLength)) + " m");
    }

    void MeshColliderCheck(const Json& c, const std::string& file, const std::string& path, const std::string& objectPath) {
        const size_t nv = c.contains("vertices") && c["vertices"].is_array() ? c["vertices"].size() : 0;
        const size_t ni = c.contains("indices") && c["indices"].is_array() ? c["indices"].size() : 0;
        // When both lists are too short the error points at the indices, though the message gives
        // both counts.
        if (ni < 3 || nv < 3) {
            Error(file, path + (ni < 3 ? "/indices" : "/vertices"),
                  "MeshCollider on '" + objectPath + "' has no triangles (" + std::to_string(nv) + " vertices, " +
                      std::to_string(ni) + " indices)");
            return;
        }
        // Does not return, so the range check below still runs: 7 indices give this error and
        // perhaps a second one.
        if (ni % 3 != 0)
            Error(file, path + "/indices",
                  "MeshCollider on '" + objectPath + "': " + std::to_string(ni) + " indices is not a whole number of triangles");
        const auto& idx = c["indices"];
        for (size_t i = 0; i < ni; ++i) {
            // Valid values are 0 to nv - 1, so with 4 vertices an index of 4 is reported. The
            // return after the first bad one keeps a short vertex list from producing an error per
            // index.
            if (!idx[i].is_number_integer() || idx[i].get<long long>() < 0 || size_t(idx[i].get<long long>()) >= nv) {
                Error(file, path + "/indices/" + std::to_string(i),
                      "MeshCollider on '" + objectPath + "': index out of range (" + std::to_string(nv) + " vertices)");
                return;
            }
        }
    }

    LoadResult& m_result;
    Findings& m_found;
    // Object calls currently open, across template files as well.
    int m_nesting = 0;
};

// Finds and parses one asset. `file` is set only once the path resolves; before that the error
// names the resource path with ".json" added. Callers return their result as it stands when this
// gives false.
bool ParseAsset(const std::string& resourcePath, const char* kind, std::string& file, Json& doc, LoadResult& result) {
    const auto resolved = Resources::Resolve(resourcePath, {".json"});
    if (resolved.empty()) {
        result.errors.push_back({resourcePath + ".json", "/", std::string(kind) + " '" + resourcePath + "' not found under the asset folder"});
        return false;
    }
    file = resolved.string();
    return SceneFormat::ParseFile(file, doc, result);
}

} // namespace

LoadResult ValidateLevel(const std::string& templatePath) {
    LoadResult result;
    std::string file;
    Json doc;
    if (!ParseAsset(templatePath, "level template", file, doc, result)) return result;
    Findings found;
    Walker walker(result, found);
    // The document itself is the root object, so paths inside it start from an empty string.
    walker.Object(doc, file, "", "", 0);
    if (!found.startPos)
        walker.Error(file, "/children", "level '" + templatePath + "' has no start marker (an object named \"StartPos\")");
    // The two finish errors exclude each other: one for no EndPoint at all, one for an EndPoint
    // without a trigger.
    if (!found.finishObject)
        walker.Error(file, "/children", "level '" + templatePath + "' has no finish (an object named \"EndPoint\" with a trigger collider)");
    else if (!found.finishTrigger)
        walker.Error(file, found.finishPath + "/components",
                     "level '" + templatePath + "': the finish \"EndPoint\" has no trigger collider");
    return result;
}

LoadResult ValidateWorld(const std::string& sceneName) {
    LoadResult result;
    std::string file;
    Json doc;
    if (!ParseAsset("scenes/" + sceneName, "world scene", file, doc, result)) return result;
    // A scene, unlike a template, is a list of root objects under "objects", so its shape is
    // checked before the walk.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        result.errors.push_back({file, "/objects", "world '" + sceneName + "': expected {\"objects\": [...]}"});
        return result;
    }
    Findings found;
    Walker walker(result, found);
    const auto& objs = doc["objects"];
    for (size_t i = 0; i < objs.size(); ++i) walker.Object(objs[i], file, "/objects/" + std::to_string(i), "", 0);
    // Tests fallZoneObject rather than fallZone, because Component has already reported a zone
    // without a trigger and a second error would mislead.
    if (!found.fallZoneObject)
        walker.Error(file, "/objects",
                     "world '" + sceneName + "' has no fall zone (a FallZone with a trigger collider below the map)");
    return result;
}

std::string LevelTemplatePath(int num) {
    char buf[32];
    // Pads to three digits: 7 gives "Level/Level_007" and 1234 gives "Level/Level_1234". The 12
    // fixed characters and at most 11 for an int fit the buffer.
    std::snprintf(buf, sizeof buf, "Level/Level_%03d", num);
    return buf;
}

// Replaces `rows` with what could be read. A row with bad fields is still added, its bad fields at
// their defaults, but an entry that is not an object is skipped, so positions in `rows` can differ
// from those in the file.
LoadResult ReadLevelTable(const std::string& tablePath, std::vector<LevelTableRow>& rows) {
    rows.clear();
    LoadResult result;
    std::string file;
    Json doc;
    if (!ParseAsset(tablePath, "level table", file, doc, result)) return result;
    if (!doc.is_object() || !doc.contains("LevelDatas") || !doc["LevelDatas"].is_array()) {
        result.errors.push_back({file, "/LevelDatas", "expected {\"LevelDatas\": [rows]}"});
        return result;
    }
    const auto& list = doc["LevelDatas"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        const std::string path = "/LevelDatas/" + std::to_string(i);
        if (!r.is_object()) {
            result.errors.push_back({file, path, "expected a row object"});
            continue;
        }
        LevelTableRow row;
        // Leaves `out` alone on an error. The range is tested before get<int>, which would
        // otherwise narrow a large number silently.
        auto intField = [&](const char* key, int& out) {
            if (!r.contains(key) || !r[key].is_number_integer())
                result.errors.push_back({file, path + "/" + key, std::string("expected an integer ") + key});
            else if (!FitsInteger<int>(r[key]))
                result.errors.push_back({file, path + "/" + key, std::string(key) + " is out of range"});
            else out = r[key].get<int>();
        };
        intField("LevelID", row.LevelID);
        intField("Num", row.Num);
        intField("RewardCarSkin", row.RewardCarSkin);
        if (!r.contains("World") || !r["World"].is_string() || r["World"].get<std::string>().empty())
            result.errors.push_back({file, path + "/World", "expected the world scene name"});
        else row.World = r["World"].get<std::string>();
        if (row.Num < 0) result.errors.push_back({file, path + "/Num", "a template number cannot be negative"});
        rows.push_back(row);
    }
    if (list.empty()) result.errors.push_back({file, "/LevelDatas", "the level table has no rows (at least one is needed)"});
    return result;
}

// Reads the table, then validates the worlds and levels its rows name. Table errors come first,
// followed by those of the assets in row order.
LoadResult ValidateLevelTable(const std::string& tablePath) {
    std::vector<LevelTableRow> rows;
    LoadResult result = ReadLevelTable(tablePath, rows);
    std::set<std::string> worlds, levels;
    for (const auto& row : rows) {
        // An empty name has already been reported by ReadLevelTable. insert().second is true only
        // the first time a name is seen, so a world shared by several rows is walked, and its
        // errors listed, once.
        if (!row.World.empty() && worlds.insert(row.World).second)
            for (auto& e : ValidateWorld(row.World).errors) result.errors.push_back(std::move(e));
        const std::string level = LevelTemplatePath(row.Num);
        // Keyed by path, so rows that reuse a template number do not repeat its errors.
        if (levels.insert(level).second)
            for (auto& e : ValidateLevel(level).errors) result.errors.push_back(std::move(e));
    }
    return result;
}

} // namespace bl

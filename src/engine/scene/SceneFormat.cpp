/*
 * Turns JSON text into a document and documents into GameObjects. A recursive Builder creates each
 * object switched off, notes the active flag its entry asks for, and gathers errors in a
 * LoadContext instead of stopping at the first one. References are resolved once the tree exists,
 * and only then are the flags applied, descendants before roots, so components wake into a
 * finished tree. SceneBuild spreads this over calls for a scene file, with Step until it returns
 * false and then Finish; Instantiate does it in one call for a template. If an error was recorded,
 * the roots already made are destroyed.
 */
#include "engine/scene/SceneFormat.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonReader.h"

namespace bl {
namespace SceneFormat {

namespace {

using nlohmann::json;

// Shared by one load and every template instance built inside it.
struct Nesting {
    // SceneBuild and Instantiate put their own file in first, so a template that leads back to the
    // starting file is also caught as a cycle.
    std::vector<std::string> templates; // files being built, outermost first
    // An object with a "template" key holds one level and the root of that template takes another.
    int depth = 0;                      // objects open right now, templates included
};

// Holds the counter by reference and lowers it on scope exit, so every early return leaves the
// count right.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// One Builder serves one file: each template instance gets its own, with its own context and
// flags, but the same Nesting.
struct Builder {
    LoadContext& ctx;
    Nesting& nesting;
    InstantiateOptions options{};
    std::vector<std::pair<GameObject*, bool>> activeFlags; // parents before children
    // Position of each object in activeFlags, so a later override changes the entry in place and
    // the parent-first order stays.
    std::unordered_map<GameObject*, size_t> flagIndex;

    // The index is taken before the push, so it is the position the new entry gets.
    void AddFlag(GameObject* go, bool active) {
        flagIndex[go] = activeFlags.size();
        activeFlags.push_back({go, active});
    }

    // Returns null only when no object was made: the entry is not an object, is too deep, or its
    // template failed. A bad key or value is recorded in ctx and building goes on, so one load can
    // report several mistakes; a non-null result therefore doesn't mean success, and the outermost
    // caller has to check HasErrors.
    GameObject* BuildObject(const json& j, const std::string& path, Transform* parent, Scene* scene) {
        if (!j.is_object()) {
            ctx.Error(path, "expected an object");
            return nullptr;
        }
        // Tested before this object is counted: a root sees 0 and passes, the 128th nested object
        // sees 127 and passes, the 129th sees 128 and is refused.
        if (nesting.depth >= MaxDepth) {
            ctx.Error(path, "objects nest more than " + std::to_string(MaxDepth) + " deep");
            return nullptr;
        }
        DepthGuard guard(nesting.depth);
        static const std::set<std::string> known = {"name",     "active",   "layer", "tag",
                                                    "position", "rotation", "scale", "components",
                                                    "children", "template"};
        // An unknown key counts as an error, so a misspelt one fails the load instead of being
        // silently ignored.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) ctx.Error(path + "/" + it.key(), "unknown key '" + it.key() + "'");

        const bool fromTemplate = j.contains("template");
        GameObject* go = nullptr;
        if (fromTemplate) {
            // The template's root becomes this object. The rest of the entry is laid over it:
            // name, layer, tag and transform replace the template's values, while components and
            // children are added to what the template made.
            go = BuildFromTemplate(j["template"], path + "/template", parent, scene);
            if (!go) return nullptr;
            if (j.contains("name") && j["name"].is_string()) go->name = j["name"].get<std::string>();
        } else {
            std::string name = "GameObject";
            if (j.contains("name")) {
                if (j["name"].is_string())
                    name = j["name"].get<std::string>();
                else
                    ctx.Error(path + "/name", "expected a string");
            }
            go = parent ? GameObject::Create(name, parent) : GameObject::Create(name, scene);
            // Must come before any component is created below, so that none wakes up with its
            // fields unread or its references unresolved.
            go->SetActive(false);
        }

        bool active = true;
        // Tells an explicit "active": true from a missing key; on a template instance only the
        // explicit one may replace the template's flag.
        bool hasActive = false;
        if (j.contains("active")) {
            if (j["active"].is_boolean()) {
                active = j["active"].get<bool>();
                hasActive = true;
            } else {
                ctx.Error(path + "/active", "expected true or false");
            }
        }
        // Objects from a template were already entered in activeFlags by BuildFromTemplate, so
        // adding the root again would give it two entries.
        if (!fromTemplate) {
            AddFlag(go, active);
        } else if (hasActive) {
            // The file overrides the template's flag.
            if (auto it = flagIndex.find(go); it != flagIndex.end()) activeFlags[it->second].second = active;
        }
        if (j.contains("layer")) {
            // Read wide: a 32-bit read would turn 4294967296 into layer 0.
            const json& layer = j["layer"];
            // The library stores a parsed 5 as unsigned and -1 as signed, so both kinds are
            // tested. 5 passes the first test, -1 fails the lower bound of the second, and 3.0 is
            // a float and fails both.
            const bool small = layer.is_number_unsigned()
                                   ? layer.get<std::uint64_t>() < 32
                                   : layer.is_number_integer() && layer.get<std::int64_t>() >= 0 &&
                                         layer.get<std::int64_t>() < 32;
            if (small)
                go->layer = layer.get<int>();
            else
                ctx.Error(path + "/layer", "expected an integer from 0 to 31");
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                go->tag = j["tag"].get<std::string>();
            else
                ctx.Error(path + "/tag", "expected a string");
        }
        // Runs after the template is built, so a position given here replaces the one its root
        // came with.
        ReadTransform(j, path, *go);

        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) {
                ctx.Error(path + "/components", "expected a list");
            } else {
                for (size_t i = 0; i < comps.size(); ++i)
                    BuildComponent(comps[i], path + "/components/" + std::to_string(i), *go);
            }
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            if (!kids.is_array()) {
                ctx.Error(path + "/children", "expected a list");
            } else {
                // A child that fails returns null, which is ignored here: its error is already in
                // ctx, and its siblings are still checked.
                for (size_t i = 0; i < kids.size(); ++i)
                    BuildObject(kids[i], path + "/children/" + std::to_string(i), go->transform(), scene);
            }
        }
        return go;
    }

    // A part is set only when its key is present and the codec accepts the value; otherwise the
    // object keeps the default or its template's value.
    void ReadTransform(const json& j, const std::string& path, GameObject& go) {
        Transform* t = go.transform();
        if (j.contains("position")) {
            Vec3 p;
            if (FieldCodec<Vec3>::Read(p, j["position"], ctx, path + "/position", go)) t->SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quat q;
            if (FieldCodec<Quat>::Read(q, j["rotation"], ctx, path + "/rotation", go)) t->SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vec3 s;
            if (FieldCodec<Vec3>::Read(s, j["scale"], ctx, path + "/scale", go)) t->SetLocalScale(s);
        }
    }

    // Creates the component first, then feeds it the keys one by one. nlohmann::json iterates keys
    // in sorted order, not file order, so fields must not depend on the order they are written in
    // the file: "drag" is read before "enabled", and "mass" after it.
    void BuildComponent(const json& j, const std::string& path, GameObject& go) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            ctx.Error(path, "a component needs a \"type\" name");
            return;
        }
        std::string type = j["type"].get<std::string>();
        auto* entry = ComponentRegistry::Get().Find(type);
        // A display copy needs only what draws; a type this program does not know
        // (a tool that renders models without the game's code) cannot draw.
        if (!entry && options.DisplayOnly) return;
        if (!entry) {
            ctx.Error(path + "/type", "unknown component type '" + type + "'");
            return;
        }
        // Returns before any field is looked at, so a mistake in a skipped component doesn't fail
        // a display copy.
        if (options.DisplayOnly && !entry->display) return;
        Component* c = entry->create(go);
        if (!c) {
            ctx.Error(path, "component '" + type + "' could not be created");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            // Handled for every component type ahead of the field lookup, so a registered field
            // with this name would not be reached.
            if (key == "enabled") {
                if (it.value().is_boolean())
                    c->SetEnabled(it.value().get<bool>());
                else
                    ctx.Error(path + "/enabled", "expected true or false");
                continue;
            }
            auto* field = entry->FindField(key);
            if (!field) {
                ctx.Error(path + "/" + key, "unknown field '" + key + "' of " + type);
                continue;
            }
            // The context goes along so that a field naming another object can Defer its lookup;
            // that object may not be built yet.
            field->read(*c, it.value(), ctx, path + "/" + key);
        }
    }

    // Builds the template with a Builder and context of its own, then hands the outer ones its
    // errors and flags. Null means no root was made, and the reason is then in ctx.
    GameObject* BuildFromTemplate(const json& ref, const std::string& path, Transform* parent, Scene* scene) {
        if (!ref.is_string()) {
            ctx.Error(path, "expected a template path");
            return nullptr;
        }
        const std::string name = ref.get<std::string>();
        auto t = Resources::Load<Template>(name);
        if (!t) {
            const std::string why = Resources::WhyMissing("Template", name);
            ctx.Error(path, "template '" + name + "' could not be loaded" + (why.empty() ? "" : ": " + why));
            return nullptr;
        }
        auto& chain = nesting.templates;
        // Compares files, not the names used to reach them. If A includes B and B includes A, the
        // chain is A, B when A comes up again, and the message reads "A -> B -> A".
        if (auto at = std::find(chain.begin(), chain.end(), t->file); at != chain.end()) {
            std::string cycle;
            for (auto it = at; it != chain.end(); ++it)
                cycle += *it + " -> ";
            ctx.Error(path, "template '" + name + "' includes itself: " + cycle + t->file);
            return nullptr;
        }
        // The starting file takes one of the 32 places, so at most 31 templates can be open inside
        // it.
        if (static_cast<int>(chain.size()) >= MaxTemplateNesting) {
            ctx.Error(path, "templates nest more than " + std::to_string(MaxTemplateNesting) + " deep");
            return nullptr;
        }
        // The template's own references resolve inside its own instance.
        LoadContext inner(t->file);
        Builder b{inner, nesting, options, {}, {}};
        // Listed only while it is being built. Two siblings may therefore use the same template
        // without being taken for a cycle.
        chain.push_back(t->file);
        // The path starts empty because errors inside are given relative to the template's own
        // document.
        GameObject* root = b.BuildObject(t->root, "", parent, scene);
        chain.pop_back();
        if (root) inner.roots = {root};
        // Has to run before the errors are copied, since a reference that leads nowhere adds one.
        inner.ResolveDeferred();
        // The outer error sits at the "template" key and carries the inner file and path in its
        // text. Copying it also makes the outer HasErrors true, so a fault deep in a template
        // fails the whole load.
        for (auto& e : inner.Result().errors)
            ctx.Error(path, e.ToString());
        if (!root) return nullptr;
        // Inner flags are applied with ours; the instance root stays off until the end.
        for (auto& f : b.activeFlags)
            AddFlag(f.first, f.second);
        return root;
    }

    // Children first, so the whole tree wakes up once, when its root switches on.
    void ApplyActiveFlags(const std::vector<GameObject*>& roots) {
        // Roots are left out because the caller switches them on last. With flags listed as root,
        // A, A1, the reverse walk sets A1, then A, and skips root.
        const std::unordered_set<GameObject*> rootSet(roots.begin(), roots.end());
        for (auto it = activeFlags.rbegin(); it != activeFlags.rend(); ++it)
            if (!rootSet.count(it->first)) it->first->SetActive(it->second);
    }
    bool FlagOf(GameObject* go) const {
        auto it = flagIndex.find(go);
        return it == flagIndex.end() ? true : activeFlags[it->second].second;
    }
};

// Builds the JSON value while tracking the path being read, so a syntax error or
// a number out of range names where in the file it is (nlohmann's SAX interface).
class TrackingParser {
public:
    // Values are written straight into `root`, which must outlive the parser.
    explicit TrackingParser(json& root) : m_root(root) {}

    bool null() { return Place(nullptr), true; }
    bool boolean(bool v) { return Place(v), true; }
    bool number_integer(json::number_integer_t v) { return Place(v), true; }
    bool number_unsigned(json::number_unsigned_t v) { return Place(v), true; }
    bool number_float(json::number_float_t v, const json::string_t&) { return Place(v), true; }
    bool string(json::string_t& v) { return Place(std::move(v)), true; }
    bool binary(json::binary_t& v) { return Place(json::binary(std::move(v))), true; }
    bool start_object(std::size_t) {
        m_open.push_back({Place(json::object()), false, 0, {}});
        return true;
    }
    // Only remembered here; the member is created when its value arrives. If that value is
    // malformed, Path can still name the key.
    bool key(json::string_t& k) {
        m_open.back().key = std::move(k);
        return true;
    }
    bool end_object() { return m_open.pop_back(), true; }
    bool start_array(std::size_t) {
        m_open.push_back({Place(json::array()), true, 0, {}});
        return true;
    }
    bool end_array() { return m_open.pop_back(), true; }
    // The path is taken now, while m_open still shows the containers being read. Returning false
    // stops the parse.
    bool parse_error(std::size_t position, const std::string&, const json::exception& e) {
        m_error = e.what();
        m_position = position;
        m_path = Path();
        return false;
    }

    const std::string& Error() const { return m_error; }
    const std::string& ErrorPath() const { return m_path; }
    std::size_t ErrorPosition() const { return m_position; }

private:
    struct Open {
        // Points into the parent container. It stays valid while this one is open, because the
        // parent gets no new element until this one is closed.
        json* value;
        bool array;
        std::size_t count; // elements placed so far
        std::string key;   // the key being read (objects)
    };

    // Puts a finished value or a new empty container where it belongs and returns its address
    // there. With nothing open, it is the document itself. A repeated key assigns to the same
    // slot, so the last one is kept, as with the quick reader.
    json* Place(json v) {
        if (m_open.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Open& o = m_open.back();
        ++o.count;
        if (o.array) {
            o.value->push_back(std::move(v));
            return &o.value->back();
        }
        json& slot = (*o.value)[o.key];
        slot = std::move(v);
        return &slot;
    }

    // The element being read when the error struck: in the innermost list that is
    // the next element, further out the one that is open.
    std::string Path() const {
        std::string p;
        for (size_t i = 0; i < m_open.size(); ++i) {
            const Open& o = m_open[i];
            p += '/';
            if (o.array) {
                const bool innermost = i + 1 == m_open.size();
                // Place counts an element when it starts. After two finished numbers the count is
                // 2 and a broken third one is at index 2; if the third element is an open object,
                // the count is already 3, so its index is 3 - 1 = 2.
                p += std::to_string(innermost ? o.count : o.count - 1);
            } else {
                // JSON pointer escaping, one character at a time: the key "a/b" becomes "a~1b".
                for (char c : o.key) {
                    if (c == '~')
                        p += "~0";
                    else if (c == '/')
                        p += "~1";
                    else
                        p += c;
                }
            }
        }
        return p;
    }

    json& m_root;
    std::vector<Open> m_open;
    std::string m_error, m_path;
    std::size_t m_position = 0;
};

// Instantiate may run again from a component that wakes up inside it; a template
// whose component instantiates that template would recurse without end.
thread_local int g_instantiating = 0;

void DiscardTree(GameObject* go) {
    if (go) GameObject::Destroy(go);
}

// Overwrites the layers read from the file, template parts included.
void SetLayerInTree(GameObject& go, int layer) {
    go.layer = layer;
    for (Transform* child : go.transform()->Children())
        SetLayerInTree(*child->gameObject(), layer);
}

} // namespace

// On failure `out` is left as it was and an error is added to `result`; the same holds for
// ParseText.
bool ParseFile(const std::string& file, json& out, LoadResult& result) {
    std::string text;
    if (!Resources::ReadFile(file, text)) {
        result.errors.push_back({file, "", "cannot read the file"});
        return false;
    }
    return ParseText(text, file, out, result);
}

bool ParseText(const std::string& text, const std::string& file, json& out, LoadResult& result) {
    json doc;
    // Nearly every file takes the quick reader; the library's parser reads the rest and
    // says what is wrong with a broken one.
    if (JsonReader::Read(text, doc)) {
        out = std::move(doc);
        return true;
    }
    // The quick reader may leave a partial document behind when it gives up, so the second parse
    // starts from null.
    doc = json();
    TrackingParser parser(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &parser);
    } catch (const json::exception& e) {
        // An exception that gets past the handler has no recorded path, so only the file is named.
        result.errors.push_back({file, "", std::string("malformed JSON: ") + e.what()});
        return false;
    }
    if (!ok) {
        result.errors.push_back(
            {file, parser.ErrorPath(),
             "malformed JSON at byte " + std::to_string(parser.ErrorPosition()) + ": " + parser.Error()});
        return false;
    }
    out = std::move(doc);
    return true;
}

LoadResult BuildScene(const json& doc, const std::string& file, Scene& scene) {
    SceneBuild build(doc, file, scene);
    while (build.Step(std::numeric_limits<int>::max())) {
    }
    return build.Finish();
}

namespace {

// Objects a file entry makes (a template instance counts as one), for progress.
size_t CountObjects(const json& j, int depth = 0) {
    // An object with two children, one of which has a child of its own, gives 4. The depth limit
    // bounds the recursion on a deeply nested document, and an entry that isn't an object still
    // counts as 1.
    size_t n = 1;
    if (depth < MaxDepth && j.is_object() && j.contains("children") && j["children"].is_array())
        for (const json& c : j["children"])
            n += CountObjects(c, depth + 1);
    return n;
}

} // namespace

// What a build keeps between Step calls. `next` and `nextChild` say where to resume; `open` is the
// root whose children are still being added, or null between roots.
struct SceneBuild::State {
    State(const json& d, const std::string& file, Scene& s) : ctx(file), doc(d), scene(s) {}
    LoadContext ctx;
    Nesting nesting;
    // Refers to ctx and nesting, so it must stay declared after them. The references hold because
    // State lives behind a pointer and is not moved.
    Builder b{ctx, nesting, {}, {}, {}};
    const json& doc;
    Scene& scene;
    const json* objs = nullptr;
    std::vector<size_t> counts; // objects per root entry
    size_t next = 0, built = 0, total = 0;
    // A plain root with children is built as itself, then a child at a time, so one
    // big root (a town's blocks) does not make a single long frame.
    GameObject* open = nullptr;
    size_t nextChild = 0;
    json shell;
};

SceneBuild::SceneBuild(const json& doc, const std::string& file, Scene& scene)
    : m(std::make_unique<State>(doc, file, scene)) {
    m->nesting.templates.push_back(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        // objs stays null, which makes Step return false at once and Finish return this error.
        m->ctx.Error("/objects", "a scene file needs an \"objects\" list");
        return;
    }
    m->objs = &doc["objects"];
    // Counted up front so that Progress has a fixed total from the first Step on.
    for (const json& o : *m->objs)
        m->total += m->counts.emplace_back(CountObjects(o));
}

SceneBuild::~SceneBuild() = default;

bool SceneBuild::Step(int objects) {
    if (!m->objs) return false;
    size_t made = 0;
    // The limit is tested between pieces, not inside them: with `objects` 10 and unsplit roots of
    // 4, made goes 4, 8, 12 and three roots are built. Testing made == 0 ensures that each call
    // moves on, however small the limit.
    while (m->next < m->objs->size() && (made == 0 || made < size_t(std::max(objects, 1)))) {
        const size_t i = m->next;
        const json& j = (*m->objs)[i];
        const std::string path = "/objects/" + std::to_string(i);
        // A template instance, or a root without children, is built whole in one go.
        const bool split = j.is_object() && !j.contains("template") && j.contains("children") &&
                           j["children"].is_array() && !j["children"].empty();
        if (!split) {
            GameObject* go = m->b.BuildObject(j, path, nullptr, &m->scene);
            if (go) m->ctx.roots.push_back(go);
            made += m->counts[i];
            ++m->next;
            continue;
        }
        const json& kids = j["children"];
        if (!m->open) {
            // Without copying the children (a hostile file nests them deep).
            m->shell = json::object();
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "children") m->shell[it.key()] = it.value();
            // With "children" left out, BuildObject makes the root alone. The children follow in
            // later passes of the loop, in this call or the next ones.
            m->open = m->b.BuildObject(m->shell, path, nullptr, &m->scene);
            made += 1;
            m->nextChild = 0;
            if (!m->open) {
                // The children can't be built without their root, so the whole entry counts as
                // done: for a count of 5, 1 + 4.
                made += m->counts[i] - 1;
                ++m->next;
                continue;
            }
            m->ctx.roots.push_back(m->open);
        } else {
            // As deep as when built inside its root.
            DepthGuard inRoot(m->nesting.depth);
            const size_t c = m->nextChild++;
            m->b.BuildObject(kids[c], path + "/children/" + std::to_string(c), m->open->transform(),
                             &m->scene);
            // Starting at depth 1 cuts off deep nesting at the same place as the first count did,
            // so the root's 1 and its children's counts add up to counts[i].
            made += CountObjects(kids[c], 1);
        }
        if (m->nextChild >= kids.size()) {
            m->open = nullptr;
            ++m->next;
        }
    }
    m->built = std::min(m->total, m->built + made);
    return m->next < m->objs->size();
}

float SceneBuild::Progress() const {
    // An empty or missing object list has a total of 0 and reports as complete.
    return m->total ? float(m->built) / float(m->total) : 1.f;
}

// Meant to be called after Step has returned false. References are resolved before the error check
// because a failed one is an error too; only a build without errors gets its flags applied.
LoadResult SceneBuild::Finish() {
    LoadContext& ctx = m->ctx;
    if (!m->objs) return ctx.Result();
    ctx.ResolveDeferred();
    if (ctx.HasErrors()) {
        for (GameObject* go : ctx.roots)
            DiscardTree(go);
        ctx.roots.clear();
        return ctx.Result();
    }
    m->b.ApplyActiveFlags(ctx.roots);
    // By now every reference in the file is resolved. Roots switch on in file order, so the later
    // ones are still off while an earlier one wakes.
    for (GameObject* go : ctx.roots)
        go->SetActive(m->b.FlagOf(go));
    ctx.roots.clear();
    return ctx.Result();
}

GameObject* Instantiate(const Template& t, Transform* parent, LoadResult* result) {
    return Instantiate(t, parent, InstantiateOptions{}, result);
}

GameObject* Instantiate(const Template& t, Transform* parent, const InstantiateOptions& options,
                        LoadResult* result) {
    LoadContext ctx(t.file);
    // The template chain can't see this kind of recursion, since each call starts a new Nesting;
    // the per-thread counter carries over from call to call. The 33rd call inside one another
    // finds 32 and is refused.
    if (g_instantiating >= MaxTemplateNesting) {
        ctx.Error("", "templates instantiate each other more than " + std::to_string(MaxTemplateNesting) +
                          " deep (a component that instantiates its own template?)");
        if (result) *result = ctx.Result();
        Log::Error(ctx.Result().ToString());
        return nullptr;
    }
    // Held until the function returns, so it still counts while root->SetActive below wakes
    // components that may call Instantiate again.
    DepthGuard running(g_instantiating);
    Nesting nesting;
    nesting.templates.push_back(t.file);
    Builder b{ctx, nesting, options, {}, {}};
    Scene* scene = parent ? parent->gameObject()->scene() : Engine::Current().ActiveScene();
    // Without a parent or an active scene, a new scene is made and set active, so the copy has
    // somewhere to live.
    if (!scene) {
        scene = Engine::Current().CreateScene("Untitled");
        Engine::Current().SetActiveScene(scene);
    }
    GameObject* root = b.BuildObject(t.root, "", parent, scene);
    if (root) ctx.roots = {root};
    ctx.ResolveDeferred();
    // Copied after the references are resolved and before the failure branch, so the caller gets
    // the complete list either way.
    if (result) *result = ctx.Result();
    if (ctx.HasErrors() || !root) {
        Log::Error(ctx.Result().ToString());
        DiscardTree(root);
        return nullptr;
    }
    // Done before the objects switch on, so waking components find the final layer. A value
    // outside 0 to 31, such as the default -1, keeps the file's layers.
    if (options.Layer >= 0 && options.Layer < 32) SetLayerInTree(*root, options.Layer);
    b.ApplyActiveFlags({root});
    root->SetActive(b.FlagOf(root));
    return root;
}

} // namespace SceneFormat

GameObject* InstantiateTemplate(std::string_view path, Transform* parent) {
    auto t = Resources::Load<Template>(path);
    if (!t) return nullptr;
    return SceneFormat::Instantiate(*t, parent);
}

// Returns null if the template can't be loaded or built. Build errors go to the log only, since no
// LoadResult is passed on.
GameObject* InstantiateForDisplay(std::string_view path, Transform* parent, int layer) {
    auto t = Resources::Load<Template>(path);
    if (!t) return nullptr;
    SceneFormat::InstantiateOptions options;
    options.DisplayOnly = true;
    options.Layer = layer;
    return SceneFormat::Instantiate(*t, parent, options);
}

} // namespace bl

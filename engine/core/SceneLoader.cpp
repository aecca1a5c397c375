// SceneLoader.cpp: building object trees from scene and template documents.
#include "engine/core/SceneLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <map>

namespace engine {

namespace {

// ---- Reading one object ----

const Json& Member(const Json& node, const char* key) {
    // Static, so the returned reference outlives the call. A missing key and an explicit null look
    // the same to callers: "tag": null counts as no tag.
    static const Json kNull;
    auto it = node.find(key);
    return it == node.end() ? kNull : *it;
}

// Callers check that node is an object first, since it.key() has a meaning only there. Fail must
// not return: the code after such checks relies on the value being good.
void CheckKeys(const Json& node, std::initializer_list<const char*> allowed, LoadContext& ctx, const char* what) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) ctx.Fail(std::string("unknown ") + what + " key '" + it.key() + "'");
    }
}

// Sets ctx.field before each load so an error names the key being read. A key that is absent
// leaves that part of the transform as it was.
void ReadPose(const Json& node, Transform& t, LoadContext& ctx) {
    ctx.field = "position";
    if (const Json& p = Member(node, "position"); !p.is_null()) {
        Vec3 v;
        FieldCodec<Vec3>::Load(v, p, ctx, nullptr);
        t.SetLocalPosition(v);
    }
    ctx.field = "rotation";
    if (const Json& r = Member(node, "rotation"); !r.is_null()) {
        Quat q;
        FieldCodec<Quat>::Load(q, r, ctx, nullptr);
        t.SetLocalRotation(q);
    }
    // Read after "rotation", so when a document has both, the euler angles win.
    ctx.field = "euler";
    if (const Json& e = Member(node, "euler"); !e.is_null()) {
        Vec3 v;
        FieldCodec<Vec3>::Load(v, e, ctx, nullptr);
        t.SetLocalEulerAngles(v);
    }
    ctx.field = "scale";
    if (const Json& s = Member(node, "scale"); !s.is_null()) {
        Vec3 v;
        FieldCodec<Vec3>::Load(v, s, ctx, nullptr);
        t.SetLocalScale(v);
    }
    ctx.field.clear();
}

// Narrows ctx.where to this component while reading it and puts the object's own text back at the
// end, so later errors don't name the wrong component.
void ReadComponent(const Json& cj, SceneObject& obj, LoadContext& ctx, const std::string& objWhere) {
    if (!cj.is_object()) ctx.Fail("a component must be a JSON object");
    const Json& type = Member(cj, "type");
    if (!type.is_string()) ctx.Fail("a component needs a \"type\" string");
    std::string typeName = type.get<std::string>();
    const ComponentType* t = ComponentRegistry::Instance().Find(typeName);
    if (!t) ctx.Fail("unknown component type '" + typeName + "'");
    ctx.where = objWhere + ", component '" + typeName + "'";
    CheckKeys(cj, {"type", "enabled", "fields"}, ctx, "component");
    // Attached before its fields are read. That works because the batch opened by BuildBatch is
    // still open, so the component does not wake with fields half set.
    Component& c = obj.AttachComponent(t->factory(), t, t->scriptOrder);
    if (const Json& en = Member(cj, "enabled"); !en.is_null()) {
        ctx.field = "enabled";
        bool enabled = true;
        FieldCodec<bool>::Load(enabled, en, ctx, nullptr);
        c.SetEnabled(enabled);
    }
    const Json& fields = Member(cj, "fields");
    if (!fields.is_null()) {
        ctx.field.clear();
        if (!fields.is_object()) ctx.Fail("\"fields\" must be a JSON object");
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldInfo* f = t->FindField(it.key());
            // Cleared so that an unknown key is not reported under the previous field's name.
            ctx.field.clear();
            if (!f) ctx.Fail("unknown field '" + it.key() + "' of component type '" + typeName + "'");
            ctx.field = it.key();
            // The codec gets ctx as well as the value, because references can't be resolved yet:
            // ctx.refs is worked through only once the whole tree exists.
            f->load(c, *it, ctx);
        }
    }
    ctx.field.clear();
    ctx.where = objWhere;
}

// A root is added to `madeRoots` as soon as it exists, so a failure further down removes it.
SceneObject& ReadObject(const Json& node, SceneObject* parent, Scene* scene, LoadContext& ctx,
                        const std::string& source, const std::string& parentPath,
                        std::vector<SceneObject*>* madeRoots) {
    // Until the name is known, errors can only point at the source and the parent path.
    ctx.where = source;
    ctx.field.clear();
    if (!node.is_object()) ctx.Fail("an object must be a JSON object");
    const Json& name = Member(node, "name");
    if (!name.is_string()) ctx.Fail("an object under '" + parentPath + "' needs a \"name\" string");
    // A root "Board" has the path "Board"; its child "Glass" gets "Board/Glass". The path serves
    // error texts and is handed down to the children.
    std::string path = parentPath.empty() ? name.get<std::string>() : parentPath + "/" + name.get<std::string>();
    std::string objWhere = source + ": object '" + path + "'";
    ctx.where = objWhere;
    // Checked before CreateObject, so a misspelt key fails before this object exists.
    CheckKeys(node, {"name", "tag", "layer", "active", "position", "rotation", "euler", "scale", "components", "children"},
              ctx, "object");

    SceneObject& obj = World::Current().CreateObject(name.get<std::string>(), parent, scene);
    if (madeRoots) madeRoots->push_back(&obj);
    if (const Json& tag = Member(node, "tag"); !tag.is_null()) {
        if (!tag.is_string()) ctx.Fail("\"tag\" must be a string");
        obj.SetTag(tag.get<std::string>());
    }
    if (const Json& layer = Member(node, "layer"); !layer.is_null()) {
        if (layer.is_string()) {
            if (!obj.SetLayerByName(layer.get<std::string>())) ctx.Fail("unknown layer '" + layer.get<std::string>() + "'");
        } else if (layer.is_number_integer() && layer.get<int64_t>() >= 0 && layer.get<int64_t>() < Layers::kCount) {
            // The range was tested as int64_t before narrowing to int, so 4294967296 is refused
            // instead of wrapping to layer 0.
            obj.SetLayer(layer.get<int>());
        } else {
            ctx.Fail("\"layer\" must be a layer name or an index below 32");
        }
    }
    if (const Json& active = Member(node, "active"); !active.is_null()) {
        if (!active.is_boolean()) ctx.Fail("\"active\" must be true or false");
        obj.SetActive(active.get<bool>());
    }
    ReadPose(node, obj.GetTransform(), ctx);

    if (const Json& comps = Member(node, "components"); !comps.is_null()) {
        if (!comps.is_array()) ctx.Fail("\"components\" must be an array");
        for (const Json& cj : comps) ReadComponent(cj, obj, ctx, objWhere);
    }
    if (const Json& children = Member(node, "children"); !children.is_null()) {
        if (!children.is_array()) ctx.Fail("\"children\" must be an array");
        // Children pass no madeRoots: their parent owns them, so destroying the root on failure
        // takes them along. They pass no scene either, as only roots store one.
        for (const Json& ch : children) ReadObject(ch, &obj, nullptr, ctx, source, path, nullptr);
    }
    return obj;
}

// ---- References ----

SceneObject* ResolveInDocument(std::string_view path, const std::vector<SceneObject*>& roots) {
    // A leading slash searches the loaded scenes rather than this document's roots.
    if (!path.empty() && path.front() == '/') return World::Current().FindByPath(path);
    // "Board/Glass" splits into root name "Board" and rest "Glass". Plain "Board" leaves rest
    // empty, and FindChild then returns the root itself. If two roots are called "Board" and the
    // first has no "Glass", the second is tried.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (SceneObject* r : roots)
        if (r->Name() == rootName)
            if (SceneObject* o = r->FindChild(rest)) return o;
    return nullptr;
}

// Runs after the whole tree is built, so a reference may point to an object that comes later in
// the document. Errors use ref.where, because ctx.where by now names whatever was read last.
void ResolveReferences(LoadContext& ctx, const std::vector<SceneObject*>& roots) {
    for (auto& ref : ctx.refs) {
        SceneObject* target = ResolveInDocument(ref.path, roots);
        if (!target) throw SceneError(ref.where + ": unresolved reference '" + ref.path + "'");
        ref.assign(target);
    }
}

// ---- One build: a batch that leaves nothing behind when it fails ----

template <typename Build, typename Commit>
void BuildBatch(Build&& build, Commit&& commit) {
    // The order is build, resolve references, commit, all inside one open batch. Commit therefore
    // runs only when the document was read in full and every reference found its target, and
    // nothing wakes before commit is done.
    World& world = World::Current();
    std::vector<SceneObject*> roots;
    world.BeginBatch();
    try {
        LoadContext ctx;
        build(roots, ctx);
        ResolveReferences(ctx, roots);
        commit(roots);
    } catch (...) {
        // Destroyed while the batch is still open, so no half-built object wakes when it closes.
        // EndBatch must run on this path too, to match BeginBatch.
        for (SceneObject* r : roots) world.DestroyImmediate(r);
        world.EndBatch();
        throw;
    }
    world.EndBatch();
}

// Keyed by the path text as given, so two spellings of one file make two entries. Map nodes don't
// move on insertion, so a template added during another's build leaves the document being read in
// place.
std::map<std::string, Json>& TemplateCache() {
    static std::map<std::string, Json> cache;
    return cache;
}

bool gFirstLoadDone = false;

// The engine's first-scene hook runs before the first scene of the run exists, however made.
void BeginSceneLoad() {
    if (gFirstLoadDone) return;
    // Set before the event is raised, so a listener that loads a scene itself does not raise it
    // again.
    gFirstLoadDone = true;
    SceneLoader::BeforeFirstSceneLoad().Invoke();
}

// One scene's build as a batch: the old scenes go (Single) before the new one wakes, so its
// creation steps never see them; a failure unloads the half-built scene.
Scene& BuildSceneBatch(Scene& scene, LoadSceneMode mode,
                       const std::function<void(std::vector<SceneObject*>&, LoadContext&)>& build) {
    World& world = World::Current();
    try {
        // The old scenes are unloaded in the commit step, after build and references have
        // succeeded. A document that fails to read thus leaves the loaded scenes and the active
        // scene as they were.
        BuildBatch(build, [&](const std::vector<SceneObject*>&) {
            if (mode == LoadSceneMode::Single) {
                for (Scene* s : world.LoadedScenes())
                    if (s != &scene && s != &world.KeptScene()) world.UnloadScene(*s);
                world.SetActiveScene(scene);
            }
        });
    } catch (...) {
        // BuildBatch has already destroyed the listed roots; this removes the scene itself.
        world.UnloadScene(scene);
        throw;
    }
    // Raised after the batch has closed, and outside the try, so the handler above does not unload
    // the scene because of a listener.
    SceneLoader::SceneLoaded().Invoke(scene, mode);
    return scene;
}

} // namespace

// ---- Scenes ----

Scene& SceneLoader::LoadScene(const std::filesystem::path& file, LoadSceneMode mode) {
    // Parsed first: a file that can't be read throws before the first-load event is raised or a
    // scene is created.
    Json doc = ReadJsonFile(file);
    return LoadSceneJson(doc, mode, file.string());
}

Scene& SceneLoader::LoadSceneJson(const Json& doc, LoadSceneMode mode, const std::string& source) {
    BeginSceneLoad();
    World& world = World::Current();
    // Serves only the document-level checks; BuildBatch makes its own context for the objects.
    LoadContext top;
    top.where = source;
    if (!doc.is_object()) top.Fail("a scene must be a JSON object");
    CheckKeys(doc, {"name", "objects"}, top, "scene");
    const Json& name = Member(doc, "name");
    if (!name.is_string()) top.Fail("a scene needs a \"name\" string");
    const Json& objects = Member(doc, "objects");
    if (!objects.is_null() && !objects.is_array()) top.Fail("\"objects\" must be an array");

    // Created after the top-level checks, so a failure in those leaves no scene to remove. From
    // here on BuildSceneBatch cleans up.
    Scene& scene = world.CreateScene(name.get<std::string>(), source);
    return BuildSceneBatch(scene, mode, [&](std::vector<SceneObject*>& roots, LoadContext& ctx) {
        // Without "objects" the loop is skipped and the scene loads empty.
        if (objects.is_array())
            for (const Json& node : objects) ReadObject(node, nullptr, &scene, ctx, source, "", &roots);
    });
}

Scene& SceneLoader::BuildScene(const std::string& name, const std::function<void(Scene&)>& build, LoadSceneMode mode) {
    BeginSceneLoad();
    Scene& scene = World::Current().CreateScene(name);
    // On success roots stays empty and no references are queued, so the resolve step has nothing
    // to do.
    return BuildSceneBatch(scene, mode, [&](std::vector<SceneObject*>& roots, LoadContext&) {
        try {
            build(scene);
        } catch (...) {
            // What was built goes before the batch closes, so none of it wakes.
            roots = scene.RootObjects();
            throw;
        }
    });
}

void SceneLoader::UnloadScene(Scene& scene) { World::Current().UnloadScene(scene); }

Event<Scene&, LoadSceneMode>& SceneLoader::SceneLoaded() {
    // A function-local static is built on first use, so code may subscribe during static
    // initialisation.
    static Event<Scene&, LoadSceneMode> e;
    return e;
}

Event<>& SceneLoader::BeforeFirstSceneLoad() {
    static Event<> e;
    return e;
}

// Clears only the flag; listeners stay subscribed.
void SceneLoader::ResetFirstLoad() { gFirstLoadDone = false; }

// ---- Templates and clones ----

SceneObject& SceneLoader::InstantiateTemplate(const std::filesystem::path& file, SceneObject* parent,
                                              bool worldPositionStays) {
    auto& cache = TemplateCache();
    std::string key = file.string();
    auto it = cache.find(key);
    // The file is parsed before the entry is inserted, so a failed read caches nothing and the
    // next call tries again.
    if (it == cache.end()) it = cache.emplace(key, ReadJsonFile(file)).first;
    return InstantiateTemplateJson(it->second, parent, worldPositionStays, key);
}

namespace {
SceneObject& BuildObject(const Json& object, const std::string& source,
                         const std::function<void(SceneObject&)>& place) {
    // Set by the build step and read by the commit step, which runs only if the build succeeded,
    // so it is not null there.
    SceneObject* made = nullptr;
    BuildBatch(
        [&](std::vector<SceneObject*>& roots, LoadContext& ctx) {
            // Built as a root so the pose reads as written, then placed.
            made = &ReadObject(object, nullptr, nullptr, ctx, source, "", &roots);
        },
        [&](const std::vector<SceneObject*>&) { place(*made); });
    return *made;
}
} // namespace

SceneObject& SceneLoader::InstantiateTemplateJson(const Json& object, SceneObject* parent, bool worldPositionStays,
                                                  const std::string& source) {
    // With an unrotated, unscaled parent at (5,0,0) and a template at (1,0,0), the object ends at
    // world (6,0,0), or at (1,0,0) with worldPositionStays.
    return BuildObject(object, source, [&](SceneObject& o) {
        if (parent) (void)o.SetParent(parent, worldPositionStays);  // a new root is never its parent's ancestor
    });
}

// Must not run during a template build, which reads the cached document by reference.
void SceneLoader::ClearTemplateCache() { TemplateCache().clear(); }

namespace {
// Copies through the registered fields; `place` poses the copy before it wakes.
SceneObject& CopyOf(const SceneObject& original, const std::function<void(SceneObject&)>& place) {
    // Copying goes through a document, so a clone is built by the same steps as a template.
    Json doc = SceneLoader::SaveObject(original);
    return BuildObject(doc, "copy of '" + original.Path() + "'", [&](SceneObject& o) {
        // Renamed only now, after references are resolved: paths inside the document start with
        // the original root name and would not match "(Clone)".
        o.SetName(original.Name() + "(Clone)");
        place(o);
    });
}

// Call after parenting, since the local scale is worked out from the current parent. A wanted
// scale of 6 under a parent scale of 2 gives 3; a parent scale of 0 gives 0 instead of a division
// by zero.
void SetWorldPose(SceneObject& o, Vec3 pos, Quat rot, Vec3 scale) {
    Transform& t = o.GetTransform();
    t.SetPositionAndRotation(pos, rot);
    Vec3 ps = o.Parent() ? o.Parent()->GetTransform().LossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    t.SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
}
} // namespace

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent, bool worldPositionStays) {
    // The copy is built as a root from the original's local pose, so the world pose has to be
    // taken from the original. Without worldPositionStays, an original at local (1,0,0) under a
    // parent at (5,0,0) yields a parentless copy at world (1,0,0).
    const Transform& from = original.GetTransform();
    Vec3 pos = from.Position();
    Quat rot = from.Rotation();
    Vec3 scale = from.LossyScale();
    return CopyOf(original, [&](SceneObject& o) {
        if (parent) (void)o.SetParent(parent, false);  // a copy is a new root
        if (worldPositionStays) SetWorldPose(o, pos, rot, scale);
    });
}

SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    return CopyOf(original, [&](SceneObject& o) {
        if (parent) (void)o.SetParent(parent, false);  // a copy is a new root
        // Set after parenting, so the given pose holds in world space. Scale is untouched: the
        // copy keeps the original's local scale.
        o.GetTransform().SetPositionAndRotation(position, rotation);
    });
}

} // namespace engine

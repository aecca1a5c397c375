// SceneSaver.cpp: writing object trees back to documents, and JSON file reading and writing.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

// A null target yields nullopt instead of an empty string. Any other target gets the text from
// ctx.pathOf, so its form depends on the roots the context was built for.
std::optional<std::string> RefPathToJson(const SceneObject* target, const SaveContext& ctx) {
    if (!target) return std::nullopt;
    return ctx.pathOf(*target);
}

namespace {

// ---- Writing one object ----

Json WriteObject(const SceneObject& o, const SaveContext& ctx) {
    Json node = Json::object();
    node["name"] = o.Name();
    // Tag, layer and active state are written only when they differ from "Untagged", 0 and true,
    // so a reader must assume those values for missing keys. The pose is written every time.
    if (o.Tag() != "Untagged") node["tag"] = o.Tag();
    if (o.Layer() != 0) {
        std::string layerName = Layers::LayerToName(o.Layer());
        // A layer without a name is stored as its number, so the reference to it is not lost.
        node["layer"] = layerName.empty() ? Json(o.Layer()) : Json(layerName);
    }
    if (!o.ActiveSelf()) node["active"] = false;
    const Transform& t = o.GetTransform();
    node["position"] = FieldCodec<Vec3>::Save(t.LocalPosition(), ctx, nullptr);
    node["rotation"] = FieldCodec<Quat>::Save(t.LocalRotation(), ctx, nullptr);
    node["scale"] = FieldCodec<Vec3>::Save(t.LocalScale(), ctx, nullptr);

    Json comps = Json::array();
    for (auto& c : o.Components()) {
        // Checked before the type, so an unregistered component that is already being destroyed
        // does not make the save throw.
        if (c->IsDestroying()) continue;
        const ComponentType* type = c->Type();
        const Component& component = *c;  // typeid of a plain reference: no call inside typeid
        if (!type)
            throw SceneError("object '" + o.Path() + "': component " + ComponentTypeName(typeid(component)) +
                             " is not registered, so it cannot be saved or copied");
        Json cj = Json::object();
        cj["type"] = type->name;
        if (!c->Enabled()) cj["enabled"] = false;
        Json fields = Json::object();
        for (auto& f : type->fields) fields[f.name] = f.save(*c, ctx);
        if (!fields.empty()) cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) node["components"] = std::move(comps);

    Json children = Json::array();
    for (SceneObject* ch : o.Children())
        if (!ch->IsDestroying()) children.push_back(WriteObject(*ch, ctx));
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

// References inside the written roots are written from those roots; others absolutely.
SaveContext ContextFor(std::vector<const SceneObject*> roots) {
    SaveContext ctx;
    ctx.pathOf = [roots](const SceneObject& target) -> std::string {
        for (const SceneObject* r : roots) {
            // The first root that is the target or one of its ancestors wins.
            if (&target != r && !target.IsChildOf(*r)) continue;
            std::string path = target.Name();
            // Ends at r because the test above proved r is the target or above it. For Gun under
            // Hull under root Ship, path grows from "Gun" to "Hull/Gun" to "Ship/Hull/Gun"; for
            // Ship itself the loop does not run.
            for (const SceneObject* up = &target; up != r;) {
                up = up->Parent();
                path = up->Name() + "/" + path;
            }
            return path;
        }
        return "/" + target.Path();
    };
    return ctx;
}

} // namespace

Json SceneLoader::SaveObject(const SceneObject& root) { return WriteObject(root, ContextFor({&root})); }

Json SceneLoader::SaveScene(const Scene& scene) {
    std::vector<const SceneObject*> roots;
    for (SceneObject* r : scene.RootObjects())
        if (!r->IsDestroying()) roots.push_back(r);
    // One context covers all roots, so a reference from one root's tree into another's is written
    // from that other root's name, without a leading slash.
    SaveContext ctx = ContextFor(roots);
    Json doc = Json::object();
    doc["name"] = scene.Name();
    Json objects = Json::array();
    for (const SceneObject* r : roots) objects.push_back(WriteObject(*r, ctx));
    doc["objects"] = std::move(objects);
    return doc;
}

// ---- Files ----

Json SceneLoader::ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError("cannot read '" + file.string() + "'");
    std::stringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        throw SceneError("'" + file.string() + "' is not valid JSON: " + e.what());
    }
}

// The text goes to a temporary file that is then renamed over the target, so a failed write leaves
// the old file as it was.
void SceneLoader::WriteJsonFile(const std::filesystem::path& file, const Json& doc) {
    // Built before anything is opened, so a dump that throws leaves nothing on disk.
    std::string text = doc.dump(2) + "\n";
    std::filesystem::path tmp = file;
    // Appends to the full name: "a/level.json" becomes "a/level.json.tmp". Staying in the same
    // directory lets rename replace the target without crossing file systems.
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw SceneError("cannot write '" + tmp.string() + "': " + std::strerror(errno));
    size_t done = 0;
    while (done < text.size()) {
        // A write may take fewer bytes than asked. With 10000 bytes and a first result of 4096,
        // the next call starts at 4096 with 5904 left.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) {
            // Saved first because close and unlink may overwrite errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw SceneError("cannot write '" + tmp.string() + "': " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even when fsync failed; the other order
    // would leak the descriptor.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SceneError("cannot replace '" + file.string() + "': " + std::strerror(err));
    }
}

} // namespace engine

#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Engine {

class Host;
class SceneObject;

// One loaded scene: a name and its root objects. Objects of a scene that is still being built get
// their hooks only once the whole scene is built.
class Scene {
public:
    Scene(Host& host, std::string name, int handle);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name; }
    int Handle() const { return handle; }
    bool IsLoaded() const { return loaded; }
    Host& GetHost() const { return host; }

    SceneObject& CreateObject(std::string objectName);
    std::vector<SceneObject*> RootObjects() const;

private:
    friend class Host;
    friend class SceneManager;
    friend class SceneObject;

    void MarkLoaded();

    Host& host;
    std::string name;
    int handle;
    bool loaded = false;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

}  // namespace Velmor::Engine

#pragma once
// The resource manager: resource groups read from the manifest, loaded on
// request. Here yet: its life with the application, which makes it and
// deletes it; the manifest and the loading join with the resource issue.
namespace Vivra {

class VivraAppBase;

class ResourceManager {
public:
    explicit ResourceManager(VivraAppBase* app);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    virtual ~ResourceManager();

    VivraAppBase* application;
};

} // namespace Vivra

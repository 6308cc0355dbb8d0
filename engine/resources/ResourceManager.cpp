#include "engine/resources/ResourceManager.h"

namespace Vivra {

ResourceManager::ResourceManager(VivraAppBase* app) : application(app) {}

ResourceManager::~ResourceManager() = default;

} // namespace Vivra

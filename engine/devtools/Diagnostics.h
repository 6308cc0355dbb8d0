#pragma once
// The developer keys' reports on the application's images, sounds and 3D
// state: the "Video Stats" text and the image dump, an HTML page with every
// registered image's memory use and a picture of it.
#include <string>

namespace Vivra {

class VivraAppBase;

// 3D mode and verdict, counts of images and sounds, video and texture
// memory, and the textures of each format, in lines ending in "\r\n".
std::string GetVideoStatsText(VivraAppBase& app);

// Replaces the writable folder's "_dump" (links inside are removed, never
// followed) with "imagelist.html", "img%04d.png" and "thumb%04d.jpg" per
// image, largest first. False when the page could not be written.
bool DumpImageList(VivraAppBase& app);

// The name of a texture format code ("A8R8G8B8" for 1, ..., "" for others).
const char* TextureFormatName(int format);

} // namespace Vivra

#pragma once
// The resource manager: every image, sound and font the XML resource
// manifests declare, by id and by group. Groups load one resource per call,
// so that a loading screen can show progress between them; the loaded
// objects are then handed out by id and stay owned here.
//
// The first error of an operation is recorded as text (Fail); the Require
// operations throw ResourceManagerException when a resource is missing. The
// manager takes no lock: one thread reads manifests and loads at a time.
//
// The manifest format (ResourceManifest.cpp):
//
//   <ResourceManifest>
//     <Resources id="Init">
//       <SetDefaults path="images\" idprefix="IMAGE_"/>
//       <Image path="Button_Up.png" alphaimage="Button_Up_a.png" rows="2"/>
//       <Sound id="CLICK" path="sounds\click.ogg" volume="0.5" pan="-200"/>
//       <Font id="SMALL" path="!sys:DejaVu Sans" size="12" bold="1"/>
//     </Resources>
//   </ResourceManifest>
//
// Paths keep the spelling they are written with and go to the file layer as
// they stand. rows and cols must lie between 1 and the largest image side.
#include "engine/images/Image.h"
#include "engine/images/SharedImage.h"

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Vivra {

class Font;
class Image;
class MemoryImage;
class VivraAppBase;
class XMLParser;
struct XMLItem;

class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : errorText(std::move(text)) {}
    const char* what() const noexcept override { return errorText.c_str(); }

    std::string errorText;
};

class ResourceManager {
public:
    enum ResType : int32_t { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

    // Every attribute of a declaration, by name.
    using Attributes = std::map<std::u16string, std::u16string>;

    class BaseRes {
    public:
        explicit BaseRes(int32_t resType) : type(resType) {}
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes();
        // Frees the loaded object; the declaration stays.
        virtual void DeleteResource();

        int32_t type;
        std::string id;
        std::string group;
        // After the defaults are applied; special paths begin with '!'.
        std::string path;
        Attributes attributes;
        // "!program": the program makes this object; the manager never loads it.
        bool fromProgram = false;
    };

    class ImageRes : public BaseRes {
    public:
        ImageRes() : BaseRes(ResType_Image) {}
        void DeleteResource() override;

        SharedImageHandle image;
        std::string alphaImagePath;
        std::string alphaGridPath;
        std::string variant;
        bool alpha = true;  // kept for other readers; loading does not use it
        bool palettize = true;
        bool a4r4g4b4 = false;
        bool a8r8g8b8 = false;
        bool surface = false;
        bool noBits = false;
        bool minSubdivide = false;
        int32_t rows = 1;
        int32_t cols = 1;
        uint32_t alphaColor = 0xFFFFFF;
        ImageAnimation animation;
    };

    class SoundRes : public BaseRes {
    public:
        explicit SoundRes(VivraAppBase* app) : BaseRes(ResType_Sound), application(app) {}
        // Frees the sound slot in the application's sound manager.
        void DeleteResource() override;

        VivraAppBase* application;
        int32_t soundId = -1;
        double volume = -1.0;  // below 0: the sound's own volume stays
        int32_t pan = 0;
    };

    class FontRes : public BaseRes {
    public:
        FontRes();
        ~FontRes() override;
        void DeleteResource() override;

        std::unique_ptr<Font> font;
        // The strip an image font was cut from (fonts with an image path);
        // a "!ref:" copy of such a font shares it, as its glyphs lie there.
        std::shared_ptr<MemoryImage> stripImage;
        std::string imagePath;
        std::string tags;
        bool sysFont = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool shadow = false;  // accepted and stored; it changes nothing
        int32_t pointSize = 0;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;

    explicit ResourceManager(VivraAppBase* app);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The manifest readers (ResourceManifest.cpp); a subclass may extend the
    // format. Each answers false once an error is recorded.
    //
    // The attributes every declaration has, then the record entered under its
    // id in map. Takes res: on failure it is deleted.
    virtual bool ReadCommonAttributes(XMLItem& element, BaseRes* res, ResMap& map);
    virtual bool ReadSoundAttributes(XMLItem& element);
    virtual bool ReadImageAttributes(XMLItem& element);
    virtual bool ReadFontAttributes(XMLItem& element);
    virtual bool ApplyDefaultsElement(XMLItem& element);
    // The children of one Resources element, up to its end.
    virtual bool ReadGroupElements();

    // Frees the loaded objects of the group; its declarations stay.
    virtual void UnloadGroup(const std::string& group);
    // DeleteResource on every record of the map in the group (an empty name:
    // every record).
    virtual void UnloadGroupFromMap(ResMap& map, const std::string& group);

    virtual bool LoadImageResource(ImageRes* res);
    virtual bool LoadFontResource(FontRes* res);
    virtual bool LoadSoundResource(SoundRes* res);

    // Deletes every loaded object, then every record.
    virtual ~ResourceManager();

    // Loads the next resource of the current group that is not loaded; false
    // on an error, when none is left, or when no group is current.
    virtual bool LoadNextInGroup();
    // Called after each successful load.
    virtual void OnResourceLoaded(BaseRes* res);
    // Clears the error and starts the group (empty when never declared).
    virtual void BeginGroupLoad(const std::string& group);
    // The whole group; true (and the group counted as loaded) without error.
    virtual bool LoadGroup(const std::string& group);

    // The loaded resource of that id, else ResourceManagerException carrying
    // the error text (an earlier pending error when there is one).
    virtual SharedImageHandle RequireImage(const std::string& id);
    virtual int32_t RequireSound(const std::string& id);
    virtual Font* RequireFont(const std::string& id);

    // Reads one manifest; false when an error was recorded.
    bool ParseResourcesFile(const std::string& fileName);
    // Records text as the error unless one is recorded already; while a
    // manifest is read, the line and the file are added. Always false.
    bool Fail(const std::string& text);
    std::string GetErrorText() const { return m_error; }
    bool HadError() const { return m_hasFailed; }

    // The record's handle, loaded or not; empty for an undeclared id.
    SharedImageHandle LookupImage(const std::string& id);
    // Null when not declared or not loaded.
    Font* LookupFont(const std::string& id);
    // The group's declarations, without the ones the program makes itself.
    int32_t CountGroupResources(const std::string& group);
    bool IsGroupLoaded(const std::string& group);

    // Tests and tools look inside.
    const ResMap& Images() const { return m_imageMap; }
    const ResMap& Sounds() const { return m_soundMap; }
    const ResMap& Fonts() const { return m_fontMap; }

    VivraAppBase* application;

protected:
    std::set<std::string> m_loadedGroups;
    ResMap m_imageMap;
    ResMap m_soundMap;
    ResMap m_fontMap;
    XMLParser* m_xmlParser = nullptr;  // only while a manifest is read
    std::string m_error;
    bool m_hasFailed = false;
    std::string m_currentGroup;
    std::string m_defaultPath;
    std::string m_defaultIdPrefix;
    bool m_hadAlreadyDefinedError = false;
    std::map<std::string, ResList> m_groups;
    ResList* m_currentList = nullptr;
    ResList::iterator m_position;

private:
    // The elements of one manifest after its first one.
    void ReadManifestBody();
    // The start element of a Resources group, then its children.
    bool ReadGroup(XMLItem& element);
    // The alpha image and the alpha grid merged into a new image; false
    // (with the error recorded) when a file is missing or of another size.
    bool MergeAlphaFiles(ImageRes* res, MemoryImage* image);
    // Everything that knows image fonts (ResourceImageFonts.cpp): the fonts
    // cut from an image strip or described by a descriptor file, and the
    // last step of every font load, which enables an image font's tags
    // before the record takes the font.
    bool LoadStripFont(FontRes* res);
    bool LoadDescriptorFont(FontRes* res);
    bool AdoptFont(FontRes* res, std::unique_ptr<Font> font);
};

} // namespace Vivra

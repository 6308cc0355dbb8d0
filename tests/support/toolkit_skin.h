#pragma once
// The toolkit's fixture skin (tests/data/toolkit6): made the main skin for
// one scope, over a resource list whose resources the test program makes
// itself, each declared with the path "!program": an image gets w × h pixels
// in the colour argb (attributes of its declaration), a font is the
// fixed-metric fake font. The skin settings and the main skin are put back
// at the end of the scope.
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/brisko/skin.h"
#include "engine/images/MemoryImage.h"
#include "support/fake_font.h"
#include "support/test_paths.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class ToolkitSkin {
public:
    explicit ToolkitSkin(const std::string& folder = "toolkit6")
        : m_skin_file(nelvo::brisko::skin_file()), m_texts_file(nelvo::brisko::skin_texts_file()),
          m_resources_file(nelvo::brisko::resources_file()), resources(nullptr)
    {
        const std::string data = std::string(BRANNOC_TEST_DATA) + "/" + folder;
        nelvo::brisko::set_resources_file(data + "/resources.xml");
        nelvo::brisko::set_skin_file((data + "/skin.xml").c_str());
        nelvo::brisko::set_skin_texts_file((data + "/texts.xml").c_str());
        skin = &nelvo::brisko::create_skin(&resources);
        for (const auto& [id, record] : resources.Images())
            make_image(static_cast<Vivra::ResourceManager::ImageRes&>(*record));
        for (const auto& [id, record] : resources.Fonts()) {
            auto font = std::make_unique<FakeFont>();
            fonts.push_back(font.get());
            static_cast<Vivra::ResourceManager::FontRes&>(*record).font = std::move(font);
        }
    }
    ~ToolkitSkin()
    {
        nelvo::brisko::destroy_skin();
        nelvo::brisko::set_resources_file(m_resources_file);
        nelvo::brisko::set_skin_file(m_skin_file.c_str());
        nelvo::brisko::set_skin_texts_file(m_texts_file.c_str());
    }
    ToolkitSkin(const ToolkitSkin&) = delete;
    ToolkitSkin& operator=(const ToolkitSkin&) = delete;

    // The fake font of the resource id.
    FakeFont& font(const std::string& id)
    {
        return static_cast<FakeFont&>(*static_cast<Vivra::ResourceManager::FontRes&>(*resources.Fonts().at(id)).font);
    }

private:
    static unsigned long number(const Vivra::ResourceManager::BaseRes& record, const char16_t* name)
    {
        const auto found = record.attributes.find(name);
        if (found == record.attributes.end())
            throw std::runtime_error("resource " + record.id + " has no size or colour");
        return std::stoul(std::string(found->second.begin(), found->second.end()), nullptr, 0);
    }

    static void make_image(Vivra::ResourceManager::ImageRes& record)
    {
        const int w = int(number(record, u"w"));
        const int h = int(number(record, u"h"));
        const std::uint32_t argb = std::uint32_t(number(record, u"argb"));
        auto* image = new Vivra::MemoryImage;
        std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h), argb);
        image->SetPixels(pixels.data(), w, h, true);
        record.image.ownsImage = true;
        record.image = image;
    }

    std::string m_skin_file;
    std::string m_texts_file;
    std::string m_resources_file;

public:
    nelvo::brisko::ResourceManager resources;
    nelvo::brisko::Skin* skin = nullptr;
    std::vector<FakeFont*> fonts;
};

} // namespace testing_support

#pragma once
// A mask: a piece of an object picture that the level designer cut out by
// painting an alpha value per pixel over a rectangle of the picture. Attached
// to the descriptions reader it becomes a static object of its own, with a
// presentation of its own, that levels place like any described object.
//
// While the level editor is off every mask is shrunk to the smallest
// rectangle that holds its painted pixels; while it is on, every mask is
// expanded to its whole source picture so that any pixel can be painted.
//
//     auto mask = std::make_shared<MaskData>(reader.unique_mask_name("vase"), junction,
//                                            "vase.png", source_position);
//     mask->expand();   // the editor paints expanded masks
//     mask->attach(reader);
//     reader.add_mask(mask);
#include "logic/objs_data_manager.h"
#include "nelvo/io/object.h"
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Image;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brannoc::core {

class ObjsDataReader;

class MaskData : public nelvo::io::Object {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::core::MaskData";

    using Point = nelvo::math::Vector2f;

    // Paint modes.
    static constexpr int raise = 0;  // only ever makes a pixel more opaque
    static constexpr int lower = 1;  // only ever makes it more transparent

    // Empty names, zero points, an empty rectangle, no pictures.
    MaskData() = default;
    // The editor's new mask: nothing painted yet.
    MaskData(std::string name, Point junction_point, std::string source_name,
             Point source_position);
    // Copies every field; the pictures are shared.
    MaskData(const MaskData&) = default;
    MaskData& operator=(const MaskData&) = default;
    ~MaskData() override = default;

    // Binds the mask to reader and makes it an object of the game: a static
    // description and a presentation under the mask's name (replacing any),
    // the source picture loaded, then the mask shrunk. A source that cannot
    // be loaded leaves the rectangle, bits and picture as they were, so the
    // mask is written back unchanged; a warning names the mask and the source.
    void attach(ObjsDataReader& reader);

    // Cuts the rectangle down to the painted pixels (an unpainted mask gives
    // the empty rectangle at the old rectangle's far corner), rebuilds the
    // picture and moves the presentation's junction point with the corner.
    // Without a source picture nothing changes.
    void shrink();
    // Makes the rectangle the whole source picture, the painted bytes kept in
    // place. Without a source picture nothing changes.
    void expand();
    // The rectangle of the source picture with its alpha replaced by the bits.
    void rebuild_image();
    // Sets the alpha of the pixel under point (level coordinates) to value:
    // mode raise only when that is above the pixel's, lower only when below.
    // Grows the bounds of the presentation in descriptions. Only an expanded
    // mask is painted; anything else changes nothing.
    void paint(const logic::ObjsDataManager& descriptions, nelvo::math::Vector2<int> point,
               std::uint8_t value, int mode);

    // The record: version 0, name, junction point, source name and position,
    // source size, bits (count, bytes), rectangle corner and size. What is
    // written is the shrunk mask. Reading fails the stream when the bits do
    // not fill the rectangle exactly.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    ObjsDataReader* reader() const { return m_reader; }
    const std::string& name() const { return m_name; }
    Point junction_point() const { return m_junction_point; }
    const std::string& source_name() const { return m_source_name; }
    Point source_position() const { return m_source_position; }
    std::uint32_t source_width() const { return m_source_width; }
    std::uint32_t source_height() const { return m_source_height; }
    // Row by row: byte (x, y) of the rectangle is at x + y × rect_width().
    const std::vector<std::uint8_t>& bits() const { return m_bits; }
    std::int32_t rect_x() const { return m_rect_x; }
    std::int32_t rect_y() const { return m_rect_y; }
    std::uint32_t rect_width() const { return m_rect_width; }
    std::uint32_t rect_height() const { return m_rect_height; }
    const std::shared_ptr<Vivra::Image>& source_image() const { return m_source_image; }
    const std::shared_ptr<Vivra::MemoryImage>& image() const { return m_image; }
    // Covers its whole source picture, with a picture of that size.
    bool expanded() const;

private:
    struct Cut {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> bits;
    };
    // The rectangle and bits that shrinking gives.
    Cut shrunk() const;
    // The presentation's junction point: the mask's less the rectangle's
    // corner in level coordinates.
    void update_junction_point();

    ObjsDataReader* m_reader = nullptr;
    std::string m_name;
    Point m_junction_point;
    std::string m_source_name;
    Point m_source_position;
    std::uint32_t m_source_width = 0;
    std::uint32_t m_source_height = 0;
    std::vector<std::uint8_t> m_bits;
    std::int32_t m_rect_x = 0;
    std::int32_t m_rect_y = 0;
    std::uint32_t m_rect_width = 0;
    std::uint32_t m_rect_height = 0;
    std::shared_ptr<Vivra::Image> m_source_image;
    std::shared_ptr<Vivra::MemoryImage> m_image;
};

} // namespace nelvo::brannoc::core

/*
 * Keeps a mask as one byte per pixel over a rectangle of its source picture, and builds from both
 * an image whose alpha is the mask. attach enters the mask in the reader's data, loads the source
 * picture and shrinks the rectangle to the painted part. expand widens it to the whole picture,
 * which paint needs, and shrink cuts it back. Both rebuild the image and move the presentation's
 * junction point, because these depend on the rectangle. write stores the shrunk form, and read
 * refuses a record whose bits do not fill its rectangle.
 */
#include "Core/mask_data.h"

#include "Core/objs_data_reader.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "nelvo/math/box.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace nelvo::brannoc::core {

namespace {

nelvo::Factory<MaskData> mask_data_factory;

// Bytes of a count the record gave: never more than the stream still holds,
// and read in pieces where the stream cannot tell, so memory only grows with
// bytes that really arrive.
bool read_bytes(nelvo::io::IStream& stream, std::uint32_t count, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const nelvo::io::StreamPos left = stream.remaining();
    // A negative remaining() means the length is unknown; a false count then shows only when a
    // read below fails.
    if (left >= 0 && count > left) {
        stream.set_state(nelvo::io::Stream::eof | nelvo::io::Stream::fail);
        return false;
    }
    constexpr std::size_t piece = 64 * 1024;
    while (bytes.size() < count) {
        const std::size_t done = bytes.size();
        // A count of 150,000 is read as 65,536, 65,536 and 18,928 bytes.
        const std::size_t step = std::min<std::size_t>(piece, count - done);
        bytes.resize(done + step);
        if (!stream.read(bytes.data() + done, step)) {
            // Drops the piece that did not arrive whole, so bytes holds only complete pieces.
            bytes.resize(done);
            return false;
        }
    }
    return true;
}

void write_bytes(nelvo::io::OStream& stream, const std::vector<std::uint8_t>& bytes)
{
    const std::size_t size = bytes.size();
    // A size equal to the mark could not be told from the mark itself, so from there on the mark
    // goes first and the size follows it.
    if (size >= nelvo::io::long_count_mark) {
        stream.write_u32(nelvo::io::long_count_mark);
        stream.write_u32(static_cast<std::uint32_t>(size));
    } else {
        stream.write_u32(static_cast<std::uint32_t>(size));
    }
    if (size > 0)
        stream.write(bytes.data(), size);
}

// A float position as the whole pixel it starts in (toward zero); false when
// it has none.
bool truncated(float value, std::int64_t& result)
{
    // The range is checked before the cast, because converting a NaN or a float too large for the
    // integer type is undefined. 12.7 gives 12 and -0.5 gives 0.
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0f)
        return false;
    result = static_cast<std::int64_t>(value);
    return true;
}

} // namespace

MaskData::MaskData(std::string name, Point junction_point, std::string source_name,
                   Point source_position)
    : m_name(std::move(name)),
      m_junction_point(junction_point),
      m_source_name(std::move(source_name)),
      m_source_position(source_position)
{
}

void MaskData::attach(ObjsDataReader& reader)
{
    // Only the address is kept, and update_junction_point goes through it on every later shrink or
    // expand, so the reader must still exist then.
    m_reader = &reader;
    // The object and its presentation are entered under the mask's name before the picture is
    // loaded, so both exist even when loading fails. Entries already under that name are replaced.
    ObjsDataReader::Data& data = *reader.data();
    auto obj = std::make_shared<logic::StaticObjData>();
    obj->name = m_name;
    obj->group = "Others";
    obj->presentation = m_name;
    data.objects[m_name] = std::move(obj);
    auto presentation = std::make_shared<logic::PresentationData>();
    presentation->file_name = m_name;
    data.presentations[m_name] = std::move(presentation);

    std::shared_ptr<Vivra::Image> source = reader.load_obj_image(m_source_name, true);
    if (!source || source->CelWidth() <= 0 || source->CelHeight() <= 0) {
        // Nothing to take a size from: the mask stays as it came, and is
        // written back so, until its picture is there again.
        nelvo::log_warning << "Mask '" << m_name << "': its source picture '" << m_source_name
                           << "' cannot be loaded" << std::endl;
        return;
    }
    m_source_image = std::move(source);
    // The picture's present size takes the place of the one read from the record; expand and
    // expanded() go by it.
    m_source_width = static_cast<std::uint32_t>(m_source_image->CelWidth());
    m_source_height = static_cast<std::uint32_t>(m_source_image->CelHeight());
    shrink();
}

// Finds the smallest rectangle around the non-zero bytes and copies it out without changing the
// mask, so write can use it in the expanded state too. For a 4 by 3 rectangle at (10, 20) with
// bytes set only at (1, 1) and (2, 1), the cut lies at (11, 21) and is 2 by 1.
MaskData::Cut MaskData::shrunk() const
{
    const std::size_t width = m_rect_width;
    const std::size_t height = m_rect_height;
    // left and top start beyond the far edge and right and bottom at 0, so the first set byte
    // replaces all four. right and bottom are exclusive, so right stays 0 only when no byte is
    // set.
    std::size_t left = width, top = height, right = 0, bottom = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = m_bits.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = y + 1;
        }
    }
    Cut cut;
    if (right == 0) {
        // Nothing painted: the empty rectangle at the far corner.
        left = right = width;
        top = bottom = height;
    }
    cut.x = static_cast<std::int32_t>(m_rect_x + static_cast<std::int64_t>(left));
    cut.y = static_cast<std::int32_t>(m_rect_y + static_cast<std::int64_t>(top));
    cut.width = static_cast<std::uint32_t>(right - left);
    cut.height = static_cast<std::uint32_t>(bottom - top);
    cut.bits.reserve(cut.width * std::size_t(cut.height));
    for (std::size_t y = top; y < bottom; ++y) {
        const std::uint8_t* row = m_bits.data() + y * width;
        cut.bits.insert(cut.bits.end(), row + left, row + right);
    }
    return cut;
}

void MaskData::shrink()
{
    if (!m_source_image)
        return;
    Cut cut = shrunk();
    m_rect_x = cut.x;
    m_rect_y = cut.y;
    m_rect_width = cut.width;
    m_rect_height = cut.height;
    m_bits = std::move(cut.bits);
    // Comes after the rectangle and bits are in place, since both the image and the junction point
    // are worked out from them.
    rebuild_image();
    update_junction_point();
}

void MaskData::expand()
{
    if (!m_source_image)
        return;
    const std::size_t width = m_source_width;
    const std::size_t height = m_source_height;
    // Whatever lay outside the old rectangle starts as 0, unpainted. For a rectangle at (10, 20),
    // byte (1, 2) moves to (11, 22), index 11 + 22 × width.
    std::vector<std::uint8_t> bits(width * height, 0);
    // A rectangle read from a file may reach beyond a picture that changed
    // since: what lies outside has no place and is dropped.
    for (std::size_t y = 0; y < m_rect_height; ++y) {
        const std::int64_t to_y = m_rect_y + static_cast<std::int64_t>(y);
        if (to_y < 0 || to_y >= static_cast<std::int64_t>(height))
            continue;
        for (std::size_t x = 0; x < m_rect_width; ++x) {
            const std::int64_t to_x = m_rect_x + static_cast<std::int64_t>(x);
            if (to_x < 0 || to_x >= static_cast<std::int64_t>(width))
                continue;
            bits[static_cast<std::size_t>(to_x) + static_cast<std::size_t>(to_y) * width] =
                m_bits[x + y * m_rect_width];
        }
    }
    // Replaced only now, because the copy above still reads the old bits with the old rectangle
    // width as its row length.
    m_bits = std::move(bits);
    m_rect_x = 0;
    m_rect_y = 0;
    m_rect_width = m_source_width;
    m_rect_height = m_source_height;
    rebuild_image();
    update_junction_point();
}

void MaskData::rebuild_image()
{
    // Works on a new picture and swaps it in at the end, so a holder of the earlier m_image keeps
    // the old pixels.
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(static_cast<std::int32_t>(m_rect_width), static_cast<std::int32_t>(m_rect_height));
    image->ClearPixels();
    if (m_source_image) {
        // Only the part of the rectangle that lies inside the picture can be
        // copied; the rest stays black.
        const std::int64_t left = std::max<std::int64_t>(m_rect_x, 0);
        const std::int64_t top = std::max<std::int64_t>(m_rect_y, 0);
        const std::int64_t right =
            std::min<std::int64_t>(std::int64_t(m_rect_x) + m_rect_width, m_source_image->Width());
        const std::int64_t bottom =
            std::min<std::int64_t>(std::int64_t(m_rect_y) + m_rect_height, m_source_image->Height());
        if (right > left && bottom > top) {
            Vivra::Graphics graphics(image.get());
            graphics.DrawImage(m_source_image.get(), static_cast<std::int32_t>(left - m_rect_x),
                               static_cast<std::int32_t>(top - m_rect_y),
                               Vivra::IntRect(static_cast<std::int32_t>(left),
                                              static_cast<std::int32_t>(top),
                                              static_cast<std::int32_t>(right - left),
                                              static_cast<std::int32_t>(bottom - top)));
        }
    }
    image->SetTransparencyHints(true, true);
    // The mask byte goes into the top byte after the drawing, replacing the alpha there and
    // keeping the colour in the lower 24 bits.
    if (std::uint32_t* pixels = image->Pixels()) {
        // The smaller count is the limit, so neither the bits nor the pixels are overrun if their
        // sizes differ.
        const std::size_t count = std::min(m_bits.size(), m_rect_width * std::size_t(m_rect_height));
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | (std::uint32_t(m_bits[i]) << 24);
    }
    image->NotifyBitsChanged();
    m_image = std::move(image);
}

void MaskData::update_junction_point()
{
    // Before attach there is no presentation to update.
    if (!m_reader)
        return;
    const auto& presentations = m_reader->data()->presentations;
    const auto found = presentations.find(m_name);
    if (found == presentations.end() || !found->second)
        return;
    // Measured from the rectangle's corner, so it changes with each shrink or expand. With the
    // junction at x = 100, the source at 30 and the rectangle at 20 it is 50; once expanded, with
    // the rectangle at 0, it is 70.
    found->second->junction_point =
        m_junction_point - (m_source_position + Point(static_cast<float>(m_rect_x),
                                                      static_cast<float>(m_rect_y)));
}

// Besides the rectangle this compares the sizes of the bits and the image, because paint indexes
// both and relies on them covering the whole picture.
bool MaskData::expanded() const
{
    return m_source_image && m_image && m_rect_x == 0 && m_rect_y == 0 &&
           m_rect_width == m_source_width && m_rect_height == m_source_height &&
           m_bits.size() == m_rect_width * std::size_t(m_rect_height) &&
           m_image->Width() == static_cast<std::int64_t>(m_source_width) &&
           m_image->Height() == static_cast<std::int64_t>(m_source_height);
}

void MaskData::paint(const logic::ObjsDataManager& descriptions, nelvo::math::Vector2<int> point,
                     std::uint8_t value, int mode)
{
    // The mask picture has the source's size only while the mask is
    // expanded; the editor paints nothing else.
    if (!expanded())
        return;
    std::int64_t x0 = 0, y0 = 0;
    if (!truncated(m_source_position.x, x0) || !truncated(m_source_position.y, y0))
        return;
    // Positions within the source picture: with the source at x = 30, a point at 42 gives lx = 12.
    const std::int64_t lx = point.x - x0;
    const std::int64_t ly = point.y - y0;
    if (lx < 0 || lx >= std::int64_t(m_source_width) || ly < 0 || ly >= std::int64_t(m_source_height))
        return;
    // The expanded rectangle starts at (0, 0), so mx and my equal lx and ly here.
    const std::int64_t mx = lx - m_rect_x;
    const std::int64_t my = ly - m_rect_y;
    if (mx < 0 || mx >= std::int64_t(m_rect_width) || my < 0 || my >= std::int64_t(m_rect_height))
        return;
    std::uint8_t& byte = m_bits[static_cast<std::size_t>(mx + my * std::int64_t(m_rect_width))];
    // raise only increases a byte and lower only decreases it: raising to 128 leaves a 200 as it
    // is. A call that would change nothing returns before the image and the bounds are touched.
    if (mode == raise) {
        if (!(byte < value))
            return;
    } else if (mode == lower) {
        if (!(byte > value))
            return;
    } else {
        return;
    }
    byte = value;
    if (std::uint32_t* pixels = m_image->Pixels()) {
        // Puts the same value into the image's alpha, which keeps it in step with the bits without
        // a full rebuild.
        std::uint32_t& pixel = pixels[static_cast<std::size_t>(lx + ly * m_image->Width())];
        pixel = (pixel & 0x00FFFFFFu) | (std::uint32_t(value) << 24);
        m_image->NotifyBitsChanged();
    }

    const auto presentation = descriptions.presentation_data(m_name);
    if (!presentation)
        return;
    // A reference, so the assignments at the end reach the presentation itself.
    logic::PresentationData::Bounds& bounds = presentation->bounds;
    const auto px = static_cast<std::int32_t>(lx);
    const auto py = static_cast<std::int32_t>(ly);
    nelvo::math::Box box(bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The right and bottom edges are exclusive: pixel (5, 7) in an empty box gives 5, 7, 6, 8, and
    // adding (9, 7) makes it 5, 7, 10, 8.
    if (box.empty())
        box = nelvo::math::Box(px, py, px + 1, py + 1);
    else
        box.include(px, py, px + 1, py + 1);
    bounds.left = box.left;
    bounds.top = box.top;
    bounds.right = box.right;
    bounds.bottom = box.bottom;
}

void MaskData::write(nelvo::io::OStream& stream) const
{
    // What is stored is the shrunk mask, whichever state it is in now; one
    // without its picture is stored as it came.
    const Cut stored = m_source_image
                           ? shrunk()
                           : Cut{m_rect_x, m_rect_y, m_rect_width, m_rect_height, m_bits};
    stream << std::uint8_t(0) << m_name << m_junction_point.x << m_junction_point.y
           << m_source_name << m_source_position.x << m_source_position.y << m_source_width
           << m_source_height;
    // The bits go before the rectangle they belong to, so read can compare the two only after it
    // has taken both.
    write_bytes(stream, stored.bits);
    stream << stored.x << stored.y << stored.width << stored.height;
}

void MaskData::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version >> m_name >> m_junction_point.x >> m_junction_point.y >> m_source_name >>
        m_source_position.x >> m_source_position.y >> m_source_width >> m_source_height;
    std::uint32_t count = 0;
    if (stream.read_count(count))
        read_bytes(stream, count, m_bits);
    stream >> m_rect_x >> m_rect_y >> m_rect_width >> m_rect_height;
    if (stream.failed())
        return;
    // The bits must fill the rectangle exactly, and the rectangle must fit a
    // picture; anything else would be read past its end later.
    const bool fits = m_rect_width <= INT32_MAX && m_rect_height <= INT32_MAX &&
                      std::uint64_t(m_rect_width) * m_rect_height == m_bits.size();
    // Twelve bytes for a 4 by 3 rectangle pass and eleven do not. The product is taken in 64 bits,
    // so a large width and height cannot wrap round to a small matching number.
    if (!fits) {
        nelvo::io_log_error << "Mask '" << m_name << "': " << m_bits.size() << " bits for a "
                            << m_rect_width << " x " << m_rect_height << " rectangle" << std::endl;
        // Bits and rectangle are emptied together, so they still agree and later loops over the
        // rectangle have nothing to visit.
        m_bits.clear();
        m_rect_width = 0;
        m_rect_height = 0;
        stream.set_failure();
    }
}

} // namespace nelvo::brannoc::core

// screen_check: does a screenshot show the demo content where it should?
//
//   screen_check [--fade] [--tolerance N] <shot.png> <content folder> <screen> CHECK...
//
// The probes come from "<content folder>/demo_probes.tsv" (name, rectangle,
// centre colour, and mostly the picture's file); the screenshot is at design resolution, so a
// probe's rectangle is where its picture shows. A CHECK is one of
//   NAME            the rectangle's centre shows the probe's centre colour
//   NAME@X,Y        the rectangle's point (X, Y) shows the picture's pixel there
//                   (for pictures whose centre something covers, a button's
//                   label for one)
//   NAME!X,Y,W,H    that area of the rectangle differs from the picture in at
//                   least 8 pixels (something is drawn over it: a text line)
// Each channel may be off by the tolerance (default 8: the frame may have
// been drawn with 5 or 6 bits a channel). With --fade the colours seen may be
// the wanted ones times one brightness factor between 0.5 and 1, shared by
// every check, as a fade over black gives.
//
// Status 0: every check holds. 1: a check failed; each failure is a line
// "<screen>: <check>: <why>". 2: bad arguments or unreadable files.
//
// Two more forms compare a screenshot with a part of an earlier one:
//   screen_check --cut <shot.png> X,Y,W,H <part.png>
//                   writes that area of the screenshot as a picture
//   screen_check --absent <shot.png> <part.png> X,Y,W,H
//                   status 0 when the part shows nowhere inside that area of
//                   the screenshot (within the tolerance in every pixel), 1
//                   with the place where it still shows
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class Picture {
public:
    // Reads any PNG as 8-bit RGB; throws naming the file when it cannot.
    explicit Picture(const std::string& path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            throw std::runtime_error("cannot read '" + path + "': " + image.message);
        image.format = PNG_FORMAT_RGB;
        if (image.width > 16384 || image.height > 16384) {
            png_image_free(&image);
            throw std::runtime_error("'" + path + "' is larger than any screen");
        }
        m_width = int(image.width);
        m_height = int(image.height);
        m_pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, m_pixels.data(), 0, nullptr)) {
            png_image_free(&image);
            throw std::runtime_error("cannot decode '" + path + "': " + image.message);
        }
    }
    Picture(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height) * 3) {}
    void set(int x, int y, const Rgb& c)
    {
        const size_t i = (size_t(y) * size_t(m_width) + size_t(x)) * 3;
        m_pixels[i] = (unsigned char)c.r;
        m_pixels[i + 1] = (unsigned char)c.g;
        m_pixels[i + 2] = (unsigned char)c.b;
    }
    void write(const std::string& path) const
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(m_width);
        image.height = png_uint_32(m_height);
        image.format = PNG_FORMAT_RGB;
        if (!png_image_write_to_file(&image, path.c_str(), 0, m_pixels.data(), 0, nullptr))
            throw std::runtime_error("cannot write '" + path + "': " + image.message);
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    Rgb at(int x, int y) const
    {
        if (!contains(x, y))
            throw std::runtime_error("point (" + std::to_string(x) + ", " + std::to_string(y) + ") outside a " +
                                     std::to_string(m_width) + " x " + std::to_string(m_height) + " picture");
        const size_t i = (size_t(y) * size_t(m_width) + size_t(x)) * 3;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }

private:
    int m_width = 0, m_height = 0;
    std::vector<unsigned char> m_pixels;
};

struct Probe {
    int x = 0, y = 0, width = 0, height = 0;
    Rgb centre;
    std::string picture;  // below the content folder; may be empty
};

std::map<std::string, Probe> read_probes(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open '" + path + "'");
    std::map<std::string, Probe> probes;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, argb;
        Probe p;
        // The picture's file may be left out: then only the centre is known.
        if (!(fields >> name >> p.x >> p.y >> p.width >> p.height >> argb) || argb.size() != 8 ||
            argb.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos || p.width <= 0 || p.height <= 0)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not a probe line");
        fields >> p.picture;
        const unsigned long colour = std::strtoul(argb.c_str(), nullptr, 16);
        p.centre = {int((colour >> 16) & 255), int((colour >> 8) & 255), int(colour & 255)};
        probes[name] = p;
    }
    return probes;
}

std::string hex(const Rgb& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The brightness factors that explain every colour pair seen so far: seen =
// wanted × f within the tolerance, f in [low, high].
class Brightness {
public:
    Brightness(bool fade, int tolerance) : m_low(fade ? 0.5 : 1.0), m_tolerance(tolerance) {}

    // Narrows the factors to those that also explain this pair; false (and
    // unchanged) when none would be left.
    bool admit(const Rgb& seen, const Rgb& wanted)
    {
        double low = m_low, high = m_high;
        const int s[] = {seen.r, seen.g, seen.b};
        const int w[] = {wanted.r, wanted.g, wanted.b};
        for (int i = 0; i < 3; ++i) {
            if (w[i] == 0) {
                if (s[i] > m_tolerance)
                    return false;
                continue;
            }
            low = std::max(low, double(s[i] - m_tolerance) / w[i]);
            high = std::min(high, double(s[i] + m_tolerance) / w[i]);
        }
        if (low > high)
            return false;
        m_low = low;
        m_high = high;
        return true;
    }
    bool differs(const Rgb& seen, const Rgb& wanted) const
    {
        return std::abs(seen.r - wanted.r) > m_tolerance || std::abs(seen.g - wanted.g) > m_tolerance ||
               std::abs(seen.b - wanted.b) > m_tolerance;
    }

private:
    double m_low;
    double m_high = 1.0;
    int m_tolerance;
};

struct Check {
    std::string text;  // as given
    std::string name;
    char kind = 0;     // 0 centre, '@' point, '!' differing area
    int numbers[4] = {0, 0, 0, 0};
};

Check parse_check(const std::string& text)
{
    Check check;
    check.text = text;
    const size_t at = text.find_first_of("@!");
    check.name = text.substr(0, at);
    if (at == std::string::npos)
        return check;
    check.kind = text[at];
    const int wanted = check.kind == '@' ? 2 : 4;
    int* n = check.numbers;
    char tail = 0;
    const int read = check.kind == '@' ? std::sscanf(text.c_str() + at + 1, "%d,%d%c", &n[0], &n[1], &tail)
                                       : std::sscanf(text.c_str() + at + 1, "%d,%d,%d,%d%c", &n[0], &n[1], &n[2],
                                                     &n[3], &tail);
    if (read != wanted)
        throw std::runtime_error("'" + text + "' is not NAME, NAME@X,Y or NAME!X,Y,W,H");
    return check;
}

// Returns the failure's text, empty when the check holds.
std::string run_check(const Check& check, const Probe& probe, const Picture& shot, const std::string& content,
                      Brightness& brightness, std::map<std::string, std::unique_ptr<Picture>>& pictures)
{
    auto picture = [&]() -> const Picture& {
        if (probe.picture.empty())
            throw std::runtime_error("'" + check.text + "' needs the probe's picture, which the list does not name");
        auto& slot = pictures[probe.picture];
        if (!slot)
            slot = std::make_unique<Picture>(content + "/" + probe.picture);
        return *slot;
    };
    auto point = [&](int x, int y, const Rgb& wanted) -> std::string {
        const int sx = probe.x + x, sy = probe.y + y;
        if (!shot.contains(sx, sy))
            return "(" + std::to_string(sx) + ", " + std::to_string(sy) + ") is outside the screenshot";
        const Rgb seen = shot.at(sx, sy);
        if (brightness.admit(seen, wanted))
            return {};
        return "(" + std::to_string(sx) + ", " + std::to_string(sy) + ") is " + hex(seen) + ", not " + hex(wanted);
    };
    switch (check.kind) {
    case 0:
        return point(probe.width / 2, probe.height / 2, probe.centre);
    case '@': {
        const int x = check.numbers[0], y = check.numbers[1];
        if (x < 0 || y < 0 || x >= probe.width || y >= probe.height)
            throw std::runtime_error("'" + check.text + "' lies outside the probe's rectangle");
        return point(x, y, picture().at(x, y));
    }
    default: {
        const int x = check.numbers[0], y = check.numbers[1], w = check.numbers[2], h = check.numbers[3];
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > probe.width || y + h > probe.height)
            throw std::runtime_error("'" + check.text + "' lies outside the probe's rectangle");
        int differing = 0;
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px)
                if (shot.contains(probe.x + px, probe.y + py) &&
                    brightness.differs(shot.at(probe.x + px, probe.y + py), picture().at(px, py)))
                    ++differing;
        if (differing >= 8)
            return {};
        return "only " + std::to_string(differing) + " pixels differ from " + probe.picture;
    }
    }
}

// "X,Y,W,H" as an area with a positive size.
void read_area(const std::string& text, int area[4])
{
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &area[0], &area[1], &area[2], &area[3], &tail) != 4 ||
        area[2] <= 0 || area[3] <= 0)
        throw std::runtime_error("'" + text + "' is not an area X,Y,W,H");
}

int cut(const std::string& shot_path, const std::string& area_text, const std::string& out)
{
    const Picture shot(shot_path);
    int a[4];
    read_area(area_text, a);
    if (a[0] < 0 || a[1] < 0 || a[0] + a[2] > shot.width() || a[1] + a[3] > shot.height())
        throw std::runtime_error("'" + area_text + "' is not inside the screenshot");
    Picture part(a[2], a[3]);
    for (int y = 0; y < a[3]; ++y)
        for (int x = 0; x < a[2]; ++x)
            part.set(x, y, shot.at(a[0] + x, a[1] + y));
    part.write(out);
    return 0;
}

int absent(const std::string& shot_path, const std::string& part_path, const std::string& area_text, int tolerance)
{
    const Picture shot(shot_path);
    const Picture part(part_path);
    int a[4];
    read_area(area_text, a);
    const int left = std::max(0, a[0]), top = std::max(0, a[1]);
    const int right = std::min(shot.width(), a[0] + a[2]), bottom = std::min(shot.height(), a[1] + a[3]);
    const Brightness exact(false, tolerance);
    for (int y = top; y + part.height() <= bottom; ++y)
        for (int x = left; x + part.width() <= right; ++x) {
            bool same = true;
            for (int py = 0; same && py < part.height(); ++py)
                for (int px = 0; same && px < part.width(); ++px)
                    same = !exact.differs(shot.at(x + px, y + py), part.at(px, py));
            if (same) {
                std::printf("%s still shows at (%d, %d)\n", part_path.c_str(), x, y);
                return 1;
            }
        }
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: screen_check [--fade] [--tolerance N] <shot.png> <content folder> <screen> "
                         "NAME|NAME@X,Y|NAME!X,Y,W,H...\n"
                         "       screen_check --cut <shot.png> X,Y,W,H <part.png>\n"
                         "       screen_check [--tolerance N] --absent <shot.png> <part.png> X,Y,W,H\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool fade = false;
    int tolerance = 8;
    std::string form;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cut" || arg == "--absent") {
            form = arg;
        } else if (arg == "--fade") {
            fade = true;
        } else if (arg == "--tolerance" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < 0 || value > 255)
                return usage();
            tolerance = int(value);
        } else {
            args.push_back(arg);
        }
    }
    if (!form.empty()) {
        if (args.size() != 3)
            return usage();
        try {
            return form == "--cut" ? cut(args[0], args[1], args[2]) : absent(args[0], args[1], args[2], tolerance);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "screen_check: %s\n", e.what());
            return 2;
        }
    }
    if (args.size() < 4)
        return usage();
    const std::string& screen = args[2];
    try {
        const Picture shot(args[0]);
        const std::map<std::string, Probe> probes = read_probes(args[1] + "/demo_probes.tsv");
        std::map<std::string, std::unique_ptr<Picture>> pictures;
        Brightness brightness(fade, tolerance);
        int failures = 0;
        for (size_t i = 3; i < args.size(); ++i) {
            const Check check = parse_check(args[i]);
            const auto probe = probes.find(check.name);
            if (probe == probes.end())
                throw std::runtime_error("no probe '" + check.name + "' in demo_probes.tsv");
            const std::string why = run_check(check, probe->second, shot, args[1], brightness, pictures);
            if (!why.empty()) {
                std::printf("%s: %s: %s\n", screen.c_str(), check.text.c_str(), why.c_str());
                ++failures;
            }
        }
        return failures ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen_check: %s: %s\n", screen.c_str(), e.what());
        return 2;
    }
}

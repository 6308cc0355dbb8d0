// The image dump of the developer keys (Shift+F11): every registered image
// with its memory parts, as an HTML page with a thumbnail and the whole
// picture of each, in the writable folder's "_dump".
#include "engine/app/VivraAppBase.h"
#include "engine/devtools/Diagnostics.h"
#include "engine/devtools/LeakTracker.h"
#include "engine/display/D3DInterface.h"
#include "engine/images/DDImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/util/Folders.h"
#include "engine/util/TextUtil.h"
#include "platform/time.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace Vivra {

namespace {

// The page's IMG tags spell this size out as 64 themselves, so a change here needs the same change
// in DumpImageList.
constexpr int kThumbnailSide = 64;
// With a sleep of 100 ms after each failed try, ReplaceFolder gives up after about five seconds.
constexpr int kFolderTries = 50;

// The memory an image holds, in bytes, part by part.
struct ImageParts {
    // Borrowed from the application's list and not owned; it stays null in the record that holds
    // the totals.
    MemoryImage* image = nullptr;
    int64_t pixels = 0;
    int64_t palette = 0;
    int64_t surface = 0;
    int64_t texture = 0;
    int64_t nativeAlpha = 0;
    int64_t runLengthAlpha = 0;
    int64_t runLengthAdditive = 0;
    int64_t total = 0;
    int textureFormat = 0;

    // Sums the byte counts only: image and textureFormat describe a single image and have no
    // meaning in a sum.
    void Add(const ImageParts& o)
    {
        pixels += o.pixels;
        palette += o.palette;
        surface += o.surface;
        texture += o.texture;
        nativeAlpha += o.nativeAlpha;
        runLengthAlpha += o.runLengthAlpha;
        runLengthAdditive += o.runLengthAdditive;
        total += o.total;
    }
};

// Works the sizes out from the image's dimensions and from which buffers exist; only the texture's
// size is taken as recorded. A 100 x 50 image with pixels and palette indices counts 4 * 5000 =
// 20000 bytes for the pixels and 5000 + 1024 = 6024 for the palette, 26024 in total.
ImageParts PartsOf(MemoryImage* image)
{
    ImageParts p;
    p.image = image;
    // Widened before the multiplication, so that a large picture cannot overflow 32 bits.
    const int64_t n = int64_t(image->Width()) * image->Height();
    p.pixels = image->pixels ? 4 * n : 0;
    p.palette = image->paletteIndices ? n + 1024 : 0;
    // The cast gives null for an image that is not a DDImage, and its surface part is then 0.
    const DDImage* surfaceImage = dynamic_cast<const DDImage*>(image);
    p.surface = surfaceImage && surfaceImage->surface ? 4 * n : 0;
    if (image->acceleratedData) {
        p.texture = image->acceleratedData->textureMemory;
        p.textureFormat = image->acceleratedData->format;
    }
    p.nativeAlpha = image->nativeAlphaTable ? (image->paletteIndices ? 1024 : 4 * n) : 0;
    p.runLengthAlpha = image->runLengthAlphaTable ? n : 0;
    p.runLengthAdditive = image->runLengthAdditiveTable ? n : 0;
    p.total = p.pixels + p.palette + p.surface + p.texture + p.nativeAlpha + p.runLengthAlpha + p.runLengthAdditive;
    return p;
}

// The value is capped at INT_MAX before it is narrowed to int, so a sum above 2147483647 shows as
// that number instead of wrapping to a negative one.
std::string Commas(int64_t value) { return ToNarrow(CommaSeparate(int(std::min<int64_t>(value, INT_MAX)))); }

// "<TD>" label + bytes "</TD>", or a blank cell for nothing.
std::string FlagCell(bool present, const std::string& content)
{
    return "<TD>" + (present ? content : std::string("&nbsp;")) + "</TD>\n";
}

// A part of 0 bytes becomes a blank cell without its label; 20000 bytes of "mBits" become
// "<TD>mBits<BR>20000</TD>".
std::string PartCell(const char* label, int64_t bytes)
{
    return FlagCell(bytes != 0, std::string(label) + "<BR>" + std::to_string(bytes));
}

std::string TotalCell(int64_t bytes) { return "<TD>" + Commas(bytes) + "</TD>\n"; }

// The folder emptied and made again. A link in its place is removed as a
// link; DeleteTree removes links inside as links.
bool ReplaceFolder(const std::string& folder)
{
    struct stat info{};
    // lstat looks at the link itself, where stat would report the folder it points to and send
    // that path to DeleteTree.
    if (lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        unlink(folder.c_str());
    else
        DeleteTree(folder);
    for (int attempt = 0; attempt < kFolderTries; ++attempt) {
        mkdir(folder.c_str(), 0700);
        // This check decides, not mkdir's result: the name must now be a real directory, and a
        // link to one does not pass.
        if (lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return true;
        platform::Sleep(100);
    }
    return false;
}

// The whole picture as PNG and a 64 × 64 sample of it as JPEG; failures are
// skipped.
void WritePictures(const MemoryImage& image, const std::string& picturePath, const std::string& thumbnailPath)
{
    // The pixels are asked of a copy, since the image is const here and is still in use by the
    // application.
    MemoryImage copy(image);
    const uint32_t* pixels = copy.Pixels();
    const int32_t width = copy.Width();
    const int32_t height = copy.Height();
    if (!pixels || width <= 0 || height <= 0)
        return;
    ImageLib::Image thumbnail(kThumbnailSide, kThumbnailSide);
    for (int y = 0; y < kThumbnailSide; ++y) {
        // Samples at the middle of each thumbnail cell. For a height of 128, y = 0 gives 64 / 64 =
        // row 1 and y = 63 gives 8128 / 64 = row 127. The factor stays below 64, so the row is
        // always less than the height, also for pictures smaller than the thumbnail, whose rows
        // are repeated.
        const int64_t row = int64_t((y + 0.5) * height) / kThumbnailSide;
        for (int x = 0; x < kThumbnailSide; ++x) {
            const int64_t column = int64_t((x + 0.5) * width) / kThumbnailSide;
            thumbnail.bits.get()[y * kThumbnailSide + x] = pixels[row * width + column];
        }
    }
    ImageLib::WriteJpegImage(thumbnailPath, &thumbnail);
    ImageLib::Image picture(width, height);
    // Relies on PixelCount() being width * height, the size the target was made with.
    std::copy(pixels, pixels + copy.PixelCount(), picture.bits.get());
    ImageLib::WritePngImage(picturePath, &picture);
}

} // namespace

bool DumpImageList(VivraAppBase& app)
{
    const std::string folder = WritableFolder() + "_dump";
    if (!ReplaceFolder(folder))
        return false;
    // Opened before any picture is written, so a page that cannot be made ends the dump early.
    std::FILE* page = std::fopen((folder + "/imagelist.html").c_str(), "w");
    if (!page)
        return false;
    std::string html = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + AsctimeNow() + "</B></FONT><BR>\n";

    std::vector<ImageParts> parts;
    ImageParts totals;
    // The images are all measured here, before WritePictures touches the first of them, so writing
    // pictures cannot alter the numbers on the page.
    for (MemoryImage* image : app.RegisteredImages()) {
        parts.push_back(PartsOf(image));
        totals.Add(parts.back());
    }
    // Images of equal size keep the order in which the application lists them.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const ImageParts& a, const ImageParts& b) { return a.total > b.total; });

    html += "Total Image Allocation: " + Commas(totals.total) + " bytes<BR>" +
            "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    for (size_t k = 0; k < parts.size(); ++k) {
        const ImageParts& p = parts[k];
        MemoryImage& image = *p.image;
        // The number is the place after sorting, so img0000.png is the largest image. Four digits
        // are a minimum width: number 12345 is written in full.
        const std::string picture = FormatText("img%04d.png", int(k));
        const std::string thumbnail = FormatText("thumb%04d.jpg", int(k));
        html += "<TR>\n";
        html += "<TD><A HREF=" + picture + "><IMG SRC=" + thumbnail + " WIDTH=64 HEIGHT=64></A></TD>\n";
        html += "<TD ALIGN=RIGHT>" +
                FormatText("%d x %d<BR>%s bytes", int(image.Width()), int(image.Height()), Commas(p.total).c_str()) +
                "</TD>\n";
        html += PartCell("mBits", p.pixels);
        html += PartCell("Palletized", p.palette);
        html += PartCell("DDSurface", p.surface);
        html += FlagCell(p.texture != 0, std::string("Texture<BR>") + TextureFormatName(p.textureFormat) + "<BR>" +
                                         std::to_string(p.texture));
        html += FlagCell(image.isVolatile, "Volatile");
        html += FlagCell(image.hintsForced, "Forced");
        html += FlagCell(image.hasTranslucent, "HasAlpha");
        html += FlagCell(image.hasTransparent, "HasTrans");
        html += PartCell("NativeAlpha", p.nativeAlpha);
        html += PartCell("RLAlpha", p.runLengthAlpha);
        html += PartCell("RLAdditive", p.runLengthAdditive);
        html += "<TD>" + image.filePath + "</TD>\n";
        html += "</TR>\n";
        WritePictures(image, folder + "/" + picture, folder + "/" + thumbnail);
    }
    // The totals follow the 14 columns of the image rows: the label under the thumbnails, the
    // grand total under the sizes, four memory parts, four blanks for the flags, three alpha parts
    // and a blank under the file path. A column added to the rows needs its cell here too.
    html += "<TD>Totals</TD>\n";
    for (int64_t bytes : {totals.total, totals.pixels, totals.palette, totals.surface, totals.texture})
        html += TotalCell(bytes);
    for (int i = 0; i < 4; ++i)
        html += "<TD>&nbsp;</TD>\n";
    for (int64_t bytes : {totals.nativeAlpha, totals.runLengthAlpha, totals.runLengthAdditive})
        html += TotalCell(bytes);
    html += "<TD>&nbsp;</TD>\n";
    html += "</TABLE></CENTER></BODY></HTML>\n";
    const bool written = std::fputs(html.c_str(), page) >= 0;
    // fclose comes first in the condition, so the page is closed even when fputs failed. Its
    // result counts because buffered text may fail to reach the disk only at this point.
    return std::fclose(page) == 0 && written;
}

} // namespace Vivra

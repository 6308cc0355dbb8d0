// Ogg Vorbis streams through libvorbisidec (Tremor), decoded as they play.
#include "platform/audio/decoders.h"
#include "platform/audio/ogg_end.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace {

// The file as the library sees it: cut where its Ogg data ends (ogg_end.h).
struct OggView {
    FilePtr file;
    // Offset just past the last valid page. At 0 the view is empty, and the library then refuses
    // to open it.
    std::uint64_t end = 0;
};

// Works as fread does, but stops at view->end: with the end at 1000 and the file at 900, a request
// for 4096 single bytes gives 100. A size of 0 must leave early because it divides below.
std::size_t ReadView(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto* view = static_cast<OggView*>(source);
    const off_t at = ftello(view->file.get());
    if (at < 0 || size == 0)
        return 0;
    const std::uint64_t left = std::uint64_t(at) < view->end ? view->end - std::uint64_t(at) : 0;
    count = std::size_t(std::min<std::uint64_t>(count, left / size));
    return std::fread(buffer, size, count, view->file.get());
}

int SeekView(void* source, ogg_int64_t offset, int whence)
{
    auto* view = static_cast<OggView*>(source);
    // The library measures the file by seeking to its end, so the end must be the view's: offset 0
    // with SEEK_END becomes the absolute position view->end. Other seeks pass through unchanged.
    if (whence == SEEK_END) {
        offset += ogg_int64_t(view->end);
        whence = SEEK_SET;
    }
    return fseeko(view->file.get(), off_t(offset), whence);
}

long TellView(void* source) { return long(ftello(static_cast<OggView*>(source)->file.get())); }

int CloseView(void* source)
{
    // The view owns the file, so deleting it gives up both.
    delete static_cast<OggView*>(source);
    return 0;
}

// Where the file's Ogg data ends; the file is left at its start.
std::uint64_t DataEnd(std::FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t size = ftello(file);
    // Seeks on each call, because OggDataEnd steps backward through windows and jumps to page
    // starts in between.
    const auto read_at = [file](std::uint64_t offset, void* buffer, std::size_t count) -> std::size_t {
        return fseeko(file, off_t(offset), SEEK_SET) == 0 ? std::fread(buffer, 1, count, file) : 0;
    };
    // An empty file or a failed ftello counts as holding no Ogg data.
    const std::uint64_t end = size > 0 ? OggDataEnd(std::uint64_t(size), read_at) : 0;
    // The scan leaves the position anywhere; the library must begin at byte 0.
    std::rewind(file);
    return end;
}

class OggStream : public Source {
public:
    OggStream() = default;
    ~OggStream() override
    {
        // Owed only after a successful open; when the open failed, Open has already freed the
        // view.
        if (m_open)
            ov_clear(&m_file);  // closes the file through the callbacks
    }

    bool Open(FilePtr file, const std::string& path, std::string* error)
    {
        const ov_callbacks callbacks{&ReadView, &SeekView, &CloseView, &TellView};
        auto view = std::make_unique<OggView>();
        // Must come before the move below, which empties file.
        view->end = DataEnd(file.get());
        view->file = std::move(file);
        if (ov_open_callbacks(view.get(), &m_file, nullptr, 0, callbacks) != 0) {
            SetError(error, "\"" + path + "\" is not an Ogg Vorbis stream");
            return false;  // the view is still ours and goes with it
        }
        view.release();  // closed by ov_clear
        // Set before the format check, so that a stream refused there is still cleared, and its
        // file closed, by the destructor.
        m_open = true;
        const vorbis_info* info = ov_info(&m_file, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 ||
            info->rate > long(kMaxSourceRate)) {
            SetError(error, "\"" + path + "\" has a sample format that is not played");
            return false;
        }
        m_channels = info->channels;
        m_rate = std::uint32_t(info->rate);
        // The total over all links of a chained file. An error is negative and becomes 0, which
        // Length defines as unknown.
        const ogg_int64_t total = ov_pcm_total(&m_file, -1);
        m_length = total > 0 ? std::uint64_t(total) : 0;
        return true;
    }

    std::uint32_t Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }
    std::uint64_t Tell() const override { return m_next; }
    std::uint64_t Length() const override { return m_length; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const std::size_t frameBytes = std::size_t(m_channels) * sizeof(std::int16_t);
        std::size_t done = 0;
        while (done < frames) {
            int section = 0;
            // One ov_read gives at most about a packet, so the loop gathers many; the cap of 65536
            // bytes also keeps the value within int.
            const std::size_t want = std::min<std::size_t>((frames - done) * frameBytes, 1 << 16);
            const long got = ov_read(&m_file, reinterpret_cast<char*>(out + done * m_channels), int(want), &section);
            if (got == OV_HOLE)
                continue;  // a gap in the data: decoding goes on after it
            if (got <= 0)
                break;
            // A chained stream whose next link has another layout ends here.
            const vorbis_info* info = ov_info(&m_file, section);
            // The section is known only after decoding, so the samples of the other layout are
            // already in out; leaving before done moves keeps them out of the count.
            if (info == nullptr || info->channels != m_channels || std::uint32_t(info->rate) != m_rate)
                break;
            done += std::size_t(got) / frameBytes;
        }
        m_next += done;
        return done;
    }

    bool Seek(std::uint64_t frame) override
    {
        // Clamped only when the length is known; otherwise the library judges the frame as given.
        if (m_length > 0 && frame > m_length)
            frame = m_length;
        // Lands on the exact frame, so m_next can take the number asked for. A failure leaves
        // m_next alone.
        if (ov_pcm_seek(&m_file, ogg_int64_t(frame)) != 0)
            return false;
        m_next = frame;
        return true;
    }

private:
    OggVorbis_File m_file{};
    bool m_open = false;
    // This and the rate are placeholders until Open has read the header; OpenOggStream hands out
    // no stream before that.
    int m_channels = 2;
    std::uint32_t m_rate = kOutputRate;
    std::uint64_t m_length = 0;
    std::uint64_t m_next = 0;
};

} // namespace

std::unique_ptr<Source> OpenOggStream(FilePtr file, const std::string& path, std::string* error)
{
    auto stream = std::make_unique<OggStream>();
    if (!stream->Open(std::move(file), path, error))
        return nullptr;
    return stream;
}

} // namespace platform::audio

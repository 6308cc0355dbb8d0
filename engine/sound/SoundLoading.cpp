// Loading a sound slot: the order of the files tried and the readers of WAVE
// (and cache) files, Ogg Vorbis and Sun audio. Every reader checks each size
// a file states against the bytes that remain before it makes a buffer; the
// Ogg reader, whose stated length no remaining byte count bounds, decodes
// first and makes the buffer for what came.
#include "engine/pak/pak_base.h"
#include "engine/sound/DSoundManager.h"
#include "engine/sound/SoundCache.h"
#include "engine/util/Folders.h"
#include "platform/audio/ogg_end.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Vivra {

namespace {

// Counts the streams the decoder accepted, not the files tried.
std::atomic<std::uint64_t> g_oggDecoderOpens{0};

// The samples of an Ogg sound are gathered before its buffer is made; this
// much room is taken at first, and more only as the stream decodes.
constexpr std::uint64_t kOggFirstReserve = 1 << 20;

// A file read through the pak layer, with its size known, so that every read
// can be checked against what remains.
class PakReader {
public:
    // Finds the size by seeking to the end, then rewinds. A file that did not open, or whose size
    // cannot be told, counts as 0 bytes, and every read of a byte or more then fails.
    explicit PakReader(const std::string& name) : m_file(PakOpen(name.c_str(), "rb"))
    {
        if (m_file == nullptr)
            return;
        if (PakSeek(m_file, 0, 2) == 0) {
            const int size = PakTell(m_file);
            m_size = size > 0 ? size : 0;
        }
        PakSeek(m_file, 0, 0);
    }
    ~PakReader() { Close(); }
    PakReader(const PakReader&) = delete;
    PakReader& operator=(const PakReader&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    void Close()
    {
        if (m_file != nullptr)
            PakClose(m_file);
        m_file = nullptr;
    }
    std::int64_t Size() const { return m_size; }
    // A closed file stands at its end, which makes Remaining 0.
    std::int64_t Position() const { return m_file != nullptr ? PakTell(m_file) : m_size; }
    std::int64_t Remaining() const { return m_size - Position(); }

    bool Read(void* buffer, std::uint64_t count)
    {
        if (count == 0)
            return true;
        // Tested before the read, so a count larger than the rest of the file fails with the
        // buffer untouched.
        if (m_file == nullptr || std::int64_t(count) > Remaining())
            return false;
        // Asks for one item of count bytes: a short read completes no item and counts as a
        // failure.
        return PakRead(buffer, std::size_t(count), 1, m_file) == 1;
    }
    bool Tag(char (&tag)[4]) { return Read(tag, 4); }
    bool U16(std::uint32_t* value)
    {
        std::uint8_t b[2];
        if (!Read(b, 2))
            return false;
        *value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8;
        return true;
    }
    bool U32(std::uint32_t* value)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        *value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        return true;
    }
    bool U32BigEndian(std::uint32_t* value)
    {
        std::uint8_t b[4];
        if (!Read(b, 4))
            return false;
        *value = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
        return true;
    }
    bool Seek(std::int64_t position)
    {
        // The end itself is a valid position, so skipping a file's last chunk succeeds. The
        // LONG_MAX test matters where long has 32 bits and the cast would cut the position.
        return m_file != nullptr && position >= 0 && position <= m_size && position <= LONG_MAX &&
               PakSeek(m_file, long(position), 0) == 0;
    }

private:
    PakFile* m_file;
    std::int64_t m_size = 0;
};

// A tag has no terminating zero, so exactly four bytes are compared.
bool Is(const char (&tag)[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

// Sun audio's 8-bit mu-law byte as a 16-bit sample.
std::int16_t MuLawSample(std::uint8_t b)
{
    // The top bit set means positive. Forcing it on in u drops the sign and leaves 0x80 to 0xFF,
    // which falls into eight segments of 16 codes, each with twice the step of the one before.
    // 0xFF gives 0; 0xE0 gives 32 + 4 * 15 = 92.
    const int sign = b >= 0x80 ? 1 : -1;
    const int u = b | 0x80;
    int m;
    if (u >= 0xF0)
        m = 2 * (0xFF - u);
    else if (u >= 0xE0)
        m = 32 + 4 * (0xEF - u);
    else if (u >= 0xD0)
        m = 96 + 8 * (0xDF - u);
    else if (u >= 0xC0)
        m = 224 + 16 * (0xCF - u);
    else if (u >= 0xB0)
        m = 480 + 32 * (0xBF - u);
    else if (u >= 0xA0)
        m = 992 + 64 * (0xAF - u);
    else if (u >= 0x90)
        m = 2016 + 128 * (0x9F - u);
    else
        m = 4064 + 256 * (0x8F - u);
    // The factor 4 brings the magnitude to 16 bits: 0xE0 ends as 92 * 4 = 368, and the extreme,
    // 0x00, as -(4064 + 256 * 15) * 4 = -31616, which still fits.
    return std::int16_t(sign * m * 4);
}

// The pak file as the Ogg Vorbis library sees it: cut where its Ogg data
// ends (platform/audio/ogg_end.h).
struct OggPakView {
    PakFile* file = nullptr;
    std::int64_t end = 0;
};

std::size_t OggPakRead(void* buffer, std::size_t size, std::size_t count, void* source)
{
    auto* view = static_cast<OggPakView*>(source);
    const int at = PakTell(view->file);
    // A size of 0 has to leave here, because the item count below divides by it.
    if (at < 0 || size == 0)
        return 0;
    const std::int64_t left = std::max<std::int64_t>(view->end - at, 0);
    // Cuts the request to whole items before the end: at 996 of 1000 with one-byte items, a
    // request for 4096 becomes 4.
    count = std::size_t(std::min<std::uint64_t>(count, std::uint64_t(left) / size));
    if (count == 0)
        return 0;
    const int read = PakRead(buffer, size, count, view->file);
    return read > 0 ? std::size_t(read) : 0;
}
int OggPakViewSeek(void* source, std::int64_t offset, int origin)
{
    auto* view = static_cast<OggPakView*>(source);
    // The library measures the stream from its end, which here has to be the cut and not the end
    // of the pak file; the offset is therefore turned into an absolute one.
    if (origin == SEEK_END) {
        offset += view->end;
        origin = SEEK_SET;
    }
    return OggPakSeek(view->file, offset, origin);
}
// ov_clear gets here for a stream that was opened. The view belongs to the decoder by then, so it
// is deleted along with the closing of its file.
int OggPakClose(void* source)
{
    auto* view = static_cast<OggPakView*>(source);
    const int closed = PakClose(view->file);
    delete view;
    return closed;
}
long OggPakTell(void* source) { return PakTell(static_cast<OggPakView*>(source)->file); }

// Where the pak file's Ogg data ends; the file is left at its start.
std::int64_t OggPakDataEnd(PakFile* file)
{
    std::int64_t size = 0;
    if (PakSeek(file, 0, SEEK_END) == 0)
        size = std::max(PakTell(file), 0);
    // Gives the search random access to the file; a failed seek or read shows up as 0 bytes.
    const auto read_at = [file](std::uint64_t offset, void* buffer, std::size_t count) -> std::size_t {
        if (offset > std::uint64_t(LONG_MAX) || PakSeek(file, long(offset), SEEK_SET) != 0)
            return 0;
        const int read = PakRead(buffer, 1, count, file);
        return read > 0 ? std::size_t(read) : 0;
    };
    const std::int64_t end = size > 0 ? std::int64_t(platform::audio::OggDataEnd(std::uint64_t(size), read_at)) : 0;
    // The search moved the position, and the decoder reads from wherever the file stands.
    PakSeek(file, 0, SEEK_SET);
    return end;
}

} // namespace

int OggPakSeek(void* file, std::int64_t offset, int origin)
{
    if (file == nullptr)
        return -1;
    return PakSeek(static_cast<PakFile*>(file), long(std::int32_t(offset)), origin);
}

std::uint64_t OggDecoderOpens() { return g_oggDecoderOpens.load(); }

// Expects an id the caller has checked with ValidId. The size is cleared with the buffer, since
// LockSlot takes its length from there.
void DSoundManager::DropSlotBuffer(int32_t soundId)
{
    const auto slot = size_t(soundId);
    if (m_buffers[slot] != nullptr)
        m_buffers[slot]->Release();
    m_buffers[slot] = nullptr;
    m_dataSizes[slot] = 0;
}

// Replaces whatever the slot held, so on failure the slot is empty and the old sound is gone. The
// id has to be valid already. The new buffer's contents are for the caller to fill through
// LockSlot.
bool DSoundManager::CreateSlotBuffer(int32_t soundId, int channels, uint32_t rate, int bits, uint64_t bytes)
{
    const auto slot = size_t(soundId);
    DropSlotBuffer(soundId);
    if (m_device == nullptr || channels < 1 || channels > 2 || bytes > platform::DSBSIZE_MAX)
        return false;
    platform::WAVEFORMATEX format{};
    format.wFormatTag = platform::WAVE_FORMAT_PCM;
    format.nChannels = platform::WORD(channels);
    format.nSamplesPerSec = rate;
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz 176400 bytes a second.
    format.nBlockAlign = platform::WORD(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    format.wBitsPerSample = platform::WORD(bits);
    constexpr platform::DWORD kSlotBufferFlags = platform::DSBCAPS_STATIC | platform::DSBCAPS_LOCSOFTWARE |
                                                 platform::DSBCAPS_CTRLFREQUENCY | platform::DSBCAPS_CTRLPAN |
                                                 platform::DSBCAPS_CTRLVOLUME | platform::DSBCAPS_GLOBALFOCUS;
    platform::DSBUFFERDESC description{sizeof(platform::DSBUFFERDESC), kSlotBufferFlags, platform::DWORD(bytes), 0,
                                       &format};
    // The pointer is set back to null because LockSlot and DropSlotBuffer tell an empty slot by
    // it.
    if (Failed(m_device->CreateSoundBuffer(&description, &m_buffers[slot], nullptr))) {
        m_buffers[slot] = nullptr;
        return false;
    }
    m_dataSizes[slot] = uint32_t(bytes);
    return true;
}

// Locks from offset 0 over the full size, so the range does not wrap round and no second part is
// asked for. A true answer has to be followed by UnlockSlot with the same pointer and size.
bool DSoundManager::LockSlot(int32_t soundId, uint8_t** bytes, uint32_t* size)
{
    platform::IDirectSoundBuffer* buffer = m_buffers[size_t(soundId)];
    void* part1 = nullptr;
    platform::DWORD bytes1 = 0;
    if (buffer == nullptr ||
        Failed(buffer->Lock(0, m_dataSizes[size_t(soundId)], &part1, &bytes1, nullptr, nullptr, 0)))
        return false;
    *bytes = static_cast<uint8_t*>(part1);
    *size = bytes1;
    return true;
}

bool DSoundManager::UnlockSlot(int32_t soundId, uint8_t* bytes, uint32_t size)
{
    platform::IDirectSoundBuffer* buffer = m_buffers[size_t(soundId)];
    return buffer != nullptr && Succeeded(buffer->Unlock(bytes, size, nullptr, 0));
}

// Reads the PCM back out of the slot's filled buffer, so the same code serves each decoder. It has
// to run after the reader has unlocked the slot.
bool DSoundManager::WriteCachedSound(int32_t soundId, const std::string& cacheName, const std::string& sourceName)
{
    if (cacheName.empty() || !ValidId(soundId))
        return false;
    // The reader takes at most 255 bytes of the source name.
    if (sourceName.size() > 255)
        return false;
    platform::IDirectSoundBuffer* buffer = m_buffers[size_t(soundId)];
    if (buffer == nullptr)
        return false;
    // The first call asks just for the size of the format, the second fetches it. 16 bytes are the
    // PCM fields without the trailing extra-size field.
    platform::DWORD needed = 0;
    if (Failed(buffer->GetFormat(nullptr, 0, &needed)) || needed < 16)
        return false;
    // At least a full WAVEFORMATEX and zero-filled, so the copy below stays inside the block and a
    // 16-byte format leaves the extra-size field 0.
    std::vector<std::uint8_t> block(std::max<std::size_t>(needed, sizeof(platform::WAVEFORMATEX)));
    platform::WAVEFORMATEX format{};
    if (Failed(buffer->GetFormat(reinterpret_cast<platform::WAVEFORMATEX*>(block.data()), needed, nullptr)))
        return false;
    std::copy(block.begin(), block.begin() + sizeof(format), reinterpret_cast<std::uint8_t*>(&format));

    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    if (!LockSlot(soundId, &bytes, &size))
        return false;
    // The result is kept until after the unlock, so that a failed write does not leave the buffer
    // locked.
    const bool written = WriteSoundCacheFile(cacheName, format, bytes, size, sourceName);
    const bool unlocked = UnlockSlot(soundId, bytes, size);
    return written && unlocked;
}

// Tries the cache first, then name.wav, then .mp3, .ogg and .au, and stops at the first that
// loads. A decoded sound is written to the cache, so the next load ends at the first step.
bool DSoundManager::LoadSoundSlot(int32_t soundId, const std::string& name)
{
    if (!ValidId(soundId))
        return false;
    FreeSoundSlot(soundId);
    m_sourceNames[size_t(soundId)] = name;
    // Without a device there is nothing to fill, but the name stays recorded and the load counts
    // as done.
    if (m_device == nullptr)
        return true;

    const std::string cacheName = SoundCacheFileName(name);
    if (!cacheName.empty()) {
        if (LoadWavFile(soundId, cacheName))
            return true;
        // The cache was missing or stale; its folder is made now so that the writer can put its
        // temporary file there. For cached/sounds/jump.wav that is cached/sounds.
        MakeFolders(cacheName.substr(0, cacheName.rfind('/')));
    }
    // A plain WAVE file needs no decoding and so is not cached.
    if (LoadWavFile(soundId, name + ".wav"))
        return true;
    using Reader = bool (DSoundManager::*)(int32_t, const std::string&);
    struct Kind {
        const char* extension;
        Reader reader;
    };
    const Kind kinds[] = {{".mp3", &DSoundManager::LoadFModSound},
                          {".ogg", &DSoundManager::LoadOggSound},
                          {".au", &DSoundManager::LoadAuSound}};
    for (const Kind& kind : kinds) {
        if (kind.reader == &DSoundManager::LoadFModSound && !m_useFmod)
            continue;
        if ((this->*kind.reader)(soundId, name + kind.extension)) {
            // The result is ignored: the sound is loaded either way, and without a cache it is
            // decoded again next time.
            WriteCachedSound(soundId, cacheName, name + kind.extension);
            return true;
        }
    }
    // Nothing loaded: the slot is free again.
    FreeSoundSlot(soundId);
    return false;
}

// Reads both plain WAVE files and cache files, walking the chunks until "data". The "dep " and
// "xor " chunks mark a cache; a plain file has neither, so no source is checked and the scramble
// byte stays 0.
bool DSoundManager::LoadWavFile(int32_t soundId, const std::string& fileName)
{
    if (!ValidId(soundId))
        return false;
    PakReader in(fileName);
    char tag[4];
    std::uint32_t skipped = 0;
    if (!in.IsOpen() || !in.Tag(tag) || !Is(tag, "RIFF") || !in.U32(&skipped) || !in.Tag(tag) || !Is(tag, "WAVE"))
        return false;
    // These values hold when no "fmt " chunk comes before the data.
    std::uint32_t channels = 1, rate = 22050, bits = 16;
    std::uint8_t scramble = 0;
    for (;;) {
        std::uint32_t size = 0;
        if (in.Remaining() <= 0 || !in.Tag(tag) || !in.U32(&size))
            return false;
        const std::int64_t start = in.Position();
        // Checked before the chunk's contents are used, so a stated size cannot make a buffer
        // larger than the rest of the file.
        if (std::int64_t(size) > in.Remaining())
            return false;
        if (Is(tag, "fmt ")) {
            std::uint32_t formatTag = 0, unused = 0;
            if (!in.U16(&formatTag) || !in.U16(&channels) || !in.U32(&rate) || !in.U32(&unused) ||
                !in.U16(&unused) || !in.U16(&bits) || formatTag != platform::WAVE_FORMAT_PCM)
                return false;
        } else if (Is(tag, "dep ")) {
            std::uint32_t length = 0, low = 0, high = 0;
            if (!in.U16(&length))
                return false;
            // The length is bounded before the string is made. WriteCachedSound refuses names over
            // 255 bytes, so its own files are not cut here.
            std::string source(std::min<std::uint32_t>(length, 255), '\0');
            if (!in.Read(source.data(), source.size()) || !in.U32(&low) || !in.U32(&high))
                return false;
            // A name that could point outside the game's folders is never
            // looked at: such a cache is stale.
            std::uint64_t now = 0;
            if (!IsSafeSoundName(source))
                return false;
            // A missing file gives 0. That matches a cache whose source had no time on disk, while
            // a source that had one and is now gone makes the cache stale.
            GetLastWriteTime(source, &now);
            if (now != (std::uint64_t(high) << 32 | low))
                return false;
        } else if (Is(tag, "xor ")) {
            if (!in.Read(&scramble, 1))
                return false;
        } else if (Is(tag, "data")) {
            if (!CreateSlotBuffer(soundId, int(std::min<std::uint32_t>(channels, 3)), rate, int(bits), size))
                return false;
            std::uint8_t* bytes = nullptr;
            std::uint32_t locked = 0;
            if (!LockSlot(soundId, &bytes, &locked)) {
                DropSlotBuffer(soundId);
                return false;
            }
            const bool read = in.Read(bytes, size);
            in.Close();
            // With no "xor " chunk the byte is 0 and the samples stay as they are. Applying the
            // writer's byte a second time restores the original.
            for (std::uint32_t i = 0; i < locked; ++i)
                bytes[i] ^= scramble;
            // The unlock comes before the read is judged, so a failed read does not drop a buffer
            // that is still locked.
            const bool unlocked = UnlockSlot(soundId, bytes, locked);
            if (!read || !unlocked) {
                DropSlotBuffer(soundId);
                return false;
            }
            return true;
        }
        // Goes by the chunk's start and not by what was read, so a longer "fmt " or an unknown
        // chunk is passed over whole. No pad byte is skipped, which suits the cache writer's
        // odd-sized chunks.
        if (!in.Seek(start + size))
            return false;
    }
}

// The header's fields are big-endian, and its offset field says where the samples begin, so a
// comment of any length after the header is skipped.
bool DSoundManager::LoadAuSound(int32_t soundId, const std::string& fileName)
{
    if (!ValidId(soundId))
        return false;
    PakReader in(fileName);
    char tag[4];
    std::uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
    if (!in.IsOpen() || !in.Tag(tag) || !Is(tag, ".snd") || !in.U32BigEndian(&offset) || !in.U32BigEndian(&size) ||
        !in.U32BigEndian(&encoding) || !in.U32BigEndian(&rate) || !in.U32BigEndian(&channels) ||
        !in.Seek(offset))
        return false;
    // 0xFFFFFFFF is the format's "size unknown": the data runs to the end.
    if (size == 0xFFFFFFFFu)
        size = std::uint32_t(in.Remaining());
    else if (std::int64_t(size) > in.Remaining())
        return false;
    // Encoding 1 is 8-bit mu-law, 2 is 8-bit linear PCM; others are refused.
    if (encoding != 1 && encoding != 2)
        return false;
    const int bits = encoding == 1 ? 16 : 8;
    // Each mu-law byte becomes a 16-bit sample, so 8000 bytes of data need a buffer of 16000.
    const std::uint64_t bytes = encoding == 1 ? std::uint64_t(size) * 2 : size;
    // Any channel count above 2 becomes 3, which CreateSlotBuffer refuses; the limit keeps a huge
    // 32-bit value from changing in the cast to int.
    if (!CreateSlotBuffer(soundId, int(std::min<std::uint32_t>(channels, 3)), rate, bits, bytes))
        return false;
    std::uint8_t* out = nullptr;
    std::uint32_t locked = 0;
    if (!LockSlot(soundId, &out, &locked)) {
        DropSlotBuffer(soundId);
        return false;
    }
    // Read into a separate block because the mu-law output takes twice the room of the input.
    std::vector<std::uint8_t> data(size);
    const bool read = in.Read(data.data(), size);
    in.Close();
    if (encoding == 1) {
        for (std::uint32_t i = 0; i < size; ++i) {
            const auto sample = std::uint16_t(MuLawSample(data[i]));
            // Low byte first, as the buffer's PCM wants it: 368 is 0x0170 and goes out as 0x70,
            // 0x01.
            out[2 * i] = std::uint8_t(sample);
            out[2 * i + 1] = std::uint8_t(sample >> 8);
        }
    } else {
        // Sun's 8-bit linear samples are signed; the buffer's 8-bit PCM is
        // unsigned.
        for (std::uint32_t i = 0; i < size; ++i)
            out[i] = std::uint8_t(data[i] ^ 0x80);
    }
    const bool unlocked = UnlockSlot(soundId, out, locked);
    if (!read || !unlocked) {
        DropSlotBuffer(soundId);
        return false;
    }
    return true;
}

// Decodes the whole stream into memory, closes it, and then makes the slot's buffer and copies the
// samples in. A stream that ends early or fails midway loads nothing.
bool DSoundManager::LoadOggSound(int32_t soundId, const std::string& fileName)
{
    if (!ValidId(soundId))
        return false;
    PakFile* file = PakOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    OggVorbis_File decoder;
    const ov_callbacks callbacks{&OggPakRead, &OggPakViewSeek, &OggPakClose, &OggPakTell};
    // The view is on the heap because it has to last as long as the decoder, whose close callback
    // deletes it.
    auto* view = new OggPakView{file, OggPakDataEnd(file)};
    if (ov_open_callbacks(view, &decoder, nullptr, 0, callbacks) != 0) {
        PakClose(file);  // a refused stream leaves the file to us
        delete view;
        return false;
    }
    ++g_oggDecoderOpens;
    const vorbis_info* info = ov_info(&decoder, -1);
    const ogg_int64_t total = ov_pcm_total(&decoder, -1);
    // The total is bounded before it is multiplied below, so the byte count cannot overflow. A
    // stream that cannot be measured gives a negative total and is refused.
    bool ok = info != nullptr && total >= 0 && info->channels >= 1 && info->channels <= 2 && info->rate > 0 &&
              total <= ogg_int64_t(platform::DSBSIZE_MAX);
    const int channels = ok ? info->channels : 0;
    const std::uint32_t rate = ok ? std::uint32_t(info->rate) : 0;
    // Two bytes a sample: 44100 frames of stereo make 44100 * 2 * 2 = 176400 bytes.
    const std::uint64_t stated = ok ? std::uint64_t(total) * std::uint64_t(channels) * 2 : 0;
    ok = ok && stated <= platform::DSBSIZE_MAX;
    // The length is what the stream's last page states, and any file can
    // state any: the samples are gathered as they really decode, and the
    // buffer is made only for a stream that holds as many as it states.
    std::vector<std::uint8_t> samples;
    if (ok) {
        samples.reserve(std::size_t(std::min<std::uint64_t>(stated, kOggFirstReserve)));
        char chunk[4096];
        while (samples.size() < stated) {
            int bitstream = 0;
            // Asks for no more than is still due, so the gathered bytes can reach the stated count
            // but not pass it.
            const int wanted = int(std::min<std::uint64_t>(sizeof chunk, stated - samples.size()));
            const long got = ov_read(&decoder, chunk, wanted, &bitstream);
            // 0 is the end of the stream and a negative value an error. Both just end the loop,
            // and the count after it decides.
            if (got <= 0)
                break;
            samples.insert(samples.end(), chunk, chunk + got);
        }
        ok = samples.size() == stated;
    }
    // Runs for refused formats too, since the stream was opened in either case.
    ov_clear(&decoder);  // closes the file
    ok = ok && CreateSlotBuffer(soundId, channels, rate, 16, stated);
    std::uint8_t* out = nullptr;
    std::uint32_t locked = 0;
    if (ok && !LockSlot(soundId, &out, &locked))
        ok = false;
    if (ok) {
        // A lock shorter than the sound fails the load, yet the copy is bounded and the unlock
        // still runs.
        ok = locked == stated;
        std::memcpy(out, samples.data(), std::min<std::size_t>(locked, samples.size()));
        // UnlockSlot stands first so that an earlier failure does not skip it.
        ok = UnlockSlot(soundId, out, locked) && ok;
    }
    if (!ok)
        DropSlotBuffer(soundId);
    return ok;
}

} // namespace Vivra

// The application object's life: construction and destruction, Initialize,
// Run and Terminate, the loading thread, and its texts, images, clipboard,
// sound volumes and mutes.
#include "engine/app/VivraAppBase.h"

#include "engine/crash/CrashHandler.h"
#include "engine/crash/CrashReport.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "engine/font/SysFont.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/DDImage.h"
#include "engine/images/MemoryImage.h"
#include "engine/pak/pak_base.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/BassMusicInterface.h"
#include "engine/sound/DSoundManager.h"
#include "engine/sound/FModMusicInterface.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/Folders.h"
#include "engine/util/MersenneRandom.h"
#include "engine/util/TextUtil.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/WidgetManager.h"
#include "nelvo/crt_random.h"
#include "nelvo/product.h"
#include "platform/debug.h"
#include "platform/message_box.h"
#include "platform/presenter.h"
#include "platform/sdl_version.h"
#include "platform/single_instance.h"
#include "platform/time.h"
#include "platform/window.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace Vivra {

// Both pointers are set at the end of the constructor and name the same object. DestroyAll clears
// gVivraApp before the demo file is written and gVivraAppBase after it, each only if it still
// names the object being destroyed, so a newer object's pointer survives.
VivraAppBase* gVivraApp = nullptr;
VivraAppBase* gVivraAppBase = nullptr;

namespace {

std::string ExecutablePath()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failure or an empty result becomes an empty path, which FolderOf turns into an empty folder.
    ssize_t got = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (got <= 0)
        return std::string();
    return std::string(buffer, size_t(got));
}

std::string FolderOf(const std::string& path)
{
    // The slash itself is dropped except at the root: "/opt/game/run" gives "/opt/game", "/run"
    // gives "/", and a name without a slash gives an empty string.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// Construction ------------------------------------------------------------------

VivraAppBase::VivraAppBase()
{
    const std::string executable = ExecutablePath();
    productVersion = ReadProductVersion(executable);
    programFolder = FolderOf(executable);

    // The starting point for the loading time written by the loading thread and for the age of the
    // program in DescribeForCrashReport.
    loadTime = platform::GetTickCount();
    lastPresentTime = nextDrawTime = platform::timeGetTime();

    // Default texts, stored first so that a later SetString with the same id replaces them.
    SetString("DIALOG_BUTTON_OK", u"OK");
    SetString("DIALOG_BUTTON_CANCEL", u"CANCEL");
    SetString("UPDATE_CHECK_TITLE", u"Update Check");
    SetString("UPDATE_CHECK_BODY", u"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", u"Up to Date");
    SetString("UP_TO_DATE_BODY", u"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", u"New Version");
    SetString("NEW_VERSION_BODY",
              u"There is an update available for this product.  Would you like to visit the web site to "
              u"download it?");
    // A bare file name at this point. Initialize puts the writable folder in front of it unless it
    // has become an absolute path by then.
    demoFileName = demoPrefix + ".dmo";

    widgetManager = new WidgetManager(this);
    resourceManager = new ResourceManager(this);
    ImageLib::LoadJpeg2000Codec();

    // There is no tablet-computer query here, so page flipping stays on.
    gVivraApp = this;
    gVivraAppBase = this;
    ImageServices::SetCurrent(this);
}

// Destruction -------------------------------------------------------------------

VivraAppBase::~VivraAppBase()
{
    // A virtual call made from a destructor does not reach a derived class, whose part is already
    // gone. Shutdown work that needs the derived object must therefore have been done by an
    // earlier Terminate, in which case this call returns at once.
    VivraAppBase::Terminate();
    // Terminate asked from another thread only leaves a request.
    StopCursorThread();
    // The loading body may still use the managers, the display and the sound
    // objects deleted below: it is waited for before anything goes.
    JoinLoadingThread();
    // Has to come before DestroyAll, because it reads the display and its tester to decide whether
    // to ask anything.
    ConfirmHardwareAcceleration();
    DestroyAll();
}

void VivraAppBase::DestroyAll()
{
    // Each dialog is detached before it is deleted, so the widget manager is not left holding a
    // dead child. This needs the manager, which is why it comes ahead of the manager's own
    // deletion.
    for (auto& entry : dialogTable) {
        widgetManager->DetachChild(entry.second);
        delete entry.second;
    }
    dialogTable.clear();
    dialogList.clear();

    if (invisibleWindow) {
        // The user data is zeroed first, so a message handled while the window is being destroyed
        // does not find a pointer to this half-dismantled object there.
        platform::SetWindowLongPtrW(invisibleWindow, platform::GWL_USERDATA, 0);
        platform::DestroyWindow(invisibleWindow);
        invisibleWindow = nullptr;
    }

    delete widgetManager;
    widgetManager = nullptr;
    delete resourceManager;
    resourceManager = nullptr;
    m_fpsOverlay.image.reset();
    m_pointerOverlay.image.reset();
    m_demoClockOverlay.image.reset();
    m_fpsOverlay.font.reset();
    m_pointerOverlay.font.reset();
    m_demoClockOverlay.font.reset();

    {
        // Images made by NewImage may be DDImage objects built on the display, so the shared ones
        // are deleted while the display still exists. The records go with them, so no
        // SharedImageHandle may be used after this point.
        std::lock_guard<CriticalLock> guard(DisplayLock());
        for (auto& entry : m_sharedImages)
            delete entry.second.image;
        m_sharedImages.clear();
    }

    delete display;
    display = nullptr;
    delete musicInterface;
    musicInterface = nullptr;
    delete soundManager;
    soundManager = nullptr;

    if (mainWindow) {
        platform::SetWindowLongPtrW(mainWindow, platform::GWL_USERDATA, 0);
        platform::DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }
    DestroyBuiltInCursors();

    // Widgets queued for deletion and never reached by a loop.
    for (auto& entry : m_deferredDeletions)
        delete entry.second;
    m_deferredDeletions.clear();

    if (gVivraApp == this)
        gVivraApp = nullptr;
    WriteDemoFile();
    m_instance.reset();
    if (ImageServices* current = &ImageServices::Current(); current == this)
        ImageServices::SetCurrent(nullptr);
    if (gVivraAppBase == this)
        gVivraAppBase = nullptr;
}

void VivraAppBase::ConfirmHardwareAcceleration()
{
    const std::u16string title = ToWide(brandPrefix) + u" " +
                                 GetString("HARDWARE_ACCEL_CONFIRMATION", u"Hardware Acceleration Confirmation");
    const platform::UINT kind = platform::MB_YESNO | platform::MB_ICONQUESTION;
    const bool accelerated = display && display->is3D;
    bool askNotWorking = true;
    // With the mode switched during the session, the current state is stored without asking if a
    // choice was already stored or the tester reported neither failure nor warning. Otherwise the
    // user is asked, but only when acceleration is now on, and a yes is stored. The integer read
    // here serves only to tell whether a value exists.
    if (accelerationSwitched) {
        int32_t stored = 0;
        const D3DTester* tester = display ? display->d3dTester : nullptr;
        if (RegistryReadInteger("Is3D", &stored) ||
            (tester && tester->failureReason.empty() && tester->warning.empty())) {
            RegistryWriteBoolean("Is3D", accelerated);
        } else if (accelerated) {
            const std::u16string question = GetString(
                "HARDWARE_ACCEL_SWITCHED_ON",
                u"Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower "
                u"performance, it should be switched off.\r\nWould you like to keep Hardware Acceleration "
                u"switched on?");
            const bool keep = platform::MessageBoxW(nullptr, question.c_str(), title.c_str(), kind) == platform::IDYES;
            display->is3D = keep;
            if (keep)
                RegistryWriteBoolean("Is3D", true);
            askNotWorking = false;
        }
    }
    // Skipped when the question above was put, so the user does not get two questions about the
    // same setting. A screen saver does not ask either. Only a plain no changes the stored value.
    if (askNotWorking && DDInterface::threeDTrouble.load() && !screenSaverMode) {
        const std::u16string question = GetString(
            "HARDWARE_ACCEL_NOT_WORKING",
            u"Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed "
            u"graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep "
            u"Hardware Acceleration switched on?");
        if (platform::MessageBoxW(nullptr, question.c_str(), title.c_str(), kind) == platform::IDNO)
            RegistryWriteBoolean("Is3D", false);
    }
}

// Initialize, Run, Terminate -------------------------------------------------------

void VivraAppBase::Initialize()
{
    // Terminate compares its caller with this id. While it is still zero, Terminate does the whole
    // shutdown on whatever thread calls it.
    primaryThread = platform::CurrentThreadId();
    if (shutDown.load())
        return;
    platform::InstallMessagePresenter();

    PreInitHook();
    LoadSettings();

    // Generated files go to the per-user data folder.
    if (std::string base = nelvo::user_data_folder(nelvo::product_folder_part(companyName, productName));
        !base.empty()) {
        const std::string folder = base + "/";
        MakeFolders(folder);
        SetWritableFolder(folder);
        // Accepts drive paths such as "C:\a.dmo", names with a backslash in third place, and paths
        // starting with a slash. With the folder "/data/", "run.dmo" becomes "/data/run.dmo",
        // while "/tmp/run.dmo" stays as it is.
        const bool absolute = (demoFileName.size() > 1 && demoFileName[1] == ':') ||
                              (demoFileName.size() > 2 && demoFileName[2] == '\\') ||
                              (!demoFileName.empty() && demoFileName[0] == '/');
        if (!absolute)
            demoFileName = WritableFolder() + demoFileName;
    }

    // Skipped if the command line was already read. When it is read here, it comes after
    // LoadSettings, so stored settings do not overwrite what the options set.
    if (!commandLineRead)
        ReadCommandLine();
    // With this flag off, OnSecondInstance returns without doing anything, so a screen saver
    // starts even while another instance holds the lock.
    if (screenSaverMode)
        singleInstance = false;
    MarkRunInProgress();
    // A hook that returns true has dealt with the working folder itself, and the program folder is
    // then left alone. This comes before the archive is added because "main.pak" is a relative
    // name.
    if (!ChangeDirectoryHook(programFolder) && !programFolder.empty()) {
        if (chdir(programFolder.c_str()) != 0) {
            // Content is then looked up from wherever the program was started.
        }
    }

    if (PakInterfaceBase* pak = FindPakInterface())
        pak->AddArchive("main.pak");

    notifyMessage = platform::RegisterWindowMessageW(ToWide(productName) + u"Notify");
    m_instance = std::make_unique<platform::SingleInstance>(productName);
    // A failed Acquire does not by itself stop the start: OnSecondInstance decides, and with
    // singleInstance off, initialization carries on.
    if (!m_instance->Acquire())
        OnSecondInstance();

    randomSeed = platform::GetTickCount();
    SeedRandom(randomSeed);
    if (playingDemo) {
        std::string error;
        if (!OpenDemoFile(error)) {
            playingDemo = false;
            ShowFatalA(error);
            ExitWithCode(0);
        }
        // Put back by Terminate, whatever the sound key did meanwhile.
        savedDemoMusicVolume = musicVolume;
        savedDemoSoundVolume = soundVolume;
    }
    // A demo replays only when the C library generator starts where the
    // recorded run's did: from the seed the file keeps.
    nelvo::srand(playingDemo || recordingDemo ? randomSeed : platform::GetTickCount());

    CreateWindowClasses();
    CreateBuiltInCursors();

    BeforeDisplayHook();
    const IntRect screen(0, 0, width, height);
    // The same rectangle on both sides makes the mapping one to one, so pointer positions start
    // out unscaled.
    widgetManager->SetPointerMapping(screen, screen);
    ApplyWindowFitRule();
    // Must precede the sound manager, which is handed this window.
    CreateMainWindow();
    if (playingDemo)
        ReadFirstDemoRecord();

    // With sound switched off the manager has no window, so no device.
    if (!soundManager)
        soundManager = new DSoundManager(soundEnabled ? mainWindow : nullptr, useFmod);
    // The setters store the value even when there is no sound object yet, so a volume loaded
    // earlier has reached nothing so far. Repeating the call after creation hands it to the new
    // object, as zero while muted. The music volume below works the same way.
    SetSoundVolume(soundVolume);
    musicInterface = CreateMusicBackend(invisibleWindow);
    SetMusicVolume(musicVolume);

    if (screenSaverMode) {
        cursorKind = 11;
        RefreshCursor();
    }
    LifecycleHook();
    // Set only after the window, the sound objects and LifecycleHook are done, so the flag stands
    // for a complete start.
    initialized = true;
    CrashHandler::NoteApplicationReady(WritableFolder(), platform::SdlVersionText());
    // The deliberate crash waits until the handler has been given the writable folder and the SDL
    // version text.
    if (crashTestRequested)
        CrashHandler::CrashOnPurpose();
}

void VivraAppBase::OnSecondInstance()
{
    // Returning here lets a second copy run beside the first. Otherwise the first instance is
    // notified before this process exits.
    if (!singleInstance)
        return;
    if (m_instance)
        m_instance->NotifyFirst();
    ExitWithCode(0);
}

void VivraAppBase::Run()
{
    // A Terminate that came before the loop leaves nothing to run, and no thread is started.
    if (shutDown.load())
        return;
    StartCursorThread();
    StartLoadingThread();
    if (mainWindow) {
        platform::ShowWindow(mainWindow, platform::SW_SHOW);
        platform::SetFocus(mainWindow);
    }
    runStart = platform::timeGetTime();
    running = true;
    presentResetTime = lastInputTime = timerTime = runStart;

    RunLoop();
    // Widgets queued during the last pass of the loop have no later pass to remove them. Whatever
    // is queued after this is deleted by DestroyAll.
    DeleteDeferredWidgets();
    running = false;

    // Joined before the statistics, AfterLoopHook and SaveSettings, so these run with the loading
    // body finished.
    JoinLoadingThread();
    WriteFrameStatistics(platform::TickDifference(platform::timeGetTime(), runStart));
    AfterLoopHook();
    SaveSettings();
}

void VivraAppBase::WriteFrameStatistics(uint32_t elapsedMilliseconds)
{
    platform::OutputDebugStringA(FormatText("Seconds       = %g\r\n", elapsedMilliseconds * 0.001).c_str());
    platform::OutputDebugStringA(FormatText("Sleep Count   = %d\r\n", sleepCount).c_str());
    platform::OutputDebugStringA(FormatText("Update Count  = %d\r\n", updateCount).c_str());
    platform::OutputDebugStringA(FormatText("Draw Count    = %d\r\n", drawCount).c_str());
    platform::OutputDebugStringA(FormatText("Draw Time     = %d\r\n", drawTime).c_str());
    platform::OutputDebugStringA(FormatText("Screen Blt    = %d\r\n", screenBltTime).c_str());
    // The average is taken over time spent drawing and presenting, not over elapsed time. With 600
    // draws, 1500 ms of drawing and 500 ms of screen copies it is 600 * 1000 / 2000 = 300. The
    // 64-bit sums avoid overflow, and a zero total prints no average.
    const int64_t spent = int64_t(drawTime) + screenBltTime;
    if (spent > 0)
        platform::OutputDebugStringA(FormatText("Avg FPS       = %d\r\n", int(int64_t(drawCount) * 1000 / spent)).c_str());
}

void VivraAppBase::Terminate()
{
    // Another thread only leaves a request and returns at once, so the caller must not assume that
    // anything has been shut down yet.
    if (primaryThread != 0 && platform::CurrentThreadId() != primaryThread) {
        terminateRequested = true;
        return;
    }
    // The exchange lets one call through. Later ones, including the destructor's, find true and
    // leave without repeating the steps.
    if (shutDown.exchange(true))
        return;
    closing = true;

    ShutdownHook();
    // Playback may have changed the volumes, so the saved ones go back before SaveSettings below
    // can store them.
    if (playingDemo) {
        SetMusicVolume(savedDemoMusicVolume);
        SetSoundVolume(savedDemoSoundVolume);
    }
    StopCursorThread();
    if (musicInterface)
        musicInterface->StopAllTracks();
    // Waits for a JPEG-2000 decode still running on the loading thread.
    ImageLib::FreeJpeg2000Codec();
    // An exclusive full-screen display gives the desktop its mode back while the display object is
    // still there; DestroyAll deletes it later.
    if (display && !display->isWindowed && display->HasDirectDraw())
        display->RestoreDisplayMode();
    if (mainWindow)
        platform::ShowWindow(mainWindow, platform::SW_HIDE);
    if (saveSettingsAtExit)
        SaveSettings();
}

// The loading thread ------------------------------------------------------------------

void VivraAppBase::StartLoadingThread()
{
    // Keeps a second call from starting another loader. Nothing in this function or in the thread
    // clears the flag, so loading is started at most once unless other code resets it.
    if (loadingThreadRunning.load() || m_loadingThread.Joinable())
        return;
    lowCpuWhileLoading = true;
    platform::SetCurrentThreadPriority(platform::THREAD_PRIORITY_ABOVE_NORMAL);
    // Raised before the thread exists, so LoadingProgress called from the loading body already
    // sees it.
    loadingThreadRunning = true;
    m_loadingThread = platform::Thread("loading", [this] {
        LoadingThreadBody();
        const uint32_t spent = platform::TickDifference(platform::GetTickCount(), loadTime);
        platform::OutputDebugStringA(FormatText("Resource Loading Time: %d\r\n", int(spent)).c_str());
        // Set last, after the body has returned and its time has been reported.
        loadingFinished = true;
    });
}

// Called by Run and again by the destructor, so it has to work for a thread already joined and for
// one that was not started.
void VivraAppBase::JoinLoadingThread() { m_loadingThread.Join(); }

// Returns a fraction from 0 to 1. With 10 of 40 steps done it gives 0.25, and 50 of 40 is held at
// 1.0, since the total may have been set too low. A total of zero gives 0.0 instead of a division
// by zero. Once completion has been handled the counts no longer matter.
double VivraAppBase::LoadingProgress()
{
    if (loadingCompletionHandled)
        return 1.0;
    const int32_t total = loadingTotal.load();
    if (!loadingThreadRunning.load() || total == 0)
        return 0.0;
    const double progress = double(loadingDone.load()) / total;
    return progress > 1.0 ? 1.0 : progress;
}

// Texts ---------------------------------------------------------------------------

void VivraAppBase::SetString(const std::string& id, const std::u16string& text) { m_strings[id] = text; }

std::u16string VivraAppBase::GetString(const std::string& id, const std::u16string& defaultText) const
{
    auto found = m_strings.find(id);
    return found == m_strings.end() ? defaultText : found->second;
}

// Images --------------------------------------------------------------------------

const PixelFormat* VivraAppBase::DisplayFormat() const { return display ? &display->pixelFormat : nullptr; }

TextureHook* VivraAppBase::Textures() const { return display ? display->d3d : nullptr; }

bool VivraAppBase::Is3DActive() const { return display && display->is3D; }

void VivraAppBase::RestoreAllImages()
{
    for (MemoryImage* image : RegisteredImages())
        image->Restore();
}

void VivraAppBase::DropAllImageNativeData()
{
    for (MemoryImage* image : RegisteredImages())
        image->DropNativeData();
}

void VivraAppBase::DropAllImageCaches()
{
    // Held for the whole walk, so a thread that takes the same lock does not meet the caches half
    // dropped.
    std::lock_guard<CriticalLock> guard(DisplayLock());
    for (MemoryImage* image : RegisteredImages())
        image->DropAllCaches();
}

// The kind depends on whether a display exists at the moment of the call. The caller owns the
// result, and a DDImage must be deleted before the display it was built on.
MemoryImage* VivraAppBase::NewImage()
{
    if (display)
        return new DDImage(display);
    return new MemoryImage(*this);
}

MemoryImage* VivraAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    // A file that cannot be decoded gives null. Otherwise the caller owns the new image, while the
    // decoder's wrapper is freed on return.
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::DecodeImageFile(fileName, true));
    if (!decoded)
        return nullptr;
    MemoryImage* image = NewImage();
    image->filePath = fileName;
    // The decoded block has room for the guard word: taken over, not copied.
    image->AdoptPixels(std::move(decoded->bits), decoded->width, decoded->height, commitBits);
    return image;
}

SharedImageHandle VivraAppBase::GetSharedImage(const std::string& fileName, const std::string& variant,
                                               bool* created)
{
    // Both parts are put in upper case, so "ui/Logo" and "UI/logo" share one record.
    const SharedKey key{ToUpper(fileName), ToUpper(variant)};
    if (created)
        *created = false;
    {
        // The handle is built while the lock is held, so SweepSharedImages cannot erase the record
        // between the lookup and the handle. Handles are given the record's address inside the
        // table, so its container must be one whose entries do not move.
        std::lock_guard<CriticalLock> guard(DisplayLock());
        auto found = m_sharedImages.find(key);
        if (found != m_sharedImages.end())
            return SharedImageHandle(&found->second);
    }
    // Made outside the lock, so a slow load does not hold up the other
    // thread, and published only once it is there: nobody ever sees a new
    // record without its image.
    MemoryImage* image = (fileName.empty() || fileName[0] != '!') ? GetImage(fileName, false) : NewImage();
    {
        std::lock_guard<CriticalLock> guard(DisplayLock());
        // The key is looked up a second time because the lock was released during the load. The
        // thread that comes second deletes its own image, and created stays false for it.
        auto [slot, inserted] = m_sharedImages.try_emplace(key);
        if (inserted) {
            slot->second.image = image;
            if (created)
                *created = true;
            return SharedImageHandle(&slot->second);
        }
        // Another thread made the same pair meanwhile: its record wins.
        SharedImageHandle handle(&slot->second);
        delete image;
        return handle;
    }
}

void VivraAppBase::SweepSharedImages()
{
    // The request flag is tested and cleared under the same lock as the walk. Only records with a
    // zero reference count go, and erase returns the next valid position.
    std::lock_guard<CriticalLock> guard(DisplayLock());
    if (!SweepSharedImagesWanted())
        return;
    for (auto it = m_sharedImages.begin(); it != m_sharedImages.end();) {
        if (it->second.refCount.load() == 0) {
            delete it->second.image;
            it = m_sharedImages.erase(it);
        } else {
            ++it;
        }
    }
    ClearSweepSharedImages();
}

size_t VivraAppBase::SharedImageCount()
{
    std::lock_guard<CriticalLock> guard(DisplayLock());
    return m_sharedImages.size();
}

// Clipboard -----------------------------------------------------------------------

void VivraAppBase::CopyToClipboard(const std::string& text)
{
    // Playback leaves the user's real clipboard untouched.
    if (!playingDemo)
        platform::SetClipboardText(text);
}

std::string VivraAppBase::GetClipboardText()
{
    std::string text = playingDemo ? std::string() : platform::GetClipboardText();
    // Playback sees the text the recorded run got.
    Buffer buffer;
    // The cap keeps eight times the length within an int: 2147483647 / 8 is 268435455 bytes.
    buffer.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int(std::min<size_t>(text.size(), INT32_MAX / 8)));
    SyncDemoData(buffer);
    // An empty recorded text needs no copy, as the string is already empty during playback.
    if (playingDemo && buffer.GetDataLen() > 0)
        text.assign(reinterpret_cast<const char*>(buffer.GetDataPtr()), size_t(buffer.GetDataLen()));
    return text;
}

// Sound ---------------------------------------------------------------------------

void VivraAppBase::PlaySoundPanned(int32_t soundId, int32_t pan)
{
    if (!soundManager)
        return;
    // The balance is set before Start, so the sound does not begin in the wrong place. A null
    // instance means the sound is skipped.
    if (SoundInstance* instance = soundManager->SpawnInstance(soundId)) {
        instance->SetBaseBalance(pan);
        instance->Start(false, true);
    }
}

void VivraAppBase::PlaySound(int32_t soundId)
{
    if (!soundManager)
        return;
    if (SoundInstance* instance = soundManager->SpawnInstance(soundId))
        instance->Start(false, true);
}

double VivraAppBase::GetSystemVolume() { return soundManager ? soundManager->GetMixerVolume() : 0.0; }
double VivraAppBase::GetMusicVolume() { return musicVolume; }
double VivraAppBase::GetSoundVolume() { return soundVolume; }
bool VivraAppBase::IsMuted() { return muteCount > 0; }

void VivraAppBase::SetSystemVolume(double volume)
{
    soundVolume = volume;
    if (soundManager)
        soundManager->SetMixerVolume(volume);
}

void VivraAppBase::SetMusicVolume(double volume)
{
    // The wanted volume is kept even while muted, and only the backend is sent zero.
    // GetMusicVolume thus reports the unmuted value, and Unmute can bring it back without a
    // separate copy.
    musicVolume = volume;
    if (musicInterface)
        musicInterface->SetMusicVolume(muteCount > 0 ? 0.0 : volume);
}

void VivraAppBase::SetSoundVolume(double volume)
{
    soundVolume = volume;
    if (soundManager)
        soundManager->SetEffectsVolume(muteCount > 0 ? 0.0 : volume);
}

// Mutes nest: after two calls to Mute, one Unmute leaves the count at 1 and the sound still off.
// The automatic count tracks those of the mutes made with the flag. Calling both setters with
// their own stored values is what applies the new state.
void VivraAppBase::Mute(bool automatic)
{
    // The count stops at its limit: a wrapped count would unmute.
    if (muteCount < std::numeric_limits<int32_t>::max()) {
        ++muteCount;
        if (automatic)
            ++automaticMuteCount;
    }
    SetMusicVolume(musicVolume);
    SetSoundVolume(soundVolume);
}

void VivraAppBase::Unmute(bool automatic)
{
    // An Unmute without a matching Mute changes no count, so it cannot cancel a later Mute in
    // advance. The flag passed should match the one given to Mute, or the automatic count drifts.
    if (muteCount > 0) {
        --muteCount;
        if (automatic)
            --automaticMuteCount;
    }
    SetMusicVolume(musicVolume);
    SetSoundVolume(soundVolume);
}

// Returns an object in every case, with the plain MusicInterface standing in when sound is off.
// Initialize stores the result in musicInterface, and DestroyAll deletes it.
MusicInterface* VivraAppBase::CreateMusicBackend(platform::HWND owner)
{
    if (!soundEnabled)
        return new MusicInterface;
    if (useFmod)
        return new FModMusicInterface(owner);
    return new BassMusicInterface(owner);
}

// Dialogs ---------------------------------------------------------------------------

Dialog* VivraAppBase::CreateDialogWidget(int32_t id, bool modal, const std::u16string& header,
                                         const std::u16string& body, const std::u16string& footer,
                                         int32_t buttonMode)
{
    Dialog* dialog = new Dialog(id, modal, header, body, footer, buttonMode);
    // Button events of the dialog come back to OnDialogButtonPressed and OnDialogButtonReleased
    // through this link. The dialog is not entered in dialogTable or given to the widget manager
    // here; that is left to the caller.
    dialog->listener = this;
    return dialog;
}

// Folds the dialog and its button into one id: for dialog 5, button 1000 becomes 2005 and button
// 1001 becomes 3005. Other buttons are ignored. Dialog ids have to stay within a span of 1000,
// since button 1000 of dialog 1000 would give 3000, the same as button 1001 of dialog 0. The
// release handler must use the same offsets.
void VivraAppBase::OnDialogButtonPressed(int32_t dialogId, int32_t buttonId)
{
    if (buttonId == 1000)
        OnButtonPressed(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonPressed(dialogId + 3000);
}

void VivraAppBase::OnDialogButtonReleased(int32_t dialogId, int32_t buttonId)
{
    if (buttonId == 1000)
        OnButtonReleased(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonReleased(dialogId + 3000);
}

Dialog* VivraAppBase::FindDialog(int32_t id)
{
    auto found = dialogTable.find(id);
    return found == dialogTable.end() ? nullptr : found->second;
}

int32_t VivraAppBase::DialogCount() { return int32_t(dialogTable.size()); }

// Operations the window, settings, display and developer layers fill ------------------

void VivraAppBase::OnLoadingCompleted() {}
// Initialize calls this once window, sound and music exist, but before initialized is set.
void VivraAppBase::LifecycleHook() {}
// Terminate calls this before it stops any thread or music, so everything is still usable here.
void VivraAppBase::ShutdownHook() {}
// Run calls this after the loading thread has been joined and before the settings are saved, so
// changes made here can still be stored.
void VivraAppBase::AfterLoopHook() {}
void VivraAppBase::LoadingThreadBody() {}
void VivraAppBase::BeforeDisplayHook() {}
void VivraAppBase::OnBrowserLaunchFailed(const std::string&) { browserLaunchPending = false; }

void VivraAppBase::OnBrowserLaunched(const std::string&)
{
    // Cleared before Terminate, so the shutdown does not see a launch still pending. From a thread
    // other than the primary one, Terminate only leaves its request.
    browserLaunchPending = false;
    if (closeAfterBrowser)
        Terminate();
}

void VivraAppBase::OnCrash()
{
    // Goes straight to the backend and not through SetMusicVolume, so the stored volume is not
    // lost.
    if (musicInterface)
        musicInterface->SetMusicVolume(0.0);
    // Set before RefreshCursor, so the cursor choice can take it into account.
    crashing = true;
    RefreshCursor();
}

std::string VivraAppBase::DescribeForCrashReport()
{
    const uint32_t loaded = platform::TickDifference(platform::GetTickCount(), loadTime);
    // Room enough for a 32-bit id, which takes at most eight hexadecimal digits and the
    // terminator. Before Initialize has run, the id prints as 0.
    char thread[16];
    std::snprintf(thread, sizeof thread, "%X", static_cast<unsigned>(primaryThread));
    return "Product: " + productName + "\r\n" + "Version: " + productVersion + "\r\n" + "Time Loaded: " +
           CrashHandler::FormatTimeLoaded(loaded) + "\r\nFullscreen: " + (windowed ? "No" : "Yes") +
           "\r\nPrimary ThreadId: " + thread + "\r\n";
}
void VivraAppBase::AddCrashReportFields(std::map<std::string, std::string>&) {}
void VivraAppBase::BeforeDisplayReinit() {}
void VivraAppBase::AfterDisplayReinit() {}
// False tells Initialize that the working folder was not handled, so it changes to the program
// folder itself.
bool VivraAppBase::ChangeDirectoryHook(const std::string&) { return false; }

void VivraAppBase::OnModalDialogOpened() {}
void VivraAppBase::OnModalDialogClosed() {}
void VivraAppBase::OnFocusGained() {}
void VivraAppBase::OnFocusLost() {}

void VivraAppBase::OnFirstD3DTest() {}
bool VivraAppBase::AccelerationRequested() const { return false; }
std::string VivraAppBase::GetCrashReportDemoFile() { return std::string(); }
bool VivraAppBase::ReservedQuery(int, int) { return false; }
void VivraAppBase::PreInitHook() {}
bool VivraAppBase::UpdatesAllowed() { return !windowDisabled; }

} // namespace Vivra

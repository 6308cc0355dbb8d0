#pragma once
// The engine's application object: exactly one per process. It owns the
// windows, the display, the widget manager, the resource manager, the sound
// manager and the music back end, and carries every setting, counter and flag
// of the main loop. The wrapper's and the game's application classes derive
// from it and override a handful of its virtual operations.
//
// Threads: everything runs on the main thread (the one that called
// Initialize) except the loading thread, which runs LoadingThreadBody, and
// Terminate requests from other threads, which only set a flag that the loop
// acts on. The image set and the shared-image table are guarded by the
// display lock (ImageServices::DisplayLock), which the application owns for
// its whole life and lends to every display it makes.
#include "engine/images/Color.h"
#include "engine/images/ImageServices.h"
#include "engine/images/SharedImage.h"
#include "engine/util/Buffer.h"
#include "engine/util/ExitWithCode.h"
#include "engine/util/Ratio.h"
#include "engine/widgets/ButtonListener.h"
#include "engine/widgets/DialogListener.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/win32.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class SingleInstance;
struct CursorHandle;
}

namespace Vivra {

class DDImage;
class DDInterface;
class Dialog;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class SysFont;
class Widget;
class WidgetManager;
class VivraAppBase;

// The process-wide application: set at the end of construction; cleared by
// the destructor before the recorded demo is written. Every engine part that
// needs the application uses it.
extern VivraAppBase* gVivraApp;
// The second pointer, set with the first and cleared at the very end of the
// destructor.
extern VivraAppBase* gVivraAppBase;

class VivraAppBase : public ButtonListener, public DialogListener, public ImageServices {
public:
    // Texts ------------------------------------------------------------------
    std::string brandPrefix;
    std::string companyName;
    std::string productName = "Product";
    std::u16string windowTitle = u"VivraApp";
    std::string registryKey;
    std::string programFolder;   // the executable's folder, no final separator
    std::string productVersion;
    std::string demoPrefix = "vivraapp";
    std::string demoFileName;

    // Windows, handles and services --------------------------------------------
    platform::HWND mainWindow = nullptr;
    platform::HWND invisibleWindow = nullptr;
    platform::UINT notifyMessage = 0;
    bool singleInstance = true;
    platform::DWORD primaryThread = 0;
    DDInterface* display = nullptr;
    WidgetManager* widgetManager = nullptr;
    ResourceManager* resourceManager = nullptr;
    SoundManager* soundManager = nullptr;
    MusicInterface* musicInterface = nullptr;
    // The music back end CreateMusicBackend makes: the silent one with sound
    // off, else fmod.dll's with useFmod, else bass.dll's.
    bool soundEnabled = true;
    bool useFmod = false;
    platform::CursorHandle* handCursor = nullptr;  // the built-in cursors
    platform::CursorHandle* dragCursor = nullptr;

    // Sizes, mode and state flags ---------------------------------------------
    int32_t width = 640;
    int32_t height = 480;
    int32_t bitDepth = 16;
    // Where the display puts the frame (client coordinates), set by its Init.
    IntRect presentationRect;
    // The window's aspect, printed by the display when it starts windowed.
    Ratio windowAspect{4, 3};
    bool pageFlipping = true;
    int32_t preferredX = -1;
    int32_t preferredY = -1;
    bool windowed = true;
    bool displayWindowed = true;
    bool forceFullScreen = false;
    bool fullScreenFailed = false;
    bool initialized = false;
    std::atomic<bool> shutDown{false};
    std::atomic<bool> closing{false};
    bool running = false;
    bool active = true;
    bool minimized = false;
    bool minimizeSeen = false;
    bool hasFocus = true;
    bool windowDisabled = false;
    bool inPopup = false;
    bool crashing = false;
    // The desktop session ended the program (WM_ENDSESSION: a logout, a
    // signal, the display's server gone): nobody is there to answer a box.
    bool sessionEnded = false;
    bool screenSaverMode = false;
    bool muteOnFocusLoss = true;
    bool unicodeWindows = false;
    bool commandLineRead = false;
    bool saveSettingsAtExit = false;
    bool accelerationSwitched = false;
    bool decideAccelerationAutomatically = false;
    bool run3DTest = false;
    int32_t minVideoMemory = 6;
    int32_t recommendedVideoMemory = 14;
    bool browserLaunchPending = false;
    bool closeAfterBrowser = false;
    std::string browserUrl;
    uint32_t browserLaunchTime = 0;
    bool developerKeysOn = false;
    // A pen computer: the edit widget then drives the system caret, which the
    // on-screen keyboard follows. Nothing here asks, so it stays false.
    bool tabletPC = false;
    // Typed characters beyond ASCII reach the edit widget (its filter
    // otherwise stops at 127).
    bool extendedCharacters = true;
    bool ctrlDown = false;
    bool altDown = false;
    bool pointerInside = false;
    // What RefreshCursor shows: 0 arrow, 1 hand, 2 drag, 3 to 10 system
    // cursors, 11 and 12 none; anything else the arrow.
    int32_t cursorKind = 0;
    // The display draws into its alternate target.
    bool alternateDrawTarget = false;
    // Tick count of the last monitor power command (the screen-saver filter
    // lets deactivation through for a while after it).
    uint32_t monitorPowerTime = 0;
    // The user closed a window while a demo was playing.
    bool demoClosedByUser = false;

    // Loading -----------------------------------------------------------------
    std::atomic<bool> loadingThreadRunning{false};
    std::atomic<bool> loadingFinished{false};
    bool loadingCompletionHandled = false;
    bool lowCpuWhileLoading = false;
    std::atomic<int32_t> loadingTotal{0};
    std::atomic<int32_t> loadingDone{0};
    uint32_t loadTime = 0;   // tick count at construction
    std::atomic<bool> terminateRequested{false};
    // The cursor thread runs (set by Run, cleared by the thread as it ends).
    std::atomic<bool> cursorThreadAlive{false};

    // The loop ------------------------------------------------------------------
    int32_t frameTime = 10;
    double updateMultiplier = 1.0;
    int32_t refreshRate = 100;
    bool smoothUpdating = false;
    bool waitForVSync = false;
    bool vsyncBySleeping = true;
    bool refreshRateGuessed = false;
    int32_t strikes = 0;
    uint32_t strikeCheckTime = 0;
    int32_t strikeUpdateCount = 0;
    int32_t loopState = 0;
    int32_t loopDepth = 0;
    int32_t pendingUpdates = 0;
    double fractionAccumulator = 0.0;
    double carriedTime = 0.0;
    uint32_t lastTimeSample = 0;
    bool hasTimeSample = false;
    int32_t catchUpSuppression = 0;
    bool updatedSinceDraw = true;
    bool lastDrawSkipped = false;
    bool inWidgetDraw = false;
    uint32_t lastPresentTime = 0;
    // When the last present ended, and whether one happened: the cursor
    // thread reads both.
    std::atomic<uint32_t> lastPresentEnd{0};
    std::atomic<bool> framePresented{false};
    uint32_t nextDrawTime = 0;
    bool forcePresent = false;
    int32_t stepMode = 0;
    bool paused = false;
    int32_t fastForwardTarget = 0;
    bool runToEnd = false;
    bool singleStep = false;
    bool mutedForFastForward = false;
    int32_t updateCount = 0;
    // Times the window's input has been read into the queue: every input read
    // by then is handed on before the next update.
    uint32_t inputReads = 0;
    int32_t drawCount = 0;
    int32_t sleepCount = 0;
    int32_t drawTime = 0;
    int32_t screenBltTime = 0;
    bool overlayOn = false;
    int32_t overlayKind = 0;
    uint32_t runStart = 0;
    uint32_t presentResetTime = 0;
    uint32_t lastInputTime = 0;
    uint32_t timerTime = 0;
    uint32_t activityStart = 0;
    bool displayLost = false;
    bool idlePaused = false;
    uint32_t lastRestoreAttempt = 0;
    bool restoreAttempted = false;  // lastRestoreAttempt holds a time
    bool perfTimerRunning = false;

    // Sound -------------------------------------------------------------------
    double musicVolume = 0.85;
    double soundVolume = 0.85;
    int32_t muteCount = 0;
    int32_t automaticMuteCount = 0;
    double savedDemoMusicVolume = 0.0;
    double savedDemoSoundVolume = 0.0;

    // Demo ----------------------------------------------------------------------
    struct DemoMarker {
        std::string name;
        int32_t update = 0;
    };
    bool playingDemo = false;
    bool recordingDemo = false;
    uint32_t randomSeed = 0;
    int32_t demoTotalUpdates = 0;
    // The body: the bit stream of records.
    Buffer demoBuffer;
    // Pointer position of the last pointer record (client coordinates).
    int32_t demoLastX = 0;
    int32_t demoLastY = 0;
    int32_t nextRecordUpdate = 0;
    bool recordHeaderNeeded = true;
    bool shortRecord = false;
    int32_t recordType = 0;
    int32_t recordCount = -1;
    int32_t recordStart = 0;
    bool demoLoadingComplete = false;
    std::vector<DemoMarker> demoMarkers;
    // A played demo was found broken: nothing more is read from it.
    bool demoInvalid = false;
    // A playback dialog is open: the recorded run holds still (no updates,
    // no records), live input reaches the widgets and the playback keys rest.
    bool demoDialogOpen = false;

    // Settings ------------------------------------------------------------------
    bool customCursors = false;
    // "-crash": the crash handler's test was asked for.
    bool crashTestRequested = false;

    // Dialogs -------------------------------------------------------------------
    std::map<int32_t, Dialog*> dialogTable;
    std::list<Dialog*> dialogList;

    // Input -------------------------------------------------------------------
    // Window messages waiting for the loop, first in, first out.
    std::deque<platform::MSG> inputQueue;

    VivraAppBase();
    VivraAppBase(const VivraAppBase&) = delete;
    VivraAppBase& operator=(const VivraAppBase&) = delete;

    // The virtual operations, in the order of the application's table --------
    virtual bool PaceFrame(bool allowSleep);
    virtual void UpdateOnce();
    virtual bool TryUpdate();
    virtual void UpdatePartial(float fraction);
    virtual void CreateMainWindow();
    virtual void RefreshCursor();
    virtual void RestoreAllImages();
    virtual void DropAllImageNativeData();
    virtual void DropAllImageCaches();
    virtual void OnLoadingCompleted();
    ~VivraAppBase() override;
    virtual MusicInterface* CreateMusicBackend(platform::HWND owner);
    virtual void LifecycleHook();
    virtual void ShutdownHook();
    virtual void AfterLoopHook();
    virtual void LoadingThreadBody();
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual Dialog* CreateDialogWidget(int32_t id, bool modal, const std::u16string& header,
                                       const std::u16string& body, const std::u16string& footer, int32_t buttonMode);
    virtual void BeforeDisplayHook();
    virtual void EnterPopup();
    virtual void LeavePopup();
    virtual int ShowMessageW(const std::u16string& text, const std::u16string& caption, platform::UINT flags);
    virtual int ShowMessageA(const std::string& text, const std::string& caption, platform::UINT flags);
    virtual void ShowFatalW(const std::u16string& text);
    virtual void ShowFatalA(const std::string& text);
    virtual void AppendErrorLog(const std::string& text);
    virtual void QueueWidgetDeletion(Widget* widget);
    virtual void OnBrowserLaunchFailed(const std::string& url);
    virtual void OnBrowserLaunched(const std::string& url);
    virtual bool OpenInBrowser(const std::string& url, bool closeAfterwards);
    virtual std::string ReadProductVersion(const std::string& modulePath);
    virtual void OnCrash();
    virtual std::string DescribeForCrashReport();
    virtual void AddCrashReportFields(std::map<std::string, std::string>& fields);
    virtual void Terminate();
    virtual void ReadCommandLine();
    // Applies each option of the text (name or name=value) in order.
    virtual void SplitCommandLine(const std::string& options);
    // True for a known option; an unknown one is fatal.
    virtual bool ApplyCommandLineOption(const std::string& name, const std::string& value);
    virtual void OnActivateRequest(platform::WPARAM wParam, platform::LPARAM lParam);
    virtual void OnSecondInstance();
    virtual void Run();
    virtual void Initialize();
    virtual void BeforeDisplayReinit();
    virtual void AfterDisplayReinit();
    // False: Initialize makes the folder current.
    virtual bool ChangeDirectoryHook(const std::string& folder);
    virtual void PlaySoundPanned(int32_t soundId, int32_t pan);
    virtual void PlaySound(int32_t soundId);
    virtual double GetSystemVolume();
    virtual double GetMusicVolume();
    virtual double GetSoundVolume();
    virtual bool IsMuted();
    virtual void SetSystemVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSoundVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    virtual double LoadingProgress();
    // A new image holding the decoded file, or null when it cannot be decoded.
    // Images are surface images of the display once there is one.
    virtual MemoryImage* GetImage(const std::string& fileName, bool commitBits);
    // An empty image: a surface image of the display, a memory image before
    // the display exists.
    MemoryImage* NewImage();
    // The image shared under the upper-cased (file name, variant) pair, made
    // on first request; *created tells whether this call made it. A name that
    // begins with "!" gives an empty image for the caller to fill; a file that
    // cannot be decoded gives a record without an image.
    virtual SharedImageHandle GetSharedImage(const std::string& fileName, const std::string& variant,
                                             bool* created);
    virtual void ChangeDisplayMode(bool windowed, bool accelerated, bool force);
    virtual void ChangeDisplayModeWindowed(bool windowed);
    virtual void RecreateDisplay();
    virtual void SetAlternateDrawTarget(bool alternate);
    virtual Dialog* OpenDialog(int32_t id, bool modal, const std::u16string& header, const std::u16string& body,
                               const std::u16string& footer, int32_t buttonMode);
    virtual Dialog* FindDialog(int32_t id);
    virtual void RegisterDialog(Dialog* dialog);
    virtual void RegisterDialog(int32_t id, Dialog* dialog);
    virtual bool CloseDialog(Dialog* dialog);
    virtual bool CloseDialog(int32_t id);
    virtual bool CloseDialog(int32_t id, bool removeWidget, bool deleteWidget);
    virtual int32_t DialogCount();
    virtual void OnModalDialogOpened();
    virtual void OnModalDialogClosed();
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual bool IsAltShortcutKey(int character);
    // A developer key; answers whether it was consumed.
    virtual bool OnDebugKey(int key);
    virtual bool OnRawKeyDown(int key, bool ctrlDown, bool altDown);
    virtual void OnCloseMessage();
    virtual void OnFirstD3DTest();
    // Whether the application means to ask for the 3D display once it has
    // started (its player's options): the main window is then made for
    // OpenGL from the start, as the 3D display's window is.
    virtual bool AccelerationRequested() const;
    virtual std::string GetCrashReportDemoFile();
    virtual bool ReservedQuery(int first, int second);
    virtual bool DrawFrame();
    virtual void PresentFrame(const IntRect* rect);
    virtual void PreInitHook();
    virtual void RunLoop();
    // False when the loop is ending (closing); *updated tells whether a
    // logic update ran.
    virtual bool LoopStep(bool* updated);
    // Steps until an update ran; false when the loop is ending. Modal code
    // calls it to keep the program alive while it waits.
    virtual bool LoopIteration();
    virtual bool UpdatesAllowed();

    // The dialog listener: buttons 1000 and 1001 of dialog n reach the button
    // listener as n + 2000 and n + 3000.
    void OnDialogButtonPressed(int32_t dialogId, int32_t buttonId) override;
    void OnDialogButtonReleased(int32_t dialogId, int32_t buttonId) override;

    // Image services ------------------------------------------------------------
    const PixelFormat* DisplayFormat() const override;
    bool IsAccelerated() const override { return Is3DActive(); }
    TextureHook* Textures() const override;
    bool Is3DActive() const;
    // The display's 3D test ran and found nothing against acceleration.
    bool IsAccelerationUsable() const;
    void SweepSharedImages();
    size_t SharedImageCount();

    // Texts -------------------------------------------------------------------
    void SetString(const std::string& id, const std::u16string& text);
    std::u16string GetString(const std::string& id, const std::u16string& defaultText) const;

    // Clipboard ---------------------------------------------------------------
    void CopyToClipboard(const std::string& text);
    std::string GetClipboardText();

    // Registry settings ---------------------------------------------------------
    // Values of "SOFTWARE\" + registry key under the current user; a name's
    // part up to its last backslash names a sub-key. Reads and writes pass
    // through the demo recorder: a played demo answers what the recorded run
    // got and never writes.
    bool RegistryWrite(const std::string& name, platform::DWORD type, const uint8_t* data, platform::DWORD length);
    // *length: in, the capacity of data; out, the value's size.
    bool RegistryRead(const std::string& name, platform::DWORD* type, uint8_t* data, platform::DWORD* length,
                      platform::HKEY root = platform::HKEY_CURRENT_USER);
    void RegistryErase(const std::u16string& name);
    bool RegistryReadBool(const std::string& name, bool* value);
    bool RegistryWriteString(const std::string& name, const std::string& text);

    // Demo recording and playback -------------------------------------------------
    // Reads and checks the demo file; false with the error text to show.
    bool OpenDemoFile(std::string& error);
    // Writes the recording (when recording) to the demo file name.
    void WriteDemoFile();
    // The update delta of a new record, with filler records.
    void WriteRecordHeader();
    // Reads the pending record's header when needed; answers whether it is
    // due now.
    bool ReadRecordHeader();
    // Applies every due record (when playing).
    void FeedDemoRecords();
    // Recording: appends the buffer as a data record; playing: replaces it
    // with the next one.
    void SyncDemoData(Buffer& buffer);
    void SyncDemoBool(bool& value);
    // Reads a whole file through the file layer; bypass keeps the read out of
    // the demo.
    bool ReadFileThroughDemo(const std::string& fileName, Buffer& out, bool bypass);
    // The HTTP transfer's result records: written when the status changed;
    // read when a record of this transfer is due (false otherwise).
    void RecordHttpResult(int32_t transferId, uint8_t status, const std::string& text);
    bool ReadHttpResult(int32_t transferId, uint8_t* status, std::string* text);
    // The display mode after a display initialisation (recording).
    void RecordDisplayMode();
    void ShowMarkerList();
    void ShowJumpToTime();
    // The largest number n of the files "<prefix><n>.dmo" in folder (0 when
    // none); with deleteOldest, the smallest one goes when keep or more exist.
    static int32_t ScanNumberedDemos(const std::string& folder, const std::string& prefix, int32_t keep,
                                     bool deleteOldest);

    // Input queue -------------------------------------------------------------
    // Takes messages from the front of the queue (one only, or all); answers
    // whether messages remain.
    bool ProcessQueuedMessages(bool oneOnly);
    // Removes and dispatches every waiting window message (stopping early
    // once shut down); activations of a second copy become the notify
    // message to the main window first.
    void PumpWindowMessages();
    // What the engine's window procedure does with a message for one of the
    // application's windows: immediate handling, or the input queue.
    platform::LRESULT HandleWindowMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                          platform::LPARAM lParam);
    // Focus = active and not minimised; a change mutes or unmutes (when mute
    // on focus loss is set) and tells the widget manager and the hooks.
    void UpdateFocusState();
    // What follows a change of the active state, live or played back: the
    // focus state, a full redraw when active in full screen, and a pending
    // browser launch taken as done once the application is inactive.
    void OnActivationChanged();
    // Clears the widget manager's key states and both modifier flags.
    void ResetKeyStates();

    // Display modes ---------------------------------------------------------------
    // Remakes the display in the current mode; a DDInterface::RESULT_* code.
    int32_t ReinitDisplay();
    // Switches drawing through Direct3D on or off; with applyNow the display
    // is remade at once (falling back to software when that fails).
    void SetAcceleration(bool accelerated, bool applyNow);
    // A new image of the display holding a copy of the image's pixels, or of
    // the part of rect that lies inside it; null without a display or pixels.
    DDImage* CopyImage(MemoryImage* image);
    DDImage* CopyImage(MemoryImage* image, const IntRect& rect);

    // Cursors -----------------------------------------------------------------------
    void SetCursorKind(int32_t kind);
    int32_t GetCursorKind() const { return cursorKind; }
    void SetCustomCursorsEnabled(bool enabled);

    // Developer tools -----------------------------------------------------------
    // Whether the developer tools may act at all: Ctrl+Alt+D toggles the
    // developer keys, and Alt+R, F2, F8 and Shift+F11 (which reload code
    // values, write dumps and switch acceleration) act, only while this is
    // set, in demo playback too. Off by default; the wrapper's application
    // sets it from its developer setting.
    void SetDeveloperToolsAllowed(bool allowed) { m_developerToolsAllowed = allowed; }
    bool DeveloperToolsAllowed() const { return m_developerToolsAllowed; }
    // Carried time dropped: the next update waits a whole step again.
    void ResetTime();
    const std::string& FpsOverlayText() const { return m_fpsOverlay.text; }
    const std::string& PointerOverlayText() const { return m_pointerOverlay.text; }
    const std::string& DemoClockOverlayText() const { return m_demoClockOverlay.text; }
    MemoryImage* FpsOverlayImage() const { return m_fpsOverlay.image.get(); }
    // Writes the frame to the next "<N>.png" of the screenshot folder;
    // answers the file written, empty when none was.
    std::string TakeScreenshot();

    // The single-instance lock taken by Initialize (null before).
    platform::SingleInstance* InstanceLock() { return m_instance.get(); }
    size_t DeferredDeletionCount() const { return m_deferredDeletions.size(); }

    // Overlay images are 50 pixels wide and this font height + 4 high.
    static constexpr int32_t kOverlayFontHeight = 13;

protected:
    // Carried time grows by the time since the last sample, at most 200 ms.
    void AccumulateTime(uint32_t now);
    // Counts updates; three seconds' worth in a row that took at most 800 ms
    // each set refreshRateGuessed.
    void ApplyStrikeRule(uint32_t now);
    // The loading thread: started once; its body runs LoadingThreadBody.
    void StartLoadingThread();
    void JoinLoadingThread();
    void DeleteDeferredWidgets();
    // The loop's frame statistics, to the debug output.
    void WriteFrameStatistics(uint32_t elapsedMilliseconds);
    // Asked at destruction when acceleration changed or the 3D device had
    // trouble during the run.
    void ConfirmHardwareAcceleration();
    // One queued message to the widget manager and the application.
    virtual void DispatchQueuedMessage(const platform::MSG& message);
    // The window classes and the invisible window (once per application).
    void CreateWindowClasses();
    // The window part of CreateMainWindow: a new main window in the
    // requested style, placed in the work area when windowed.
    void CreateMainWindowFrame();
    // The screen-saver mode's message filter; true when it handled the
    // message (the answer in *result).
    virtual bool FilterScreenSaverMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                          platform::LPARAM lParam, platform::LRESULT* result);
    // A character typed while a demo plays: the playback keys.
    virtual void OnPlaybackChar(platform::WPARAM character);
    // A queued message as demo records, before its dispatch.
    void RecordQueuedMessage(const platform::MSG& message);
    // A pointer-entered (7) or pointer-left (8) record.
    void RecordPointerPresence(bool inside);
    // Initialize's first header of a played demo: a display-mode record is
    // applied at once.
    void ReadFirstDemoRecord();
    // The developer tools behind the keys. Reloading tweaked values exists
    // only in a build with VIVRA_DEVELOPER_TOOLS; elsewhere it reloads
    // nothing.
    bool ReloadTweakedValues();
    void Show3DInformation();
    void WriteImageDump();
    void StartPerfTimer();
    std::string StopPerfTimer();
    // Initialize's rule for a window the screen cannot hold: full screen,
    // for good, whichever mode the start asked for. An unknown screen size
    // (0) never counts as too small.
    void ApplyWindowFitRule();
    // One attempt to bring a lost display back (PresentFrame decides when).
    void RestoreLostDisplay();
    // The built-in hand and drag cursors (made once; destroyed with the
    // application).
    void CreateBuiltInCursors();
    void DestroyBuiltInCursors();
    // The cursor thread: started once by Run; Terminate stops and joins it.
    void StartCursorThread();
    void StopCursorThread();
    // One pass of the cursor thread: the published pointer position to the
    // display.
    void FeedCursorPosition();
    // The pointer in client coordinates (the recorded one while a demo
    // plays), published for the cursor thread; main thread only.
    void PublishPointerPosition();
    // A REG_DWORD value (through RegistryRead); a 1 or 0 (RegistryWrite).
    bool RegistryReadInteger(const std::string& name, int32_t* value);
    bool RegistryWriteBoolean(const std::string& name, bool value);

private:
    struct Overlay {
        std::unique_ptr<MemoryImage> image;
        std::string text;
        // "Tahoma" 8, made with the image; it paints the text over the
        // image where the frame is composed (a system font paints only on
        // surfaces).
        std::unique_ptr<SysFont> font;
    };
    struct SharedKey {
        std::string fileName;
        std::string variant;
        bool operator<(const SharedKey& o) const
        {
            return fileName != o.fileName ? fileName < o.fileName : variant < o.variant;
        }
    };

    void RunIdleCheck(uint32_t now);
    // Demo fast-forward: updates back to back while behind the target; true
    // when the pacing pass ends here.
    bool FastForward(double fraction);
    void RenderOverlays();
    void RefreshOverlay(Overlay& overlay, std::string text);
    // The overlay's black box at (x, y) of the frame and its text in white
    // at (2, the font's ascent) inside it.
    void DrawOverlay(MemoryImage& frame, Overlay& overlay, int32_t x, int32_t y);
    void PresentLost();
    void DestroyAll();
    platform::LRESULT QueueWindowMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam);
    platform::LRESULT DefaultWindowProcessing(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam);
    void DispatchPointerMessage(const platform::MSG& message);
    void OnTimerTick();
    void UpdatePointerPresence();

    std::map<std::string, std::u16string> m_strings;
    std::map<SharedKey, SharedImageRecord> m_sharedImages;
    std::list<std::pair<int32_t, Widget*>> m_deferredDeletions;
    std::unique_ptr<platform::SingleInstance> m_instance;
    platform::Thread m_loadingThread;

    // The cursor thread and what it shares with the main thread.
    platform::Thread m_cursorThread;
    std::mutex m_cursorMutex;
    std::condition_variable m_cursorWake;
    bool m_cursorStop = false;  // under m_cursorMutex
    // x in the high 32 bits, y in the low ones.
    std::atomic<uint64_t> m_pointerPosition{0};

    // The screen-saver filter's state.
    bool m_saverClosing = false;
    bool m_saverStarted = false;
    int32_t m_saverMoves = 0;
    platform::POINT m_saverPoint{};

    bool m_developerToolsAllowed = false;
    Overlay m_fpsOverlay;
    Overlay m_pointerOverlay;
    Overlay m_demoClockOverlay;
    int32_t m_fpsFrames = 0;
    bool m_fpsRefreshNow = true;
    uint32_t m_demoClockRefreshTime = 0;
    bool m_demoClockShown = false;

    uint32_t m_lastIdleCheck = 0;
    bool m_idleChecked = false;
    uint32_t m_lastSaverRead = 0;
    bool m_saverRead = false;
    bool m_saverEnabled = false;
    uint32_t m_idleLimit = 0;
    bool m_errorLogStarted = false;

    // Demo playback internals.
    void InvalidDemo();
    // The pending record for a primitive: false (answer as after a close)
    // when nothing can be read; a record of another type ends playback.
    bool TakePrimitiveRecord(int32_t type);
    bool DemoBitsLeft(int64_t bits) const;
    bool RegistryReadLive(const std::string& name, platform::DWORD* type, uint8_t* data, platform::DWORD* length,
                          platform::HKEY root);
    bool RegistryWriteLive(const std::string& name, platform::DWORD type, const uint8_t* data,
                           platform::DWORD length);
    // No further record can be read: the body is used up.
    bool DemoExhausted() const;
    // The "InProgress" mark that LoadSettings left for after the command line.
    void MarkRunInProgress();
    bool m_markInProgressAfterCommandLine = false;
    uint32_t m_fastForwardRedrawTime = 0;
    bool m_demoBodyEnded = false;
    bool m_pendingTransferIdRead = false;
    int32_t m_pendingTransferId = 0;
};

// The engine's window procedure for both of its window classes: the
// application comes from the window's user data; a window without one gets
// the default processing.
platform::LRESULT VivraWindowProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam);

} // namespace Vivra

// Korvel's editor as a VST3 host shows it: the IPlugView that the edit
// controller creates, embedded into an X11 window of the host's, sized and
// resized by the host within the view's limits or by its corner dragged with
// the X server's pointer, and the window that JUCE's hosting
// (VST3PluginFormat) builds around it. What the host can observe is
// checked: the view's answers, the plug-in's child window on the X server and
// the component state, whose "guiScale" carries the window's width / 400.
//
// These tests need an X server; without one (DISPLAY unset or unreachable)
// they are skipped.

#include "host/HostTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korvel::host;
using namespace Steinberg;

namespace
{
//==============================================================================
// This process's own connection to the X server, opened before main and kept
// open for the process's life.
//
// JUCE's X11 code looks several atoms up with only_if_exists (WM_PROTOCOLS,
// _NET_WM_STATE, ...) and fails with BadAtom when they are missing, as on a
// bare X server with no window manager. Interning them here creates them; the
// connection stays open because an X server with no clients left resets and
// drops them. This happens before the plug-in's JUCE (and the hosting JUCE)
// open their own connections and look the atoms up.
class XServer
{
public:
    static ::Display* display() { return instance().connection; }

    static XServer& instance()
    {
        static XServer server;
        return server;
    }

private:
    XServer()
    {
        XInitThreads();
        connection = XOpenDisplay (nullptr);

        if (connection == nullptr)
            return;

        const char* names[] = {
            "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_STATE_ABOVE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
            "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
            "_MOTIF_WM_HINTS",
        };

        for (auto* name : names)
            XInternAtom (connection, name, False);

        XSync (connection, False);
    }

    ::Display* connection = nullptr;
};

[[maybe_unused]] const bool xServerOpenedBeforeMain = XServer::display() != nullptr;

#define KORVEL_SKIP_WITHOUT_X_SERVER()                                                              \
    if (XServer::display() == nullptr)                                                              \
        GTEST_SKIP() << "no X server (DISPLAY unset or the server cannot be opened); "              \
                        "the view tests need one, e.g. under xvfb-run"

//==============================================================================
// A top-level X11 window of the host's, into which the plug-in embeds its view.
class HostWindow
{
public:
    explicit HostWindow (int x = 0, int y = 0)
    {
        auto* d = XServer::display();
        id = XCreateSimpleWindow (d, DefaultRootWindow (d), x, y, 2000, 530, 0, 0, 0);
        XMapWindow (d, id);
        XSync (d, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (XServer::display(), id);
        XSync (XServer::display(), False);
    }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    // The sizes of the windows that the plug-in has put into this one.
    std::vector<std::pair<int, int>> childSizes() const
    {
        auto* d = XServer::display();
        XSync (d, False);

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        std::vector<std::pair<int, int>> sizes;

        if (XQueryTree (d, id, &root, &parent, &children, &numChildren) != 0)
        {
            for (unsigned int i = 0; i < numChildren; ++i)
            {
                XWindowAttributes attributes {};
                XGetWindowAttributes (d, children[i], &attributes);
                sizes.emplace_back (attributes.width, attributes.height);
            }

            if (children != nullptr)
                XFree (children);
        }

        return sizes;
    }

    // Where a point of this window lies on the screen.
    std::pair<int, int> onScreen (int x, int y) const
    {
        auto* d = XServer::display();
        int screenX = 0, screenY = 0;
        ::Window child = 0;
        XTranslateCoordinates (d, id, DefaultRootWindow (d), x, y, &screenX, &screenY, &child);
        return { screenX, screenY };
    }

    ::Window id = 0;
};

//==============================================================================
// The X server's pointer, moved and pressed as a user's mouse is: the X server
// itself sends the events to the window under it (XTest).
namespace pointer
{
    bool canBeMoved()
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return XTestQueryExtension (XServer::display(), &eventBase, &errorBase, &major, &minor) != False;
    }

    void moveTo (std::pair<int, int> onScreen)
    {
        XTestFakeMotionEvent (XServer::display(), -1, onScreen.first, onScreen.second, CurrentTime);
        XSync (XServer::display(), False);
    }

    void setButton (bool down)
    {
        XTestFakeButtonEvent (XServer::display(), Button1, down ? True : False, CurrentTime);
        XSync (XServer::display(), False);
    }
} // namespace pointer

//==============================================================================
// The host's side of an attached view: the IPlugFrame that the view asks to
// resize its window, and the Linux run loop through which the plug-in has its
// file descriptors (X events, JUCE's message queue) and timers served on the
// host's thread once it is attached. The test owns it; reference counting is
// not used to delete it.
class HostFrame final : public IPlugFrame,
                        public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IPlugFrame::iid))
            *obj = static_cast<IPlugFrame*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
            *obj = static_cast<Linux::IRunLoop*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }

        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    // IPlugFrame: a host resizes its window and confirms the size with onSize.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        resizeRequests.push_back (*newSize);
        view->onSize (newSize);
        return kResultTrue;
    }

    // Linux::IRunLoop
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        handlers.emplace_back (fd, handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        std::erase_if (handlers, [handler] (const auto& h) { return h.second == handler; });
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;

        timers[handler] = { std::chrono::milliseconds (milliseconds), Clock::now() + std::chrono::milliseconds (milliseconds) };
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (handler);
        return kResultTrue;
    }

    // Serves the registered descriptors and timers for a while, as a host's
    // event loop would.
    void pump (std::chrono::milliseconds duration = std::chrono::milliseconds (150))
    {
        const auto end = Clock::now() + duration;

        for (auto now = Clock::now(); now < end; now = Clock::now())
        {
            std::vector<pollfd> fds;

            for (const auto& [fd, handler] : handlers)
                fds.push_back ({ fd, POLLIN, 0 });

            const auto wait = std::min<long long> (10, std::chrono::duration_cast<std::chrono::milliseconds> (end - now).count());
            ::poll (fds.data(), fds.size(), (int) std::max<long long> (wait, 0));

            for (const auto& p : fds)
                if ((p.revents & POLLIN) != 0)
                    for (auto [fd, handler] : std::vector (handlers)) // handlers may change meanwhile
                        if (fd == p.fd)
                            handler->onFDIsSet (fd);

            for (auto& [handler, timer] : std::map (timers))
                if (Clock::now() >= timer.due && timers.contains (handler))
                {
                    timers[handler].due = Clock::now() + timer.interval;
                    handler->onTimer();
                }
        }
    }

    bool servesAnything() const { return ! handlers.empty(); }

    std::vector<ViewRect> resizeRequests;

private:
    using Clock = std::chrono::steady_clock;

    struct Timer
    {
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    std::vector<std::pair<Linux::FileDescriptor, Linux::IEventHandler*>> handlers;
    std::map<Linux::ITimerHandler*, Timer> timers;
};

//==============================================================================
struct Size
{
    int width, height;
    bool operator== (const Size&) const = default;
};

void PrintTo (const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }

Size sizeOf (const ViewRect& r) { return { r.right - r.left, r.bottom - r.top }; }

Size viewSize (IPlugView& view)
{
    ViewRect r {};
    EXPECT_EQ (view.getSize (&r), kResultTrue);
    EXPECT_EQ (r.left, 0);
    EXPECT_EQ (r.top, 0);
    return sizeOf (r);
}

// Within the editor's limits and, to within a pixel, at its 400 : 106 ratio.
bool isWithinLimitsAndRatio (Size s)
{
    return s.width >= 200 && s.width <= 2000 && s.height >= 53 && s.height <= 530
        && std::abs (s.width * 106 - s.height * 400) < 400;
}

// The value of "guiScale" in the XML text of a component state, as written.
std::optional<std::string> guiScaleIn (const Bytes& state)
{
    const std::string text (state.begin(), state.end());
    const std::string key = "guiScale=\"";
    const auto start = text.find (key);

    if (start == std::string::npos)
        return std::nullopt;

    const auto end = text.find ('"', start + key.size());
    return text.substr (start + key.size(), end - start - key.size());
}

// The single-precision scale that "guiScale" was written from (NaN if absent).
float guiScaleValueIn (const Bytes& state)
{
    return (float) std::stod (guiScaleIn (state).value_or ("nan"));
}

//==============================================================================
// A view embedded in the host's window: given the frame and attached when made,
// removed and released, as a host closes the plug-in's window, by close() or
// at the latest when it goes out of scope.
class AttachedView
{
public:
    AttachedView (ComPtr<IPlugView> viewToAttach, HostFrame& hostFrame, const HostWindow& window)
        : view (std::move (viewToAttach)), frame (hostFrame)
    {
        if (! view)
            throw std::runtime_error ("createView (\"editor\") gave no view");

        EXPECT_EQ (view->setFrame (&frame), kResultTrue);
        isAttached = view->attached (reinterpret_cast<void*> (window.id), kPlatformTypeX11EmbedWindowID) == kResultTrue;
        EXPECT_TRUE (isAttached);
        frame.pump();
    }

    ~AttachedView() { close(); }

    AttachedView (const AttachedView&) = delete;
    AttachedView& operator= (const AttachedView&) = delete;

    void close()
    {
        if (! view)
            return;

        if (isAttached)
        {
            EXPECT_EQ (view->removed(), kResultTrue);
        }

        view->setFrame (nullptr);
        view.reset();
    }

    IPlugView& operator*() const { return *view; }

private:
    ComPtr<IPlugView> view;
    HostFrame& frame;
    bool isAttached = false;
};

// The plug-in's view, created by the directly made edit controller.
class View : public testing::Test
{
protected:
    void SetUp() override
    {
        KORVEL_SKIP_WITHOUT_X_SERVER();
        window.emplace();
    }

    ComPtr<IPlugView> createView() const
    {
        return ComPtr<IPlugView> (korvel.controller->createView (Vst::ViewType::kEditor));
    }

    AttachedView openView() { return AttachedView (createView(), frame, *window); }

    // Asks the view for the nearest size it accepts, then gives it that size.
    Size resizeView (IPlugView& view, Size requested)
    {
        ViewRect r { 0, 0, requested.width, requested.height };
        EXPECT_EQ (view.checkSizeConstraint (&r), kResultTrue);
        EXPECT_EQ (view.onSize (&r), kResultTrue);
        frame.pump();
        return sizeOf (r);
    }

    std::vector<std::pair<int, int>> childWindowSizes() const { return window->childSizes(); }

    Bytes state() const { return getState (*korvel.component); }

    DirectKorvel korvel;
    std::optional<HostWindow> window; // made once an X server is known to be there
    HostFrame frame;
};

// A processor's XML text (HostTestSupport's stateText) with "guiScale" on its root.
std::string withGuiScale (std::string text, const std::string& guiScale)
{
    text.replace (text.find ("<PARAMS>"), 8, "<PARAMS guiScale=\"" + guiScale + "\">");
    return text;
}

// Korvel hosted by JUCE's VST3PluginFormat, whose editor window embeds the view.
class HostedView : public testing::Test
{
protected:
    void SetUp() override { KORVEL_SKIP_WITHOUT_X_SERVER(); }

    static void pump (int milliseconds = 150) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    static Size sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    std::optional<std::string> guiScale() const { return guiScaleIn (getState (hosted.component())); }

    HostedKorvel hosted;
};
} // namespace

//==============================================================================
TEST_F (View, IsOfferedForX11EmbeddingAtItsDefaultSize)
{
    EXPECT_FALSE (ComPtr<IPlugView> (korvel.controller->createView ("no such view")));

    auto view = createView();
    ASSERT_TRUE (view);

    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeNSView), kResultFalse);

    EXPECT_EQ (viewSize (*view), (Size { 420, 111 }));
    EXPECT_EQ (view->canResize(), kResultTrue);

    // Creating the view builds the editor, which stores its scale.
    EXPECT_EQ (guiScaleIn (state()), "1.049999952316284");
}

TEST_F (View, SizeConstraintAnswersTheNearestSizeOfTheRatioWithinTheLimits)
{
    auto view = createView();
    ASSERT_TRUE (view);

    // What JUCE's wrapper answers: the requested size clamped to the limits,
    // then the side that is too long for 400 : 106 shortened to fit the other.
    // The limits and the ratio are the editor's; the rounding to whole pixels
    // is the wrapper's: JUCE 7 rounds up, JUCE 8 to the nearest pixel. The
    // rectangle's origin stays where it was.
    const struct
    {
        Size requested, answered;
    } cases[] = {
        { { 400, 106 }, { 400, 106 } },   // the reference size
        { { 800, 300 }, { 800, 212 } },   // too high: the height follows the width
        { { 801, 1000 }, juce7Or8 (Size { 801, 213 }, Size { 801, 212 }) }, // 212.27
        { { 2000, 100 }, juce7Or8 (Size { 378, 100 }, Size { 377, 100 }) }, // too wide: 377.36
        { { 420, 111 }, { 419, 111 } },   // the default size: 111 x 400 / 106 is 418.87
        { { 231, 69 }, juce7Or8 (Size { 231, 62 }, Size { 231, 61 }) },    // 61.22
        { { 231, 61 }, juce7Or8 (Size { 231, 61 }, Size { 230, 61 }) },    // JUCE 8's 231 x 69 asked again: 230.19
        { { 100, 20 }, { 200, 53 } },     // below the minimum
        { { 5000, 2000 }, { 2000, 530 } }, // above the maximum
        { { 10, 3000 }, { 200, 53 } },
        { { 3000, 10 }, { 200, 53 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.requested));
        ViewRect r { 10, 20, 10 + c.requested.width, 20 + c.requested.height };
        ASSERT_EQ (view->checkSizeConstraint (&r), kResultTrue);
        EXPECT_EQ (r.left, 10);
        EXPECT_EQ (r.top, 20);
        EXPECT_EQ (sizeOf (r), c.answered);
    }

    // Over a sweep of requests: every answer lies within the limits and keeps
    // the ratio to within a pixel. Asked again, JUCE 7's wrapper accepts its
    // answer unchanged. JUCE 8's, rounding to the nearest pixel, can answer a
    // height a little short of what the width needs; asked again, it narrows
    // the width to fit that height, by up to 2 pixels (half a pixel of height
    // times the ratio is 1.89), and accepts that second answer. A host that
    // asks again settles at once under either JUCE; the size does not creep.
    const int secondAskNarrowsBy = juce7Or8 (0, 2);
    const auto check = [&view] (Size s)
    {
        ViewRect r { 0, 0, s.width, s.height };
        view->checkSizeConstraint (&r);
        return sizeOf (r);
    };
    int failures = 0;

    for (int w = 1; w < 6000 && failures < 5; w += 23)
        for (int h = 1; h < 3000 && failures < 5; h += 17)
        {
            const auto answer = check ({ w, h });
            const auto again = check (answer);

            const bool ok = isWithinLimitsAndRatio (answer)
                         && again.height == answer.height && again.width <= answer.width
                         && again.width >= answer.width - secondAskNarrowsBy
                         && check (again) == again;

            if (! ok)
            {
                ++failures;
                ADD_FAILURE() << w << " x " << h << " answered " << testing::PrintToString (answer)
                              << ", asked again " << testing::PrintToString (again);
            }
        }
}

TEST_F (View, EmbedsItsWindowAndReopensAtTheWidthTheHostGaveIt)
{
    // The host sizes the open view as checkSizeConstraint answers; the state
    // then holds the width / 400 (single precision, written as JUCE writes a
    // double), and the next view opens at that width.
    const struct
    {
        Size requested, answered;
        const char* guiScale;
    } cases[] = {
        { { 800, 300 }, { 800, 212 }, "2.0" },
        { { 2000, 100 },
          juce7Or8 (Size { 378, 100 }, Size { 377, 100 }), // JUCE's rounding, as above
          juce7Or8 ("0.9449999928474426", "0.9424999952316284") },
        { { 100, 20 }, { 200, 53 }, "0.5" },
        { { 5000, 2000 }, { 2000, 530 }, "5.0" },
    };

    Size opensAt { 420, 111 };
    std::string storedScale = "1.049999952316284";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.requested));

        auto view = openView();
        ASSERT_TRUE (frame.servesAnything()) << "the attached view registered nothing with the host's run loop";
        EXPECT_EQ (viewSize (*view), opensAt);
        EXPECT_EQ (childWindowSizes(), (std::vector<std::pair<int, int>> { { opensAt.width, opensAt.height } }));
        EXPECT_EQ (guiScaleIn (state()), storedScale);

        // On attaching, the view asks the host to fit its window to it.
        ASSERT_FALSE (frame.resizeRequests.empty());
        EXPECT_EQ (sizeOf (frame.resizeRequests.back()), opensAt);
        frame.resizeRequests.clear();

        EXPECT_EQ (resizeView (*view, c.requested), c.answered);
        EXPECT_EQ (viewSize (*view), c.answered);

        for (const auto& request : frame.resizeRequests)
            EXPECT_EQ (sizeOf (request), c.answered) << "the view asked for another size than the host gave it";

        EXPECT_EQ (childWindowSizes(), (std::vector<std::pair<int, int>> { { c.answered.width, c.answered.height } }));
        EXPECT_EQ (guiScaleIn (state()), c.guiScale);

        view.close();
        EXPECT_TRUE (childWindowSizes().empty()) << "the plug-in's window outlived its view";
        EXPECT_FALSE (frame.servesAnything()) << "the removed view left handlers in the host's run loop";
        EXPECT_EQ (guiScaleIn (state()), c.guiScale);

        opensAt = c.answered;
        storedScale = c.guiScale;
    }

    auto last = openView();
    EXPECT_EQ (viewSize (*last), opensAt);
    last.close();
}

TEST_F (View, FollowsItsCornerDraggedByThePointerAndStaysWhereItIsLeft)
{
    auto* d = XServer::display();

    if (! pointer::canBeMoved())
        GTEST_SKIP() << "the X server cannot move its pointer for a test (no XTest extension)";

    if (DisplayWidth (d, DefaultScreen (d)) < 1000 || DisplayHeight (d, DefaultScreen (d)) < 1000)
        GTEST_SKIP() << "the screen is too small to drag the corner clear of the other view tests' windows";

    // Below the windows that the other view tests open at the screen's top
    // left, as ctest runs them side by side on the same X server.
    window.emplace (0, 600);
    auto view = openView();

    // A user's drag of the corner handle: pressed 4 pixels inside the window's
    // bottom-right corner, moved there in five steps and released. The size is
    // read once the view has stopped asking the host for new sizes.
    const auto drag = [&] (int dx, int dy)
    {
        const auto before = viewSize (*view);
        const auto [x, y] = window->onScreen (before.width - 4, before.height - 4);
        frame.resizeRequests.clear();

        pointer::moveTo ({ x, y });
        pointer::setButton (true);
        frame.pump (std::chrono::milliseconds (20));

        for (int step = 1; step <= 5; ++step)
        {
            pointer::moveTo ({ x + dx * step / 5, y + dy * step / 5 });
            frame.pump (std::chrono::milliseconds (20));
        }

        pointer::setButton (false);

        for (auto seen = frame.resizeRequests.size();; seen = frame.resizeRequests.size())
        {
            frame.pump();

            if (frame.resizeRequests.size() == seen)
                break;
        }

        return viewSize (*view);
    };

    // What the host and the state see of a size the corner left the view at.
    const auto expectShownAndStored = [&] (Size size)
    {
        EXPECT_TRUE (isWithinLimitsAndRatio (size)) << testing::PrintToString (size);
        EXPECT_EQ (childWindowSizes(), (std::vector<std::pair<int, int>> { { size.width, size.height } }));
        EXPECT_EQ (guiScaleValueIn (state()), (float) size.width / 400.0f);

        for (const auto& request : frame.resizeRequests)
            EXPECT_TRUE (isWithinLimitsAndRatio (sizeOf (request))) << testing::PrintToString (sizeOf (request));

        if (! frame.resizeRequests.empty())
        {
            EXPECT_EQ (sizeOf (frame.resizeRequests.back()), size);
        }
    };

    // Out along the ratio: the width follows the pointer, to within the
    // rounding of the height that goes with it.
    const auto dragged = drag (300, 80);
    EXPECT_NEAR (dragged.width, 420 + 300, 4);
    expectShownAndStored (dragged);

    // Pressed and released where it is, the corner changes nothing, however
    // often: the size does not creep.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (drag (0, 0), dragged);
        EXPECT_TRUE (frame.resizeRequests.empty());
    }

    // Nudged one pixel to the right at a time, it grows one pixel at a time.
    for (int i = 1; i <= 3; ++i)
    {
        const auto nudged = drag (1, 0);
        EXPECT_EQ (nudged.width, dragged.width + i);
        expectShownAndStored (nudged);
    }

    // Far past the top left, it stops at the smallest size.
    EXPECT_EQ (drag (-2000, -1000), (Size { 200, 53 }));
    expectShownAndStored ({ 200, 53 });
}

TEST_F (View, HostParameterChangesAndRestoresLeaveTheOpenViewsSizeAlone)
{
    auto view = openView();
    const auto size = resizeView (*view, { 800, 300 });
    ASSERT_EQ (size, (Size { 800, 212 }));

    // The host moves two parameters while the editor shows them; the editor's
    // controls follow without writing anything back.
    ASSERT_EQ (korvel.controller->setParamNormalized (ids::gain, 0.5), kResultTrue);
    ASSERT_EQ (korvel.controller->setParamNormalized (ids::polarity, 1.0), kResultTrue);
    frame.pump();

    EXPECT_EQ (viewSize (*view), size);
    EXPECT_EQ (korvel.controller->getParamNormalized (ids::gain), 0.5);
    EXPECT_EQ (korvel.controller->getParamNormalized (ids::polarity), 1.0);
    EXPECT_EQ (state(), componentState (withGuiScale (stateText ("-30.0", "1.0", "0.0"), "2.0"), false));

    // The host restores a project saved with a smaller window. The open view
    // keeps its size; the restored scale stands until the view is resized.
    const auto restored = componentState (withGuiScale (stateText ("-12.0", "0.0", "0.0"), "1.0"), false);
    MemoryStream in (restored);
    ASSERT_EQ (korvel.component->setState (&in), kResultTrue);
    ASSERT_EQ (in.seek (0, IBStream::kIBSeekSet, nullptr), kResultOk);
    korvel.controller->setComponentState (&in); // JUCE's controller answers kNotImplemented, having taken the values
    frame.pump();

    EXPECT_EQ (viewSize (*view), size);
    EXPECT_EQ (childWindowSizes(), (std::vector<std::pair<int, int>> { { size.width, size.height } }));
    EXPECT_FLOAT_EQ ((float) korvel.controller->getParamNormalized (ids::gain), 0.8f);
    EXPECT_EQ (korvel.controller->getParamNormalized (ids::polarity), 0.0);
    EXPECT_EQ (state(), restored);

    // Closed and opened again, the view takes the restored scale.
    view.close();
    auto reopened = openView();
    EXPECT_EQ (viewSize (*reopened), (Size { 400, 106 }));
    reopened.close();
}

TEST_F (View, ScaleRestoredTooLargeToDrawOpensAtTheDefaultSize)
{
    // As from a damaged project: at 1000 the window would be 400000 x 106000,
    // and drawing it, once attached, would crash the host's process.
    const auto restored = componentState (withGuiScale (stateText ("0.0", "0.0", "0.0"), "1000"), false);
    MemoryStream in (restored);
    ASSERT_EQ (korvel.component->setState (&in), kResultTrue);
    ASSERT_EQ (in.seek (0, IBStream::kIBSeekSet, nullptr), kResultOk);
    korvel.controller->setComponentState (&in);

    auto view = openView();
    frame.pump();

    EXPECT_EQ (viewSize (*view), (Size { 420, 111 }));
    EXPECT_EQ (childWindowSizes(), (std::vector<std::pair<int, int>> { { 420, 111 } }));
    EXPECT_EQ (guiScaleIn (state()), "1.049999952316284");
    view.close();
}

//==============================================================================
TEST_F (HostedView, OpensResizesAndClosesInJucesHostWindow)
{
    auto& instance = *hosted.instance;
    ASSERT_TRUE (instance.hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (instance.getActiveEditor(), editor.get());
    EXPECT_EQ (sizeOf (*editor), (Size { 420, 111 }));

    // Shown on the desktop, JUCE's window embeds the plug-in's view and runs
    // its size through checkSizeConstraint, which answers 419 x 111.
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump();
    EXPECT_EQ (sizeOf (*editor), (Size { 419, 111 }));
    EXPECT_EQ (guiScale(), "1.047500014305115");

    editor->setSize (800, 300);
    pump();
    EXPECT_EQ (sizeOf (*editor), (Size { 800, 212 }));
    EXPECT_EQ (guiScale(), "2.0");

    editor.reset();
    pump();
    EXPECT_EQ (instance.getActiveEditor(), nullptr);
    EXPECT_EQ (guiScale(), "2.0");

    // The next editor opens at the width that the last one had.
    editor.reset (instance.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (sizeOf (*editor), (Size { 800, 212 }));
    editor.reset();
}

TEST_F (HostedView, SettlesWhereTheHostWindowsCornerIsLeft)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump();

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // A drag of the host window's corner as JUCE's corner resizer makes it:
    // each step hands the window's constrainer the size at the pointer,
    // measured from where the drag began. JUCE 8's window asks the view's
    // checkSizeConstraint there and again once resized; JUCE 7's asks only
    // once resized.
    const auto drag = [&] (int dx, int dy, int steps)
    {
        const auto start = editor->getBounds();

        for (int step = 1; step <= steps; ++step)
        {
            const auto bounds = start.withSize (start.getWidth() + dx * step / steps, start.getHeight() + dy * step / steps);
            constrainer->setBoundsForComponent (editor.get(), bounds, false, false, true, true);
            pump (20);
        }

        pump();
        return sizeOf (*editor);
    };

    for (const auto& [dx, dy] : { std::pair { 300, 80 }, { -189, -40 }, { -170, -2 }, { 1, 0 } })
    {
        SCOPED_TRACE (testing::Message() << "dragged by " << dx << ", " << dy);
        const auto before = sizeOf (*editor);
        const auto size = drag (dx, dy, 5);
        EXPECT_NEAR (size.width, before.width + dx, 4); // to within JUCE's rounding to the ratio
        EXPECT_TRUE (isWithinLimitsAndRatio (size)) << testing::PrintToString (size);
        EXPECT_EQ (guiScaleValueIn (getState (hosted.component())), (float) size.width / 400.0f);

        // Pressed and released where it is, the corner changes nothing, however
        // often: the size does not creep.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (drag (0, 0, 1), size);
    }

    editor.reset();
}

// ProfilingUtils.h: named, timed sections of code and their figures for the run.
//
//   { auto section = ProfilingUtils::ProfileSection("Level.Load"); ...work... }   // ends at scope exit
//
// A section records its wall time (Unix ms), the frames it spanned and, while it stays open on the
// main thread across frames, how long those inner frames were (MarkFrame, once per frame, feeds
// every open main-thread section). Figures add up per section name, since the last FlushSections
// and for the whole run. A section opened off the main thread is named with ".wf", never sees
// frames, and is kept apart under a lock.
//
// Profiling never throws to the measured code: an opening that fails gives a do-nothing section,
// a closing that fails writes a debug error. A section must end on the thread that opened it; one
// that does not is dropped with an error line.
// ProfileSection and ending a section: any thread. MarkFrame, FlushSections and the summaries:
// main thread only (MainThreadId must be known, AsyncUtils::InitOnMainThread).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// ---- Figures ------------------------------------------------------------------------------

// The accumulated figures of one section name.
struct SectionDescriptor {
    std::string name;                      // section name (".wf" for worker sections)
    int32_t samples = 0;                   // sections ended (and restarts reported)
    int64_t outer_frames = 0;              // frames spanned, summed over samples
    int64_t total_outer_dur_ms = 0;        // wall time, summed over samples
    bool is_main_thread = false;           // recorded on the main thread
    bool is_multi_frame = false;           // some sample spanned more than one frame
    int32_t longest_inner_frame_ms = 0;    // longest inner frame of any sample
    int64_t inner_frames = 0;              // inner frames, summed
    int64_t total_inner_dur_ms = 0;        // inner frame durations, summed
    int32_t InnerFramesWithFpsBelow50 = 0; // inner frames longer than 20 ms
    int32_t InnerFramesWithFpsBelow40 = 0; // inner frames of 26 ms or more
    int32_t InnerFramesWithFpsBelow30 = 0; // inner frames of 34 ms or more
    int32_t InnerFramesWithFpsBelow20 = 0; // inner frames longer than 50 ms
    int32_t InnerFramesWithFpsBelow10 = 0; // inner frames longer than 100 ms

    // total_inner_dur_ms / inner_frames, rounded; 0 without inner frames.
    int64_t avg_inner_frame_dur() const;
    // total_outer_dur_ms / outer_frames, rounded; 0 without outer frames.
    int64_t avg_outer_frame_dur() const;
    // The slow-frame counter / inner_frames; 0 without inner frames.
    float inner_fps_below_10() const;
    float inner_fps_below_20() const;
    float inner_fps_below_30() const;
    float inner_fps_below_40() const;
    float inner_fps_below_50() const;
};

using SectionMap = std::map<std::string, SectionDescriptor>;

// ---- Sections -----------------------------------------------------------------------------

class ProfilingUtils {
public:
    // One open section.
    struct SectionProfiler {
        std::string Name;                       // section name, ".wf" appended off the main thread
        bool StartedOnMainThread = false;       // opened on the main thread
        int32_t FlushIntervalMs = 0;            // > 0: reported and restarted this often (main thread)
        int64_t StartFrame = -1;                // engine frame at the (re)start; -1 off the main thread
        int64_t StartUnixTimeMs = 0;            // Unix ms at the (re)start
        int32_t LongestFrameMs = 0;             // longest inner frame so far
        int32_t FramesWithFpsBelow50 = 0;       // inner frames longer than 20 ms
        int32_t FramesWithFpsBelow40 = 0;       // inner frames of 26 ms or more
        int32_t FramesWithFpsBelow30 = 0;       // inner frames of 34 ms or more
        int32_t FramesWithFpsBelow20 = 0;       // inner frames longer than 50 ms
        int32_t FramesWithFpsBelow10 = 0;       // inner frames longer than 100 ms
        int32_t InnerFrames = 0;                // frames counted inside the section
        int64_t TotalInnerDurationMs = 0;       // their durations summed
        int64_t LastMarkedFrame = -1;           // frame of the last mark that saw it; -1 before
        int32_t LastMarkedFrameDurationMs = 0;  // frame duration measured at that mark
    };

    // What ProfileSection returns: disposing it (Dispose or the destructor) ends the section once.
    // A default-made one is the do-nothing section (DummyProfiler). Move-only.
    class Section {
    public:
        Section() = default;
        explicit Section(std::unique_ptr<SectionProfiler> profiler) : profiler_(std::move(profiler)) {}
        Section(Section&& other) noexcept = default;
        Section& operator=(Section&& other) noexcept;
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;
        ~Section() { Dispose(); }

        // Ends the section (MarkSectionEnded); later calls do nothing. Never throws.
        void Dispose() noexcept;
        // Whether this is the do-nothing section.
        bool IsDummy() const { return !profiler_; }
        // The open section, or null for the do-nothing one and after Dispose.
        const SectionProfiler* Profiler() const { return profiler_.get(); }

    private:
        std::unique_ptr<SectionProfiler> profiler_; // null: do-nothing
    };

    // Opens a section; a do-nothing one when !enabled or when opening fails. flushIntervalMs is
    // honoured on the main thread only.
    static Section ProfileSection(const std::string& sectionName, bool enabled = true, int32_t flushIntervalMs = 0);
    // Ends `p`, or with restartProfiler reports it and starts it again at now/frame. now 0: the
    // Unix time now; frame -1: the engine's frame now (main thread).
    static void MarkSectionEnded(SectionProfiler& p, bool restartProfiler, int64_t nowUnixTimeMs = 0,
                                 int64_t nowFrame = -1);
    // Once per frame on the main thread: feeds the last frame's duration into the open sections.
    static void MarkFrame();

    // Hands over and clears the figures since the last flush; none when there are none.
    static std::optional<SectionMap> FlushSections();
    // The run's sections by total time, longest first: "[T] <b>name</b>".
    static std::vector<std::string> GetAccumSections();
    // The run's multi-frame main-thread sections by average inner frame, slowest first.
    static std::vector<std::string> GetAccumMultiFrameMainThreadSpans();

    // The run's figures of one name (main-thread sections first), for tests and the console.
    static std::optional<SectionDescriptor> GetAccumSection(const std::string& name);
    // Open main-thread sections.
    static size_t OpenMainThreadSectionCount();
    // Forgets every figure and open section (tests).
    static void ResetForTests();
};

} // namespace Zantic::Zanlib

// ProfilingUtils.cpp: section book-keeping.
//
// The open main-thread list sits behind a (recursive) lock although only the main thread opens,
// marks and ends those sections: a section ended on the wrong thread must still leave the list,
// or the list would keep a pointer to a freed section.
#include "framework/base/ProfilingUtils.h"

#include "engine/core/Time.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace Zantic::Zanlib {

namespace {

// ---- Static state -------------------------------------------------------------------------

struct ProfilingState {
    // Recursive because MarkFrame holds it while it ends and restarts sections, and a log line
    // written there may open a section, which locks it again.
    std::recursive_mutex openMutex;                              // guards the open list
    // The pointers are borrowed: each profiler belongs to its Section handle and must leave this
    // list before the handle frees it.
    std::vector<ProfilingUtils::SectionProfiler*> activeMain;    // open main-thread sections, opening order
    // The two main-thread maps have no lock, so they may be touched on the main thread only.
    SectionMap mainSections;                                     // main thread, since the last flush
    SectionMap accumMainSections;                                // main thread, whole run
    std::mutex workerSectionsLock;                               // guards the two worker maps
    SectionMap workerSections;                                   // workers, since the last flush
    SectionMap accumWorkerSections;                              // workers, whole run
    // Lets the readers skip the worker lock until a worker has opened a section. It stays set
    // until ResetForTests.
    std::atomic<bool> hasWorkerSections{false};                  // a worker section was ever opened
    // Starts at zero, so the first MarkFrame measures the whole time since startup.
    double lastFrameRealtimeSinceStartup = 0;                    // seconds, at the last MarkFrame
};

// The state is allocated once and never deleted, so a section that ends during static destruction
// still finds its maps and locks alive.
ProfilingState& S() {
    static ProfilingState* state = new ProfilingState();
    return *state;
}

// Half to even, as the console's figures have always been rounded.
int64_t RoundToInt(double v) {
    // Converting NaN, an infinity or an out-of-range double to an integer is undefined, so these
    // cases are settled before the cast. The 9.2e18 bound sits just below the int64 limit of about
    // 9.22e18.
    if (!std::isfinite(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int64_t>(std::nearbyint(v));
}

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

float Ratio(int32_t count, int64_t total) {
    return total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 0.0f;
}

// Does nothing when the pointer is not listed, so it can be called for worker sections and again
// for a section already removed.
void RemoveOpen(const ProfilingUtils::SectionProfiler* p) {
    ProfilingState& s = S();
    std::lock_guard lock(s.openMutex);
    auto it = std::find(s.activeMain.begin(), s.activeMain.end(), p);
    if (it != s.activeMain.end()) s.activeMain.erase(it);
}

// Adds one ended or restarted sample to the figures of its name, creating a zeroed entry on first
// use. It takes no lock itself: for the worker maps the caller must hold workerSectionsLock.
void Upsert(SectionMap& map, const ProfilingUtils::SectionProfiler& p, int64_t durationMs, int64_t frames, bool isMain) {
    SectionDescriptor& d = map[p.Name];
    if (d.name.empty()) d.name = p.Name;
    d.samples += 1;
    d.outer_frames += frames;
    d.total_outer_dur_ms += durationMs;
    d.inner_frames += p.InnerFrames;
    d.total_inner_dur_ms += p.TotalInnerDurationMs;
    d.is_main_thread = isMain;
    // Once set, the flag stays for the name, even if later samples fit in one frame. Worker
    // samples have frame -1 at both ends, so they count as one frame and never set it.
    if (frames > 1) d.is_multi_frame = true;
    d.longest_inner_frame_ms = std::max(d.longest_inner_frame_ms, p.LongestFrameMs);
    d.InnerFramesWithFpsBelow50 += p.FramesWithFpsBelow50;
    d.InnerFramesWithFpsBelow40 += p.FramesWithFpsBelow40;
    d.InnerFramesWithFpsBelow30 += p.FramesWithFpsBelow30;
    d.InnerFramesWithFpsBelow20 += p.FramesWithFpsBelow20;
    d.InnerFramesWithFpsBelow10 += p.FramesWithFpsBelow10;
}

// Clears only the sums. LastMarkedFrame and its duration survive, so the frame still pending at a
// restart is counted into the restarted section.
void ResetCounters(ProfilingUtils::SectionProfiler& p) {
    p.LongestFrameMs = 0;
    p.FramesWithFpsBelow50 = p.FramesWithFpsBelow40 = p.FramesWithFpsBelow30 = 0;
    p.FramesWithFpsBelow20 = p.FramesWithFpsBelow10 = 0;
    p.InnerFrames = 0;
    p.TotalInnerDurationMs = 0;
}

void CountInnerFrame(ProfilingUtils::SectionProfiler& p, int32_t d) {
    p.InnerFrames += 1;
    p.TotalInnerDurationMs += d;
    p.LongestFrameMs = std::max(p.LongestFrameMs, d);
    // The limits are 1000 / fps in whole milliseconds: 25 ms is exactly 40 fps, so below 40 starts
    // at 26, and 33.3 ms makes below 30 start at 34. The counters are cumulative: a 60 ms frame
    // raises the 50, 40, 30 and 20 counters but not the 10 one.
    if (d > 20) p.FramesWithFpsBelow50 += 1;
    if (d >= 26) p.FramesWithFpsBelow40 += 1;
    if (d >= 34) p.FramesWithFpsBelow30 += 1;
    if (d > 50) p.FramesWithFpsBelow20 += 1;
    if (d > 100) p.FramesWithFpsBelow10 += 1;
}

} // namespace

// ---- Descriptor ---------------------------------------------------------------------------

int64_t SectionDescriptor::avg_inner_frame_dur() const {
    return inner_frames > 0 ? RoundToInt(static_cast<double>(total_inner_dur_ms) / static_cast<double>(inner_frames)) : 0;
}
int64_t SectionDescriptor::avg_outer_frame_dur() const {
    return outer_frames > 0 ? RoundToInt(static_cast<double>(total_outer_dur_ms) / static_cast<double>(outer_frames)) : 0;
}
// These ratios are fractions from 0 to 1, whereas the multi-frame summary prints percentages
// worked out from the same counters.
float SectionDescriptor::inner_fps_below_10() const { return Ratio(InnerFramesWithFpsBelow10, inner_frames); }
float SectionDescriptor::inner_fps_below_20() const { return Ratio(InnerFramesWithFpsBelow20, inner_frames); }
float SectionDescriptor::inner_fps_below_30() const { return Ratio(InnerFramesWithFpsBelow30, inner_frames); }
float SectionDescriptor::inner_fps_below_40() const { return Ratio(InnerFramesWithFpsBelow40, inner_frames); }
float SectionDescriptor::inner_fps_below_50() const { return Ratio(InnerFramesWithFpsBelow50, inner_frames); }

// ---- Section handle -----------------------------------------------------------------------

ProfilingUtils::Section& ProfilingUtils::Section::operator=(Section&& other) noexcept {
    // Without this test a self-move would end the section that the handle is meant to keep.
    if (this != &other) {
        // The section held so far ends and is recorded here, before the handle takes over the
        // other one.
        Dispose();
        profiler_ = std::move(other.profiler_);
    }
    return *this;
}

void ProfilingUtils::Section::Dispose() noexcept {
    if (!profiler_) return;
    try {
        MarkSectionEnded(*profiler_, false);
    } catch (const std::exception& e) {
        DebugX::LogError(std::string("SectionProfiler.Dispose() threw an error: ") + e.what());
    } catch (...) {
        DebugX::LogError("SectionProfiler.Dispose() threw an error: unknown");
    }
    // MarkSectionEnded may have thrown before it took the section off the list. Removing it again
    // here, before the reset frees the profiler, keeps MarkFrame from following a dangling
    // pointer.
    try { RemoveOpen(profiler_.get()); } catch (...) {}
    profiler_.reset();
}

// ---- Opening and ending -------------------------------------------------------------------

ProfilingUtils::Section ProfilingUtils::ProfileSection(const std::string& sectionName, bool enabled, int32_t flushIntervalMs) {
    if (!enabled) return Section();
    try {
        DebugX::AssertSet("MainThreadId");
        const bool onMain = AsyncUtils::IsMainThread();
        auto p = std::make_unique<SectionProfiler>();
        // The suffix gives worker figures a key of their own, so the same section name run on both
        // kinds of thread is reported as two entries.
        p->Name = onMain ? sectionName : sectionName + ".wf";
        p->StartedOnMainThread = onMain;
        p->FlushIntervalMs = flushIntervalMs;
        p->StartFrame = onMain ? engine::Time::FrameCount() : -1;
        p->StartUnixTimeMs = TimeUtils::UnixTimeMs();
        ProfilingState& s = S();
        if (onMain) {
            std::lock_guard lock(s.openMutex);
            // The profiler lives on the heap, so this address stays valid when the Section that
            // owns it is moved.
            s.activeMain.push_back(p.get());
        } else {
            // Only MarkFrame acts on the interval, and it walks only the main-thread list, so on a
            // worker the value has no effect beyond this warning.
            if (flushIntervalMs != 0) DebugX::LogWarning("Unable to set flushIntervalMs in a worker-tread profiler");
            // Set at opening, before the section can end and write to the worker maps, so a reader
            // that sees false has no finished worker figures to miss.
            s.hasWorkerSections.store(true, std::memory_order_release);
        }
        return Section(std::move(p));
    } catch (const std::exception& e) {
        DebugX::LogError(std::string("SpanDescriptor.ProfileSection() threw an error: ") + e.what());
    } catch (...) {
        DebugX::LogError("SpanDescriptor.ProfileSection() threw an error: unknown");
    }
    // Reached after a failed opening: the caller gets a do-nothing section and the measured code
    // runs on.
    return Section();
}

void ProfilingUtils::MarkSectionEnded(SectionProfiler& p, bool restartProfiler, int64_t nowUnixTimeMs, int64_t nowFrame) {
    const bool onMain = AsyncUtils::IsMainThread(true);
    // On a worker the frame stays -1, matching the StartFrame given at opening.
    if (nowFrame == -1 && onMain) nowFrame = engine::Time::FrameCount();
    if (nowUnixTimeMs == 0) nowUnixTimeMs = TimeUtils::UnixTimeMs();
    ProfilingState& s = S();
    // The figures are dropped, but a section opened on the main thread must still leave the open
    // list, as its owner is about to free it.
    if (onMain != p.StartedOnMainThread) {
        DebugX::LogError("Section '" + p.Name + "' starts and ends on different threads, it will not be logged");
        RemoveOpen(&p);
        return;
    }
    const int64_t durationMs = nowUnixTimeMs - p.StartUnixTimeMs;
    // An end counts its own frame, a restart leaves it to the next sample. Opened in frame 10,
    // restarted in 12 and ended in 14, a section reports 2 and then 3 frames, 5 in all for frames
    // 10 to 14, with none counted twice.
    const int64_t frames = nowFrame - p.StartFrame + (restartProfiler ? 0 : 1);
    if (onMain) {
        // A restarted section stays listed, so MarkFrame goes on feeding it.
        if (!restartProfiler) RemoveOpen(&p);
        Upsert(s.mainSections, p, durationMs, frames, true);
        Upsert(s.accumMainSections, p, durationMs, frames, true);
    } else {
        std::lock_guard lock(s.workerSectionsLock);
        Upsert(s.workerSections, p, durationMs, frames, false);
        Upsert(s.accumWorkerSections, p, durationMs, frames, false);
    }
    if (restartProfiler) {
        // The new sample starts at the very time and frame where the reported one stopped, so no
        // time is lost between them.
        p.StartFrame = nowFrame;
        p.StartUnixTimeMs = nowUnixTimeMs;
        ResetCounters(p);
    }
}

void ProfilingUtils::MarkFrame() {
    ZAN_MAIN_THREAD_ONLY;
    ProfilingState& s = S();
    const double nowRealtime = engine::Time::RealtimeSinceStartup();
    // The duration runs from the previous MarkFrame to this one, so 0.0167 s becomes 17 ms.
    const int32_t frameMs = ClampToInt32(RoundToInt((nowRealtime - s.lastFrameRealtimeSinceStartup) * 1000.0));
    s.lastFrameRealtimeSinceStartup = nowRealtime;
    const int64_t frame = engine::Time::FrameCount();
    const int64_t now = TimeUtils::UnixTimeMs();

    std::lock_guard lock(s.openMutex);
    // By index: a log line written from here may open a section and grow the list.
    for (size_t i = 0; i < s.activeMain.size(); ++i) {
        // The reference is to the profiler itself, not to the list slot, so it holds even if the
        // list grows during this pass.
        SectionProfiler& p = *s.activeMain[i];
        // An interval of 0 never restarts. Restarts happen only at a frame mark, so a sample can
        // run longer than its interval by up to a frame or more.
        if (p.FlushIntervalMs >= 1 && p.StartUnixTimeMs + p.FlushIntervalMs < now) {
            MarkSectionEnded(p, true, now, frame);
        } else if (frame == p.StartFrame) {
            // In the section's starting frame the duration is only noted. A section restarted just
            // above does not come through here, although its StartFrame is now this frame too.
            p.LastMarkedFrame = frame;
            p.LastMarkedFrameDurationMs = frameMs;
            continue;
        }
        // A duration is counted one mark late, once the section has outlived the frame it was
        // noted in. A section marked in frames 10, 11 and 12 and then ended has two inner frames;
        // the duration noted at 12 is left out.
        if (p.LastMarkedFrame != -1) CountInnerFrame(p, p.LastMarkedFrameDurationMs);
        p.LastMarkedFrame = frame;
        p.LastMarkedFrameDurationMs = frameMs;
    }
}

// ---- Figures out --------------------------------------------------------------------------

std::optional<SectionMap> ProfilingUtils::FlushSections() {
    ZAN_MAIN_THREAD_ONLY;
    ProfilingState& s = S();
    SectionMap taken;
    // The swap empties the since-last-flush map without copying. The whole-run maps are not
    // touched by a flush.
    taken.swap(s.mainSections);
    if (s.hasWorkerSections.load(std::memory_order_acquire)) {
        // Copying and clearing under one lock means a worker section that ends meanwhile lands
        // either in this flush or in the next, never in both.
        std::lock_guard lock(s.workerSectionsLock);
        for (auto& [name, d] : s.workerSections) taken[name] = d;
        s.workerSections.clear();
    }
    if (taken.empty()) return std::nullopt;
    return taken;
}

std::vector<std::string> ProfilingUtils::GetAccumSections() {
    ProfilingState& s = S();
    std::vector<SectionDescriptor> all;
    for (const auto& [name, d] : s.accumMainSections) all.push_back(d);
    if (s.hasWorkerSections.load(std::memory_order_acquire)) {
        std::lock_guard lock(s.workerSectionsLock);
        for (const auto& [name, d] : s.accumWorkerSections) all.push_back(d);
    }
    // The descriptors are copies, so sorting and formatting run without the worker lock. A stable
    // sort keeps ties in the order they were gathered: main-thread entries first, then workers,
    // each by name.
    std::stable_sort(all.begin(), all.end(), [](const SectionDescriptor& a, const SectionDescriptor& b) {
        return a.total_outer_dur_ms > b.total_outer_dur_ms;
    });
    std::vector<std::string> lines;
    lines.reserve(all.size());
    for (const SectionDescriptor& d : all) {
        // A single sample prints just its time. The average of several is a whole-number division
        // that drops the rest: 10 ms over 4 samples prints as 2ms.
        std::string t = d.samples == 1
                            ? fmt::format("{}ms", d.total_outer_dur_ms)
                            : fmt::format("{}ms / {} = {}ms", d.total_outer_dur_ms, d.samples,
                                          d.samples > 0 ? d.total_outer_dur_ms / d.samples : 0);
        lines.push_back("[" + t + "] <b>" + d.name + "</b>");
    }
    return lines;
}

std::vector<std::string> ProfilingUtils::GetAccumMultiFrameMainThreadSpans() {
    ProfilingState& s = S();
    std::vector<SectionDescriptor> kept;
    // Requiring inner frames also protects pct below, which divides by their number without a
    // check of its own.
    for (const auto& [name, d] : s.accumMainSections)
        if (d.is_main_thread && d.is_multi_frame && d.inner_frames > 0) kept.push_back(d);
    std::stable_sort(kept.begin(), kept.end(), [](const SectionDescriptor& a, const SectionDescriptor& b) {
        return a.avg_inner_frame_dur() > b.avg_inner_frame_dur();
    });
    auto pct = [](int32_t count, int64_t total) {
        // Halves go to the even number: 1 slow frame of 40 is 2.5 percent and prints as 2.
        return RoundToInt(100.0 * static_cast<double>(count) / static_cast<double>(total));
    };
    std::vector<std::string> lines;
    for (const SectionDescriptor& d : kept) {
        const int64_t avgInner = d.avg_inner_frame_dur();
        // Worked out from the already rounded average, so a 17 ms average shows as 59 fps. An
        // average of 0 ms shows as 0 fps rather than dividing by zero.
        const int64_t fps = avgInner > 0 ? RoundToInt(1000.0 / static_cast<double>(avgInner)) : 0;
        lines.push_back(fmt::format(
            "[<b>{0}</b>fps] <b>{1}</b> (<b>{2}</b>%<10fps, <b>{3}</b>%<20fps, <b>{4}</b>%<30fps, <b>{5}</b>%<40fps, "
            "<b>{6}</b>%<50fps, <b>{7}</b>ms = <b>{8}</b>fr * <b>{9}</b>ms, longest frame: <b>{10}</b>ms, "
            "<b>{11}</b> samples, <b>{12}</b> inner frames)",
            fps, d.name, pct(d.InnerFramesWithFpsBelow10, d.inner_frames), pct(d.InnerFramesWithFpsBelow20, d.inner_frames),
            pct(d.InnerFramesWithFpsBelow30, d.inner_frames), pct(d.InnerFramesWithFpsBelow40, d.inner_frames),
            pct(d.InnerFramesWithFpsBelow50, d.inner_frames), d.total_outer_dur_ms, d.outer_frames,
            d.avg_outer_frame_dur(), d.longest_inner_frame_ms, d.samples, d.inner_frames));
    }
    return lines;
}

// ---- Tests and console --------------------------------------------------------------------

std::optional<SectionDescriptor> ProfilingUtils::GetAccumSection(const std::string& name) {
    ProfilingState& s = S();
    // Returns a copy, so the result stays valid after the lock is released and after later
    // sections change the entry. A worker section is found only by its full name with the ".wf"
    // ending.
    if (auto it = s.accumMainSections.find(name); it != s.accumMainSections.end()) return it->second;
    std::lock_guard lock(s.workerSectionsLock);
    if (auto it = s.accumWorkerSections.find(name); it != s.accumWorkerSections.end()) return it->second;
    return std::nullopt;
}

size_t ProfilingUtils::OpenMainThreadSectionCount() {
    ProfilingState& s = S();
    std::lock_guard lock(s.openMutex);
    return s.activeMain.size();
}

void ProfilingUtils::ResetForTests() {
    ProfilingState& s = S();
    {
        std::lock_guard lock(s.openMutex);
        // This only forgets the pointers. Handles still open keep their profilers, and one
        // disposed later still adds its figures to the cleared maps.
        s.activeMain.clear();
    }
    s.mainSections.clear();
    s.accumMainSections.clear();
    {
        std::lock_guard lock(s.workerSectionsLock);
        s.workerSections.clear();
        s.accumWorkerSections.clear();
    }
    s.hasWorkerSections.store(false);
    s.lastFrameRealtimeSinceStartup = 0;
}

} // namespace Zantic::Zanlib

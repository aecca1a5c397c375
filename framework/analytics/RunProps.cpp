// RunProps.cpp: the device facts of "device_data", 106 keys in a fixed order.
// The desktop answers what the machine tells (system, model, processor, memory, screen) and
// gives neutral values for phone and graphics facts it has no meaning for; the keys stay.
#include "engine/core/Application.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Reachability.h"
#include "framework/analytics/BeaconRecords.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/base/TimeUtils.h"

#include <fmt/format.h>

namespace Zantic::Zanlib {

// Where the facts come from; tests replace it to make one fact fail.
std::function<engine::DeviceFacts()> gRunPropsFactsSource = [] { return engine::DeviceInfo::Get(); };

namespace {

// Linux breaks out of the switch so that the last return serves both it and a number outside the
// enumerators. There is no default case, which lets a compiler with switch warnings point out a
// newly added platform.
const char* PlatformName(engine::RuntimePlatform p) {
    switch (p) {
    case engine::RuntimePlatform::Android: return "Android";
    case engine::RuntimePlatform::IPhone: return "IPhonePlayer";
    case engine::RuntimePlatform::Linux: break;
    }
    return "LinuxPlayer";
}

// Built like PlatformName: the local network case and an unlisted number share the closing return,
// so a string comes back for every input.
const char* ReachabilityName(engine::NetworkReachability r) {
    switch (r) {
    case engine::NetworkReachability::NotReachable: return "NotReachable";
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: break;
    }
    return "ReachableViaLocalAreaNetwork";
}

// Fills one ordered object from top to bottom. The JSON type keeps keys in insertion order, so the
// order of these assignments is the order in the record, and moving a line moves its key.
// Assigning a key a second time would replace its value in place and add nothing.
ZanticAnalytics::Data Collect() {
    using Data = ZanticAnalytics::Data;
    // One snapshot serves the whole object, so the facts taken from it belong together. If the
    // source throws, no key has been written yet and GetRunProps turns the failure into an error
    // object.
    engine::DeviceFacts f = gRunPropsFactsSource();
    const bool mobile = f.isMobile;
    Data d = Data::object();
    d["time_realtimeSinceStartup"] = FloatJson(TimeUtils::RealtimeSinceStartup());
    d["sys_deviceUniqueIdentifier"] = f.deviceUniqueIdentifier;
    d["sys_batteryLevel"] = FloatJson(-1.0f);
    d["sys_batteryStatus"] = "Unknown";
    d["sys_operatingSystem"] = f.operatingSystem;
    // This follows isMobile while app_platform further down follows f.platform. They are separate
    // fields, so a replacement source has to set both for the record to agree with itself.
    d["sys_operatingSystemFamily"] = mobile ? "Other" : "Linux";
    d["sys_processorType"] = f.processorType;
    d["sys_processorFrequency"] = 0;
    d["sys_processorCount"] = f.processorCount;
    d["sys_systemMemorySize"] = f.systemMemoryMB;
    d["sys_deviceModel"] = f.deviceModel;
    d["sys_supportsAccelerometer"] = mobile;
    d["sys_supportsGyroscope"] = mobile;
    d["sys_supportsLocationService"] = mobile;
    d["sys_supportsVibration"] = mobile;
    d["sys_supportsAudio"] = true;
    d["sys_deviceType"] = f.deviceCategory;
    d["sys_graphicsMemorySize"] = 0;
    d["sys_graphicsDeviceName"] = "Software";
    d["sys_graphicsDeviceVendor"] = "";
    d["sys_graphicsDeviceID"] = 0;
    d["sys_graphicsDeviceVendorID"] = 0;
    d["sys_graphicsDeviceType"] = "Null";
    d["sys_graphicsUVStartsAtTop"] = false;
    d["sys_graphicsDeviceVersion"] = "";
    d["sys_graphicsShaderLevel"] = 0;
    d["sys_graphicsMultiThreaded"] = false;
    d["sys_renderingThreadingMode"] = "Direct";
    // The keys enter in list order, between the assignments before and after the loop. The run of
    // false values is split in two because the string-valued sys_copyTextureSupport has its place
    // in the middle.
    for (const char* k : {"sys_hasHiddenSurfaceRemovalOnGPU", "sys_hasDynamicUniformArrayIndexingInFragmentShaders",
                          "sys_supportsShadows", "sys_supportsRawShadowDepthSampling", "sys_supportsMotionVectors",
                          "sys_supports3DTextures", "sys_supports2DArrayTextures", "sys_supports3DRenderTextures",
                          "sys_supportsCubemapArrayTextures"})
        d[k] = false;
    d["sys_copyTextureSupport"] = "None";
    for (const char* k : {"sys_supportsComputeShaders", "sys_supportsGeometryShaders", "sys_supportsTessellationShaders",
                          "sys_supportsInstancing", "sys_supportsHardwareQuadTopology", "sys_supports32bitsIndexBuffer",
                          "sys_supportsSparseTextures"})
        d[k] = false;
    d["sys_supportedRenderTargetCount"] = 1;
    d["sys_supportsSeparatedRenderTargetsBlend"] = false;
    d["sys_supportedRandomWriteTargetCount"] = 0;
    // The number 0, not false as on the line after it. JSON keeps numbers and booleans apart, so
    // swapping one for the other changes the type a reader of the record gets.
    d["sys_supportsMultisampledTextures"] = 0;
    d["sys_supportsMultisampleAutoResolve"] = false;
    d["sys_supportsTextureWrapMirrorOnce"] = 0;
    d["sys_usesReversedZBuffer"] = false;
    d["sys_npotSupport"] = "Full";
    d["sys_maxTextureSize"] = 0;
    d["sys_maxCubemapSize"] = 0;
    // These are limits, so they carry the number 0 where the capability loops carry false.
    for (const char* k : {"sys_maxComputeBufferInputsVertex", "sys_maxComputeBufferInputsFragment",
                          "sys_maxComputeBufferInputsGeometry", "sys_maxComputeBufferInputsDomain",
                          "sys_maxComputeBufferInputsHull", "sys_maxComputeBufferInputsCompute",
                          "sys_maxComputeWorkGroupSize", "sys_maxComputeWorkGroupSizeX", "sys_maxComputeWorkGroupSizeY",
                          "sys_maxComputeWorkGroupSizeZ"})
        d[k] = 0;
    for (const char* k : {"sys_supportsAsyncCompute", "sys_supportsGraphicsFence", "sys_supportsAsyncGPUReadback",
                          "sys_supportsRayTracing", "sys_supportsSetConstantBuffer", "sys_minConstantBufferOffsetAlignment",
                          "sys_hasMipMaxLevel", "sys_supportsMipStreaming", "sys_usesLoadStoreActions"})
        d[k] = false;
    d["app_isPlaying"] = engine::Application::IsPlaying();
    d["app_isFocused"] = true;
    d["app_buildGUID"] = "";
    d["app_runInBackground"] = false;
    d["app_isBatchMode"] = false;
    d["app_absoluteURL"] = "";
    d["app_engineVersion"] = "1.0";
    d["app_installerName"] = f.installerName;
    // Only emptiness is tested: an empty installer name gives "Unknown", and whatever other text
    // it holds gives "Store".
    d["app_installMode"] = f.installerName.empty() ? "Unknown" : "Store";
    d["app_sandboxType"] = "Unknown";
    d["app_targetFrameRate"] = 60;
    d["app_backgroundLoadingPriority"] = "BelowNormal";
    d["app_genuine"] = true;
    d["app_genuineCheckAvailable"] = false;
    d["app_platform"] = PlatformName(f.platform);
    d["app_isMobilePlatform"] = mobile;
    d["app_isConsolePlatform"] = false;
    d["app_systemLanguage"] = "English";
    // Read live at this moment and not from the snapshot, so replacing gRunPropsFactsSource has no
    // effect on this key.
    d["app_internetReachability"] = ReachabilityName(engine::Reachability::Get());
    d["app_isEditor"] = false;
    d["screen_brightness"] = FloatJson(1.0f);
    d["screen_dpi"] = FloatJson(f.screenDpi);
    d["screen_height"] = f.screenHeight;
    // Equal sides count as portrait. A screen 1920 wide and 1080 high fails 1080 >= 1920 and gives
    // "LandscapeLeft", while 1080 by 1080 gives "Portrait".
    d["screen_orientation"] = f.screenHeight >= f.screenWidth ? "Portrait" : "LandscapeLeft";
    d["screen_width"] = f.screenWidth;
    // The current resolution repeats the screen size from the same facts, so the two pairs of keys
    // agree within a record.
    d["screen_currentResolution_height"] = f.screenHeight;
    d["screen_currentResolution_width"] = f.screenWidth;
    d["screen_currentResolution_refreshRate"] = 60;
    d["screen_fullScreen"] = false;
    d["screen_sleepTimeout"] = -1;
    d["screen_autorotateToPortrait"] = true;
    d["screen_fullScreenMode"] = "Windowed";
    return d;
}

} // namespace

// The result is all or nothing: a standard exception from Collect discards the partly filled
// object, and the caller gets a single "err" key. With a source that throws the text "no dpi", the
// value is "Failed to collect system props: no dpi". An exception not derived from std::exception
// passes through to the caller.
ZanticAnalytics::Data ZanticAnalytics::GetRunProps() {
    try {
        return Collect();
    } catch (const std::exception& e) {
        std::string msg = fmt::format("Failed to collect system props: {}", e.what());
        DebugX::LogWarning(msg, false, true);
        // The JSON library reads a braced list made up of pairs with a string first as an object,
        // so the double braces give an object with one key and not an array.
        return Data{{"err", msg}};
    }
}

} // namespace Zantic::Zanlib

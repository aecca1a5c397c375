// FlowNames.h: the framework's names the controller's own files use unqualified, declared once
// for them. Included by the controller's .cpp files only, never by a header.
#pragma once

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/AsyncUtils.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/InfraState.h"
#include "framework/state/LevelMapManager.h"

namespace Solvane {

using Zantic::Zanlib::AsyncUtils;
using Zantic::Zanlib::GameCentral;
using Zantic::Zanlib::InfraState;
using Zantic::Zanlib::LevelMapManager;
using Zantic::Zanlib::LevelSetID;
using Zantic::Zanlib::ZanticAnalytics;

} // namespace Solvane

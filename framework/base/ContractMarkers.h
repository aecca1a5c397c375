// ContractMarkers.h: the written threading and start-up contracts of operations.
//
// ZAN_MAIN_THREAD_ONLY is a check: put it first in the body of an operation that must run on
// the main thread. In tests and development builds it aborts with file and line when called from
// another thread (ENGINE_ASSERT_MAIN_THREAD, engine/async/Assert.h); in a release build it is
// left out. It passes while the main thread is not recorded yet (AsyncUtils::InitOnMainThread).
//
//     void DebugX::MarkSet(const std::string& name) {
//         ZAN_MAIN_THREAD_ONLY;
//         ...
//
// The other markers carry no check; put one in front of a declaration so the contract reads
// with it:
//
//     ZAN_THREAD_SAFE static void Log(std::string_view message);
//
//   ZAN_THREAD_SAFE                 may be used from any thread
//   ZAN_MAY_RUN_OFF_THE_MAIN_THREAD may run on a worker thread
//   ZAN_PLAYER_ONLY                 the behaviour holds in the built app, not in an editor
//   ZAN_HAS_NO_DEPENDENCIES         may run before any other part of the framework is set up
//   ZAN_NO_THROW                    never throws; failures are handled inside
//   ZAN_NO_CONSOLE                  writes nothing to the log (used while a log line is made)
//   ZAN_CANT_USE(name)              must not use the named thing (e.g. "Config" before it loads)
//   ZAN_SCRIPT_EXECUTION_ORDER(n)   the component's place in the engine's step order (lower
//                                   first); the order itself is the type's kScriptOrder
#pragma once

#include "engine/async/Assert.h"

#define ZAN_MAIN_THREAD_ONLY ENGINE_ASSERT_MAIN_THREAD()
#define ZAN_THREAD_SAFE
#define ZAN_MAY_RUN_OFF_THE_MAIN_THREAD
#define ZAN_PLAYER_ONLY
#define ZAN_HAS_NO_DEPENDENCIES
#define ZAN_NO_THROW
#define ZAN_NO_CONSOLE
#define ZAN_CANT_USE(name)
#define ZAN_SCRIPT_EXECUTION_ORDER(order)

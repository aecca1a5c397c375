// ContractMarkers.h: markers for the written threading and start-up contracts of operations.
// They expand to nothing; put one in front of a declaration so the contract reads with it:
//
//     ZAN_THREAD_SAFE static void Log(std::string_view message);
//
//   ZAN_MAIN_THREAD_ONLY            use only on the main thread
//   ZAN_THREAD_SAFE                 may be used from any thread
//   ZAN_MAY_RUN_OFF_THE_MAIN_THREAD may run on a worker thread
//   ZAN_PLAYER_ONLY                 the behaviour holds in the built app, not in an editor
//   ZAN_HAS_NO_DEPENDENCIES         may run before any other part of the framework is set up
//   ZAN_NO_THROW                    never throws; failures are handled inside
//   ZAN_NO_CONSOLE                  writes nothing to the log (used while a log line is made)
//   ZAN_CANT_USE(name)              must not use the named thing (e.g. "Config" before it loads)
//   ZAN_SCRIPT_EXECUTION_ORDER(n)   the component's place in the engine's step order (lower first);
//                                   the order itself is registered with the component type
#pragma once

#define ZAN_MAIN_THREAD_ONLY
#define ZAN_THREAD_SAFE
#define ZAN_MAY_RUN_OFF_THE_MAIN_THREAD
#define ZAN_PLAYER_ONLY
#define ZAN_HAS_NO_DEPENDENCIES
#define ZAN_NO_THROW
#define ZAN_NO_CONSOLE
#define ZAN_CANT_USE(name)
#define ZAN_SCRIPT_EXECUTION_ORDER(order)

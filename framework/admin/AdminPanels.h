// AdminPanels.h: the framework's panels in the console: configuration, state and logs. The
// bootstrap's start step adds their buttons to the console's "infra" segment, in this order:
// "Show Config", the root state's "Show State", then one row "Show Logs", "Show Profilings",
// "Show Spans". Each button opens its panel as a modal; a panel builds its content each time
// it becomes active, so uncovering it with "<" or opening it again shows fresh values.
//
// Configuration panel ("Config"): one row per experiment value of the run, skipping keys marked
// irrelevant, keys beginning with "control", and keys with at most one candidate that equals the
// current value. A boolean value gets a toggle, any other a list over the key's candidates
// ("\n(removed val: X)" marks a current value that no candidate equals); a change calls
// ChangeExperimentValue on the run's loader (the field at once, the value kept as sticky).
// "Close to apply changes" quits.
//
// State panel (the state's name): an input per single-value property (a change sets the value,
// which raises its events and reaches the prefs store), a group per dictionary (entries with
// "Remove", a new-entry row with "Set", and "Clear"), and a "Show " button per sub-state. A
// property whose type has no input is shown as read-only text and reported once.
//
// Log panels: a snapshot, taken when the panel becomes active, of the log store's lines newest
// first, of the run's profiling sections, or of the long main-thread spans.
#pragma once

#include "framework/admin/UISegment.h"

#include <string>

namespace Zantic::Zanlib {

class RemoteConfigBase;
class StateBase;
class LoggingService;

// ---- Configuration ------------------------------------------------------------------------

// Appends "Show Config" to the console's "infra" segment (nothing without a console).
void AddAdminUIPanel(RemoteConfigBase& config);
// The "Config" panel over `config` (the button opens it).
SegmentPtr MakeConfigPanel(RemoteConfigBase& config);

// ---- State --------------------------------------------------------------------------------

// AddAdminUIPanelTo(the console's "infra" segment) on the state (the root state).
void AddAdminUIPanel(StateBase& state);
// Appends to `segment` the button "Show " + the state's name that opens the state's panel.
void AddAdminUIPanelTo(StateBase& state, UISegment& segment);
// The state's panel (the button opens it).
SegmentPtr MakeStatePanel(StateBase& state);

// ---- Logs ---------------------------------------------------------------------------------

// Makes three hidden text panels (from the logs-display template) and appends the row of log
// buttons to the console's "infra" segment.
void AddAdminUIPanels(LoggingService& logs, const std::string& logsDisplayTemplate);

} // namespace Zantic::Zanlib

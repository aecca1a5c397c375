// AdminPanels.cpp: the configuration, state and log panels.
#include "framework/admin/AdminPanels.h"

#include "framework/admin/AdminCanvas.h"
#include "framework/admin/AdminUIStyle.h"
#include "framework/admin/AdminValue.h"
#include "framework/admin/SegmentKinds.h"
#include "framework/admin/UISegmentExtensions.h"
#include "framework/analytics/LoggingService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/ProfilingUtils.h"
#include "framework/state/DictStateProperty.h"
#include "framework/state/RCBase.h"
#include "framework/state/RemoteConfig.h"
#include "framework/state/StateBase.h"

#include "engine/core/Application.h"

#include <memory>
#include <set>

namespace Zantic::Zanlib {

namespace {

// An installed hook takes precedence and is told the source "admin"; the engine's own quit is used
// only when the hook is unset.
void Quit() {
    if (auto& quit = AdminCanvas::PlatformHooks().quit) quit("admin");
    else engine::Application::Quit();
}

// A button that opens `panel` (made once, at the first click) as a modal.
void AppendModalButton(UISegment& parent, const std::string& text, std::function<SegmentPtr()> makePanel) {
    // The holder is shared so that the click handler can fill it at the first click and find the
    // same panel at later ones. Reusing the segment is why the panel builders clear their children
    // before adding rows.
    auto panel = std::make_shared<SegmentPtr>();
    UISegmentExtensions::AppendButton(parent, text, [panel, makePanel = std::move(makePanel)] {
        AdminCanvas* canvas = AdminCanvas::Get();
        if (!canvas) return;
        if (!*panel) *panel = makePanel();
        canvas->ShowModal(*panel);
    });
}

// Callers must check the result: before the canvas exists there is no tree to add a button to.
SegmentPtr InfraSegOrNull() {
    AdminCanvas* canvas = AdminCanvas::Get();
    return canvas ? canvas->InfraSeg() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Configuration
// ---------------------------------------------------------------------------------------------

namespace {

void BuildConfigRows(UISegment& panel, RemoteConfigBase& config) {
    // The same panel is rebuilt at later activations, so without this the rows would pile up.
    panel.ClearChildren();
    const ExperimentValues* values = config.SelectedExperimentValues();
    const auto* settings = config.PropSettings();
    if (values && settings) {
        for (const auto& [key, value] : *values) {
            auto it = settings->find(key);
            if (it == settings->end() || !it->second) continue;  // a key without settings has no candidates
            const PropSetting& setting = *it->second;
            // rfind with position 0 is a prefix test: "control_a" is skipped, "my_control" is not.
            if (setting.IsIrrelevant || key.rfind("control", 0) == 0) continue;
            std::vector<AdminValue> candidates;
            bool present = false;
            for (const PropValueSetting& c : setting.propValueSettings) {
                candidates.push_back(FromConfigValue(c.value));
                present = present || AreConfigValuesEqual(c.value, value);
            }
            // A single candidate equal to the current value leaves nothing to choose. With a
            // single candidate that differs from the current value the row stays, so that one can
            // switch to it.
            if (candidates.size() <= 1 && present) continue;
            std::string label = key;
            if (!present) label += "\n(removed val: " + ConfigValueText(value) + ")";
            // The key is copied because the closure outlives this loop. The loader is looked up at
            // the moment of the change, not when the row is built, and the panel's own config
            // serves only when no loader is set.
            auto change = [&config, key = key](const ConfigValue& v) {
                RemoteConfigBase* loader = RCBase::Loader ? RCBase::Loader : &config;
                (void)loader->ChangeExperimentValue(key, v);  // fire and forget: it reports its own failure
            };
            if (const bool* b = std::get_if<bool>(&value)) {
                UISegmentExtensions::AppendBoolInput(panel, label, *b, [change](bool nb) { change(nb); });
            } else {
                // Stays empty when the current value is no longer among the candidates, so none of
                // them is passed as selected; the label then shows the removed value. For
                // candidates 1 and 2 and a current value of 3, the list gets no current entry.
                std::optional<AdminValue> current;
                if (present) current = FromConfigValue(value);
                UISegmentExtensions::AppendListSelect(panel, label, std::move(candidates), current,
                                                      [change](const AdminValue& v, int) { change(ToConfigValue(v)); });
            }
        }
    }
    // Added outside the check above, so the button is there even when the config has no values or
    // settings.
    UISegmentExtensions::AppendButton(panel, "Close to apply changes", [] { Quit(); });
}

} // namespace

// The rows are made when the segment becomes active, not here, so they show the values of that
// moment. The config is held by reference and must outlive the panel.
SegmentPtr MakeConfigPanel(RemoteConfigBase& config) {
    return GroupSegment::Make("Config", std::nullopt, 1, {}, [&config](UISegment& seg, bool active, const Rect&) {
        if (active) BuildConfigRows(seg, config);
    });
}

void AddAdminUIPanel(RemoteConfigBase& config) {
    SegmentPtr infra = InfraSegOrNull();
    // Without a canvas the call has no effect and is not retried, so the console must exist before
    // panels are added.
    if (!infra) return;
    AppendModalButton(*infra, "Show Config", [&config] { return MakeConfigPanel(config); });
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

namespace {

// A row: horizontal, 1 unit, no margin.
SegmentPtr AppendPlainRow(UISegment& parent) {
    SegmentOptions o;
    o.units = 1;
    o.innerAxis = Axis::Horizontal;
    o.framePadding = AdminUIStyle::ZeroPadding;
    return parent.AppendChild(UISegment::Make(std::move(o)));
}

// Text for a property the inputs cannot edit.
void AppendReadOnly(UISegment& parent, const std::string& text) {
    SegmentOptions o;
    o.drawElem = [text](engine::IImmediateGui& gui, const Rect& r) { gui.Label(r, text, AdminUIStyle::LabelStyle()); };
    parent.AppendChild(UISegment::Make(std::move(o)));
}

// typeid on the reference gives the concrete property class, so enumerations are looked up by that
// class and not by the type of the value.
const AdminEnumInfo* EnumOf(const StatePropertyBase<>& p) { return AdminEnums::Find(typeid(p)); }

void AppendSingle(UISegment& panel, SingleStatePropertyBase& p) {
    const AdminEnumInfo* info = EnumOf(p);
    // The type and the value are converted before AppendInput is entered, so when a conversion
    // throws no input has been added yet and the read-only text takes its place.
    try {
        UISegmentExtensions::AppendInput(panel, AdminTypeOfState(p.PropertyType(), info), p.Name(),
                                         FromStateValue(p.ValueAsObject(), info),
                                         [&p](const AdminValue& v) { p.SetValueAsObject(ToStateValue(v)); });
    } catch (const std::exception& e) {
        // An enumeration the console does not know: show its value instead of failing the panel.
        AppendReadOnly(panel, p.Name() + ": " + p.ToString());
        static std::set<std::string> reported;  // once per property and run
        // The set is keyed by name alone, so two properties of the same name in different states
        // share one report.
        if (reported.insert(p.Name()).second) ZanticAnalytics::Exception("admin.state_panel", e);
    }
}

void AppendDict(UISegment& panel, DictStateProperty<>& dict, const std::weak_ptr<UISegment>& panelRef) {
    // The buttons holding this closure sit inside the panel's own tree. A strong pointer would
    // make the panel own itself and never be freed, hence the weak one.
    auto invalidate = [panelRef] {
        if (SegmentPtr p = panelRef.lock()) p->Invalidate();
    };
    // Two entries give 5 units, enough for the two entry rows, the new-entry row and Clear.
    auto group = GroupSegment::Make(dict.Name(), std::nullopt, float(dict.Count() + 3));
    const AdminType keyType = AdminTypeOfState(dict.KeyType());
    const AdminType valueType = AdminTypeOfState(dict.ValueType());
    for (const auto& [key, value] : dict.ItemsAsObjectPairs()) {
        SegmentPtr row = AppendPlainRow(*group);
        const AdminValue k = FromStateValue(key);
        // Editing a value writes straight to the dictionary and does not invalidate the panel,
        // since the set of rows stays the same. Remove, Set and Clear change that set, so they do
        // invalidate it.
        SegmentPtr input = UISegmentExtensions::AppendInput(*row, valueType, AdminValueText(k), FromStateValue(value),
                                                            [&dict, key = key](const AdminValue& v) {
                                                                dict.SetValueAsObject(key, ToStateValue(v));
                                                            });
        input->Units = 5;
        UISegmentExtensions::AppendButton(*row, "Remove", [&dict, key = key, invalidate] {
            dict.RemoveAsObject(key);
            invalidate();
        });
    }
    // The pending new entry.
    auto newKey = std::make_shared<StateValue>(dict.GetInitialKeyObject());
    // The two inputs below write only to these shared holders; the dictionary is untouched until
    // Set is pressed. A rebuild makes new holders, so an entry that was typed but not set is lost.
    auto newValue = std::make_shared<StateValue>(dict.GetInitialValueObject());
    SegmentPtr entry = AppendPlainRow(*group);
    UISegmentExtensions::AppendInput(*entry, keyType, std::nullopt, FromStateValue(*newKey),
                                     [newKey](const AdminValue& v) { *newKey = ToStateValue(v); })
        ->Units = 2;
    UISegmentExtensions::AppendInput(*entry, valueType, std::nullopt, FromStateValue(*newValue),
                                     [newValue](const AdminValue& v) { *newValue = ToStateValue(v); })
        ->Units = 3;
    UISegmentExtensions::AppendButton(*entry, "Set", [&dict, newKey, newValue, invalidate] {
        // This is the same call a row's own input makes, so a key that already exists takes the
        // same path as an edit of its row.
        dict.SetValueAsObject(*newKey, *newValue);
        invalidate();
    });
    UISegmentExtensions::AppendButton(*group, "Clear", [&dict, invalidate] {
        dict.Clear();
        invalidate();
    });
    panel.AppendChild(group);
}

void BuildStateRows(UISegment& panel, StateBase& state) {
    panel.ClearChildren();
    // This needs a panel owned by a shared_ptr; otherwise the reference is empty and the
    // dictionary buttons would change the data without rebuilding the rows.
    std::weak_ptr<UISegment> self = panel.weak_from_this();
    for (StatePropertyBase<>* p : state.StateProperties()) {
        if (auto* single = dynamic_cast<SingleStatePropertyBase*>(p)) AppendSingle(panel, *single);
        else if (auto* dict = dynamic_cast<DictStateProperty<>*>(p)) AppendDict(panel, *dict, self);
        // Properties of any other kind are skipped.
    }
    // Nested states get a button only. Their panel is built when it is clicked and then covers
    // this one as a further modal, so a deep state tree is not walked up front.
    for (StateBase* sub : state.SubStates()) AddAdminUIPanelTo(*sub, panel);
}

} // namespace

SegmentPtr MakeStatePanel(StateBase& state) {
    return GroupSegment::Make(state.GetName(), std::nullopt, 1, {}, [&state](UISegment& seg, bool active, const Rect&) {
        if (active) BuildStateRows(seg, state);
    });
}

// Serves both the top-level states in the infra group and the sub-states inside a panel. The state
// is captured by reference and must outlive the button.
void AddAdminUIPanelTo(StateBase& state, UISegment& segment) {
    AppendModalButton(segment, "Show " + state.GetName(), [&state] { return MakeStatePanel(state); });
}

void AddAdminUIPanel(StateBase& state) {
    if (SegmentPtr infra = InfraSegOrNull()) AddAdminUIPanelTo(state, *infra);
}

// ---------------------------------------------------------------------------------------------
// Logs
// ---------------------------------------------------------------------------------------------

namespace {

// The separator goes before each line but the first: "a" and "b" give "a\r\nb", and an empty list
// gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return out;
}

// A button opening a new modal that shows `display` with the lines `lines()` while it is active.
void AppendLogButton(UISegment& row, const std::string& text, std::shared_ptr<LogsDisplay> display,
                     std::function<std::vector<std::string>()> lines) {
    // A new modal segment is made at each click, unlike the panels above, while the text display
    // is created once and reused.
    UISegmentExtensions::AppendButton(row, text, [display, lines] {
        AdminCanvas* canvas = AdminCanvas::Get();
        if (!canvas) return;
        SegmentOptions o;
        o.units = 1;
        o.innerAxis = Axis::Vertical;
        o.construct = [display, lines](UISegment&, bool active, const Rect& rect) {
            // The display is not part of the segment tree, so it has to be hidden explicitly when
            // the modal goes inactive; otherwise its text would stay over the view that follows.
            if (!active) {
                display->visible = false;
                return;
            }
            display->text = JoinLines(lines());  // a snapshot: not refreshed while open
            display->rect = rect;
            display->visible = true;
        };
        canvas->ShowModal(UISegment::Make(std::move(o)));
    });
}

} // namespace

void AddAdminUIPanels(LoggingService& logs, const std::string& /*logsDisplayTemplate: the console draws its own text panels*/) {
    AdminCanvas* canvas = AdminCanvas::Get();
    if (!canvas) return;
    SegmentPtr infra = canvas->InfraSeg();
    // Each kind of log has its own display, so hiding one modal's text does not touch another's.
    auto logsPanel = canvas->AddLogsDisplay();
    auto profilingsPanel = canvas->AddLogsDisplay();
    auto spansPanel = canvas->AddLogsDisplay();
    SegmentOptions o;
    o.units = 1;
    o.innerAxis = Axis::Horizontal;
    SegmentPtr row = infra->AppendChild(UISegment::Make(std::move(o)));
    // The service is captured by reference and read when the modal is shown, so it must outlive
    // the button.
    AppendLogButton(*row, "Show Logs", logsPanel, [&logs] {
        std::vector<std::string> lines = logs.LogRecords();
        return std::vector<std::string>(lines.rbegin(), lines.rend());  // newest first
    });
    AppendLogButton(*row, "Show Profilings", profilingsPanel, [] { return ProfilingUtils::GetAccumSections(); });
    AppendLogButton(*row, "Show Spans", spansPanel, [] { return ProfilingUtils::GetAccumMultiFrameMainThreadSpans(); });
}

} // namespace Zantic::Zanlib

// The model's callbacks: the registry of named callbacks the panel resource binds, the callbacks
// installed on panels and controls, and the dispatch of their events.
#include <map>
#include <string>
#include <vector>

#include "ui/model_internal.h"
#include "ui/registry.h"

namespace ui {

using namespace detail;

// Built on the first call, so a registration made while other files' statics are still being
// initialized finds a constructed map.
static std::map<std::string, ControlCallback>& controlRegistry() {
    static std::map<std::string, ControlCallback> r;
    return r;
}
static std::map<std::string, PanelCallback>& panelRegistry() {
    static std::map<std::string, PanelCallback> r;
    return r;
}

// An empty name is ignored because an empty callbackName means "no binding". A repeated name
// replaces the earlier function, and null removes the entry. Controls bound by name see the change
// at their next event, since callbackOf searches the registry each time.
void RegisterControlCallback(const std::string& name, ControlCallback fn) {
    if (name.empty()) return;
    if (fn)
        controlRegistry()[name] = fn;
    else
        controlRegistry().erase(name);
}

void RegisterPanelCallback(const std::string& name, PanelCallback fn) {
    if (name.empty()) return;
    if (fn)
        panelRegistry()[name] = fn;
    else
        panelRegistry().erase(name);
}

// Uses find rather than operator[], so asking for an unknown name gives null without adding an
// entry.
ControlCallback FindControlCallback(const std::string& name) {
    auto it = controlRegistry().find(name);
    return it == controlRegistry().end() ? nullptr : it->second;
}

// The names come out sorted, in the map's key order.
std::vector<std::string> RegisteredControlCallbacks() {
    std::vector<std::string> names;
    for (const auto& entry : controlRegistry()) names.push_back(entry.first);
    return names;
}

std::vector<std::string> RegisteredPanelCallbacks() {
    std::vector<std::string> names;
    for (const auto& entry : panelRegistry()) names.push_back(entry.first);
    return names;
}

PanelCallback FindPanelCallback(const std::string& name) {
    auto it = panelRegistry().find(name);
    return it == panelRegistry().end() ? nullptr : it->second;
}

// A null fn leaves the control with no callback at all: with the name cleared too, callbackOf has
// nothing to fall back on.
int InstallCtrlCallback(int panel, int control, ControlCallback fn, void* callbackData) {
    Control* c = nullptr;
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    c->callback = fn;
    c->callbackData = callbackData;
    c->callbackName.clear();  // an installed callback (or none) replaces the resource's binding
    c->attrs[ATTR_CALLBACK_NAME] = std::string();
    return UI_OK;
}

int InstallPanelCallback(int panel, PanelCallback fn, void* callbackData) {
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_BAD_PANEL;
    p->callback = fn;
    p->callbackData = callbackData;
    p->callbackName.clear();
    return UI_OK;
}

// The installed function wins over the name. A name not registered yet gives null now and works
// once it is registered.
static ControlCallback callbackOf(const Control& c) {
    if (c.callback) return c.callback;
    return c.callbackName.empty() ? nullptr : FindControlCallback(c.callbackName);
}

ControlCallback GetCtrlCallback(int panel, int control) {
    Control* c = findControl(panel, control);
    return c ? callbackOf(*c) : nullptr;
}

// Control 0 stands for the panel itself. A result of 0 can mean a missing control, no callback, or
// a callback that returned 0.
int DispatchControlEvent(int panel, int control, int event, int eventData1, int eventData2) {
    if (control == 0) return DispatchPanelEvent(panel, event, eventData1, eventData2);
    Control* c = findControl(panel, control);
    if (!c) return 0;
    ControlCallback fn = callbackOf(*c);
    if (!fn) return 0;
    void* data = c->callbackData;
    // Nothing of the model is held across the call: the callback may discard the panel.
    return fn(panel, control, event, data, eventData1, eventData2);
}

int DispatchPanelEvent(int panel, int event, int eventData1, int eventData2) {
    Panel* p = findPanel(panel);
    if (!p) return 0;
    PanelCallback fn = p->callback;
    if (!fn && !p->callbackName.empty()) fn = FindPanelCallback(p->callbackName);
    if (!fn) return 0;
    // callbackData is read before the callback starts, and p is not used afterwards, so the
    // callback may discard the panel.
    return fn(panel, event, p->callbackData, eventData1, eventData2);
}

}  // namespace ui

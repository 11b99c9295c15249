#include "app/text_appearance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "batch/batch_layout.h"
#include "fitting/curve_fitter_panel.h"
#include "model/panels.h"
#include "ui/appearance.h"
#include "ui/ui.h"

namespace {

enum class Size { None, Large, Normal, Small };

// What the pass sets on a control of a kind: its label, its text, and the further settings of a
// graph or a tree. The kinds stand for these groups of style codes of the resource's controls:
// numeric 100, 115; string 150, 151; text message 160; text box 170, 171; command button 200-203,
// 205; check box and switch 224-226 and 280-289 (ours show label and state texts in one widget,
// both normal); ring 300-303, 319-322; list box 340, 341; graph 440, 441; tree 512, 513. The large
// toggle buttons (231-243) have no counterpart among our controls; a picture button (204), a table,
// a picture, a canvas, a decoration, a timer and a splitter keep the resource's fonts.
struct KindAppearance {
    ui::ControlKind kind;
    Size label;
    Size text;
};
constexpr KindAppearance kKindAppearance[] = {
    {ui::ControlKind::Numeric, Size::Normal, Size::Normal},   {ui::ControlKind::String, Size::None, Size::Normal},
    {ui::ControlKind::TextMessage, Size::None, Size::Normal}, {ui::ControlKind::TextBox, Size::Normal, Size::Normal},
    {ui::ControlKind::Command, Size::Large, Size::None},      {ui::ControlKind::Toggle, Size::Normal, Size::Normal},
    {ui::ControlKind::Ring, Size::Normal, Size::Normal},      {ui::ControlKind::ListBox, Size::Normal, Size::Small},
    {ui::ControlKind::Graph, Size::Normal, Size::None},  // and the graph's own texts, below
    {ui::ControlKind::Tree, Size::Normal, Size::None},   // and its columns, below
};

// The graph's text parts (font, size) as numbered attribute pairs, and two numbered switches the
// pass turns on; the model keeps them, and the graph's own texts follow ATTR_TEXT_FONT and
// ATTR_TEXT_POINT_SIZE.
constexpr int kGraphTextPairs[][2] = {{1082, 1107}, {2500, 2507}, {2510, 2517}};
constexpr int kGraphSwitches[] = {1151, 1180};

struct Sizes {
    int large, normal, small;
    int of(Size s) const { return s == Size::Large ? large : s == Size::Normal ? normal : small; }
};

enum class TextPart { Label, Text };

// A row of particular sizes: the panel, the base size, the part and the controls.
struct Particular {
    int* panel;
    int base;
    TextPart part;
    std::vector<int> controls;
};

std::vector<Particular> ParticularSizes() {
    std::vector<Particular> rows = {
        {&actiepanelhandle, TEXT_SIZE_PARTICULAR, TextPart::Label, {47, 46, 51, 50, 76, 78, 75, 77, 8}},
        {&ivpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {35, 23, 16}},
        {&cvpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {19, 18, 20, 7, 6}},
        {&cfpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {27, 26, 8, 25}},
        {&qepanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {4}},
        {&ebpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {35, 20, 34, 7}},
        {&acpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {6, 29, 27}},
        {&generationpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {11, 5}},
        {&recresultpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {18}},
        {&scriptplotpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {9}},
        {&curvefitplotpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {5}},
        {&ASpanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {31}},
        {&NWanalysispanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {66}},
        {&actiepanelhandle, TEXT_SIZE_LARGE, TextPart::Text, {82, 87, 83, 85, 73, 80}},
        {&actiepanelhandle, TEXT_SIZE_SMALL, TextPart::Label, {66, 120, 119}},
        {&actiepanelhandle, TEXT_SIZE_SMALL, TextPart::Text, {21}},
        {&layerdefpanelhandle, TEXT_SIZE_NORMAL, TextPart::Label, {123, 124, 122, 35}},
        {&multileveldefpanelhandle, TEXT_SIZE_LARGE, TextPart::Text, {22}},
    };
    // The batch rows: the button and the description of each row.
    Particular batch{&batchpanelhandle, TEXT_SIZE_PARTICULAR, TextPart::Label, {}};
    for (const auto& row : batchControls) {
        batch.controls.push_back(row[BATCHCOL_BUTTON]);
        batch.controls.push_back(row[BATCHCOL_DESCRIPTION]);
    }
    rows.push_back(batch);
    // The curve-fitting panel's measurement rows: the first, second and seventh control of each.
    Particular measurements{&curvefittingpanelhandle, TEXT_SIZE_PARTICULAR, TextPart::Label, {}};
    for (const auto& row : CurveFitMeasurementControls)
        for (int column : {0, 1, 6}) measurements.controls.push_back(row[static_cast<std::size_t>(column)]);
    rows.push_back(measurements);
    return rows;
}

void SetLabel(int panel, int control, int size) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_FONT, std::string(ui::DIALOG_FONT));
    ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_POINT_SIZE, size);
}

void SetText(int panel, int control, int size) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_FONT, std::string(ui::DIALOG_FONT));
    ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_POINT_SIZE, size);
}

}  // namespace

int ScaledTextSize(int base, double scale) {
    // A factor that stands for an exact ratio (0.6 of 15 is 9) may be a little below it in binary.
    return static_cast<int>(std::floor(base * scale + 1e-9));
}

double PanelScaleOf(const PanelScales* scales, int panel) {
    if (scales == nullptr) return 1.0;
    const size_t n =
        std::min({static_cast<size_t>(std::max(scales->count, 0)), scales->handle.size(), scales->scale.size()});
    for (size_t i = 0; i < n; ++i)
        if (scales->handle[i] == panel && panel != 0) return scales->scale[i];
    return 1.0;
}

void SetTextAppearances(int panelHandle, double scale) {
    const Sizes sizes{ScaledTextSize(TEXT_SIZE_LARGE, scale), ScaledTextSize(TEXT_SIZE_NORMAL, scale),
                      ScaledTextSize(TEXT_SIZE_SMALL, scale)};
    for (int control : ui::PanelControls(panelHandle)) {
        const ui::ControlKind kind = ui::GetControlKind(panelHandle, control);
        for (const KindAppearance& k : kKindAppearance) {
            if (k.kind != kind) continue;
            if (k.label != Size::None) SetLabel(panelHandle, control, sizes.of(k.label));
            if (k.text != Size::None) SetText(panelHandle, control, sizes.of(k.text));
            if (kind == ui::ControlKind::Graph) {
                SetText(panelHandle, control, sizes.normal);
                for (const auto& pair : kGraphTextPairs) {
                    ui::SetCtrlAttribute(panelHandle, control, pair[0], std::string(ui::DIALOG_FONT));
                    ui::SetCtrlAttribute(panelHandle, control, pair[1], sizes.normal);
                }
                for (int attr : kGraphSwitches) ui::SetCtrlAttribute(panelHandle, control, attr, 1);
            } else if (kind == ui::ControlKind::Tree) {
                // All columns at once: the size first, then the font.
                ui::SetCtrlAttribute(panelHandle, control, ui::ATTR_TEXT_POINT_SIZE, sizes.small);
                ui::SetCtrlAttribute(panelHandle, control, ui::ATTR_TEXT_FONT, std::string(ui::DIALOG_FONT));
            }
            break;
        }
    }
}

namespace {

void SetTextAppearancesOf(const PanelScales* scales, bool scaledOnly) {
    for (int panel : ui::TopLevelPanels())
        if (!scaledOnly || PanelScaleOf(scales, panel) != 1.0) SetTextAppearances(panel, PanelScaleOf(scales, panel));
    for (const Particular& row : ParticularSizes()) {
        const int panel = *row.panel;
        if (scaledOnly && PanelScaleOf(scales, panel) == 1.0) continue;
        const int size = ScaledTextSize(row.base, PanelScaleOf(scales, panel));
        for (int control : row.controls) {
            if (!ui::ControlExists(panel, control)) continue;  // the resource has no such control
            ui::SetCtrlAttribute(panel, control,
                                 row.part == TextPart::Label ? ui::ATTR_LABEL_POINT_SIZE : ui::ATTR_TEXT_POINT_SIZE,
                                 size);
        }
    }
}

}  // namespace

void SetTextAppearancesAllPanels(const PanelScales* scales) { SetTextAppearancesOf(scales, false); }

void SetTextAppearancesScaledPanels(const PanelScales& scales) { SetTextAppearancesOf(&scales, true); }

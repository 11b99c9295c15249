// One panel of the model as a window: its controls laid out in grid rows built from the resource
// order and the layout groups; the window's contents follow its size.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <map>
#include <vector>

#include "ui/ui.h"

class QLabel;
class QVBoxLayout;
class QScrollArea;

namespace ui::qt {

class GraphView;

class PanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit PanelWindow(int panel);

    int panel() const { return panel_; }
    // Builds every control's widget anew from the model (once they are built: a window builds
    // its widgets when it is first shown, pictured or asked for one, not when it is loaded).
    void rebuild();
    bool built() const { return built_; }
    // Title, geometry, dimming and colour from the model.
    void syncPanel();
    void syncControl(int control);
    void syncGraph(int control);
    void showAs(bool popup);
    // Lays the window out and draws pending graph changes now (before a picture is taken).
    void prepareForPicture();

    QWidget* controlWidget(int control) const;  // the widget that holds the value
    // A picture of a control with its label (null when the control is unknown).
    QPixmap controlPicture(int control);
    GraphView* graph(int control) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct View {
        ControlKind kind = ControlKind::Numeric;
        QPointer<QWidget> box;     // label and value together
        QPointer<QLabel> label;    // nullptr when the widget shows its own label
        QPointer<QWidget> widget;  // the value widget
    };

    void ensureBuilt();
    QWidget* makeWidget(int control, View& view);
    // Builds the contents anew, with at most `maxPairs` label-field pairs side by side.
    void buildContents(int maxPairs);
    // Before the first showing: the contents built anew where they are wider than the screen.
    void fitToScreen();
    // Lays the controls out in sections (runs of ungrouped controls and layout groups), with at
    // most `maxPairs` label-field pairs side by side and rows of buttons at most `widest` wide.
    void addSections(QVBoxLayout* column, const std::vector<int>& controls, int maxPairs, int widest,
                     std::vector<QWidget*>* made = nullptr);
    // The row of buttons under the contents (`footer_`), wrapping with the window's width.
    void buildFooter(const std::vector<int>& buttons);
    // Sections taller together than the screen are set side by side in as few columns as fit.
    void arrangeColumns(QVBoxLayout* column, const std::vector<QWidget*>& sections);
    void watch(QWidget* w, int control);
    void syncValue(int control, const View& view);
    void syncAttributes(int control, const View& view);
    void applyFont(int control, const View& view);
    void applyGeometry();
    QSize contentsNeed() const;  // the window size the laid-out contents need
    void growToContents();
    // Grows the window to its contents once the events now pending are handled (controls shown
    // after the window opened); within the screen, where the contents scroll beyond it.
    void growLater();
    QStringList shownGroups() const;  // the titles of the groups shown (not hidden as empty)
    void scaleFonts();

    // User actions, fed back to the model and delivered as events.
    void userValue(int control, const Value& value);
    void userCommitText(int control);
    void userIndex(int control, int index);
    void userCheck(int control, int index, bool checked);
    void userCursor(int control, int plot, int index);
    int deliver(int control, int event, int data1 = 0, int data2 = 0);

    int panel_;
    bool syncing_ = false;       // widgets are being set from the model
    bool typing_ = false;        // a text box's own edit or cursor move is being copied into the model
    bool placing_ = false;       // the window is being moved or sized from the model
    bool placed_ = false;        // shown at least once
    bool grid_ = false;          // the resource places graphs in a grid
    int maxPairs_ = 3;           // label-field pairs side by side at most
    bool built_ = false;         // the widgets exist
    bool building_ = false;      // the contents are being built
    bool besideGraphs_ = false;  // the column beside the graphs is being built
    bool fontsChanged_ = false;  // a control's font changed after the contents were built
    bool growPending_ = false;   // a growth to the contents is queued
    QStringList arrangedGroups_;  // the groups shown when the contents were last laid out
    bool sizeFromFile_ = false;  // the first size came from the recorded panel sizes
    bool centreLeft_ = false, centreTop_ = false;  // the model asked for a centred window
    int appliedWidth_ = -1, appliedHeight_ = -1, appliedLeft_ = AUTO_CENTER, appliedTop_ = AUTO_CENTER;
    QSize naturalSize_;
    int baseFontSize_ = 0;
    double fontScale_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> content_;
    QVBoxLayout* footerColumn_ = nullptr;  // under the scrolling contents: the closing buttons
    QPointer<QWidget> footer_;             // the closing buttons, always in view
    std::map<int, View> views_;
};

}  // namespace ui::qt

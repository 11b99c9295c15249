// User actions on the desktop's widgets reach the program as the same callbacks, in the same
// order and with the same event data, as the headless back end's scripted actions.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <vector>

#include "qt_fixture.h"

namespace {

// Drives a small test panel through real Qt widgets and checks what the program's callbacks, the
// model and the screen show afterwards. The panel comes from a JSON resource whose callbacks
// append a record to g_calls, and the tests read that log. SetUp resets the model, registers the
// callbacks and writes the resource, but installs no back end. Each test installs one before it
// calls load(), because one test runs the same actions on two back ends and compares the logs.
constexpr int NUMERIC = 2, BUTTON = 3, RING = 4, TOGGLE = 5, TEXT = 6, BOX = 7;

const char* const kResource = R"json({"panels": [
 {"resource": 1, "name": "TESTPANEL", "title": "Test \u00b5 Panel", "callback": "RecordPanel",
  "controls": [
   {"id": 2, "kind": "numeric", "type": "double", "label": "thickness (\u00b5m)", "value": 1.0,
    "min": 0, "max": 100, "precision": 3, "callback": "Record"},
   {"id": 3, "kind": "command", "label": "__Go", "callback": "Record"},
   {"id": 4, "kind": "ring", "label": "axis", "callback": "Record",
    "items": [{"label": "f (Hz)", "value": 1}, {"label": "w (1/s)", "value": 2}, {"label": "Et (eV)", "value": 3}]},
   {"id": 5, "kind": "toggle", "label": "light", "callback": "Record"},
   {"id": 6, "kind": "string", "label": "name", "value": "", "callback": "Record"},
   {"id": 7, "kind": "textbox", "label": "script"}
  ]}
]})json";

// One callback as the program saw it, with the state of the panel at that moment.
struct Call {
    // The meaning of data1 and data2 depends on the event: a key press puts the key code in data1,
    // a left click puts y in data1 and x in data2.
    int control, event, data1, data2;
    double numeric;
    int ring;
    // Compares all members, the double exactly. That works here because the values used, 1.0 and
    // 2.5, have exact binary forms.
    bool operator==(const Call&) const = default;
};

// Global because the callbacks are plain functions without access to the fixture.
std::vector<Call> g_calls;

// Reads the numeric and the ring during the callback, not afterwards. A back end that stores a new
// value before or after the wrong event therefore gives a different record, even if the final
// values agree.
void Snapshot(int panel, int control, int event, int d1, int d2) {
    Call c{control, event, d1, d2, 0.0, 0};
    ui::GetCtrlVal(panel, NUMERIC, c.numeric);
    ui::GetCtrlVal(panel, RING, c.ring);
    g_calls.push_back(c);
}

int Record(int panel, int control, int event, void*, int d1, int d2) {
    Snapshot(panel, control, event, d1, d2);
    return 0;
}

// A panel callback has no control argument, so 0 is recorded. No control in the resource has that
// id.
int RecordPanel(int panel, int event, void*, int d1, int d2) {
    Snapshot(panel, 0, event, d1, d2);
    return 0;
}

// GoogleTest prints records through this operator when a comparison fails, instead of dumping raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "{control " << c.control << ", event " << c.event << ", " << c.data1 << ", " << c.data2 << ", numeric "
              << c.numeric << ", ring " << c.ring << "}";
}

class QtEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        g_calls.clear();
        ui::RegisterControlCallback("Record", &Record);
        ui::RegisterPanelCallback("RecordPanel", &RecordPanel);
        resource_ = dir_.write("gui.json", kResource);
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    // Returns the panel handle, which the tests expect to be positive. The 1 is the resource
    // number of TESTPANEL. After a model reset it must be called again to get a new handle.
    int load() {
        ui::LoadResourceFile(resource_);
        return ui::LoadPanel(0, resource_, 1);
    }

    // Held by the fixture so that the resource file can be loaded a second time within one test.
    qttest::TempDir dir_;
    std::string resource_;
};

// Where a test clicks a widget (a check box on its box, at the left), and the panel-relative
// position a click there reports.
QPoint ClickPoint(QWidget* w) {
    // A check box reacts to clicks on its box and text, so the centre of a wide one can miss both.
    // Six pixels from the left edge lands on the box.
    return qobject_cast<QCheckBox*>(w) != nullptr ? QPoint(6, w->height() / 2) : w->rect().center();
}
// Mouse events carry positions relative to the widget, while the callbacks report them relative to
// the panel, hence the mapping to the window.
QPoint Centre(QWidget* w) { return w->mapTo(w->window(), ClickPoint(w)); }

TEST_F(QtEvents, TextBoxCursorIsKeptInTheModel) {
    // The program reads the line under the user's cursor and may place the cursor itself.
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ASSERT_GT(panel, 0);
    ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
    auto* box = qobject_cast<QPlainTextEdit*>(qt.controlWidget(panel, BOX));
    ASSERT_NE(box, nullptr);
    ui::ResetTextBox(panel, BOX, "first\nsecond\nthird");
    ASSERT_EQ(box->toPlainText(), QStringLiteral("first\nsecond\nthird"));
    int start = -1, length = -1;

    // The user puts the cursor into the second line, then selects two characters of it.
    QTextCursor c = box->textCursor();
    c.setPosition(8);
    // textCursor() returns a copy, so moving c has no effect on the box until it is set back.
    // Offset 8 is two characters into "second", which starts at 6.
    box->setTextCursor(c);
    ui::GetTextBoxSelection(panel, BOX, start, length);
    EXPECT_EQ(8, start);
    EXPECT_EQ(0, length);
    c.setPosition(9, QTextCursor::KeepAnchor);
    // The anchor stays at 8 while the position moves to 9, which gives start 8 and length 1.
    box->setTextCursor(c);
    ui::GetTextBoxSelection(panel, BOX, start, length);
    EXPECT_EQ(8, start);
    EXPECT_EQ(1, length);

    // Typing keeps the cursor where the user types, in the widget and in the model.
    c.setPosition(12);
    // Offset 12 is the end of "second", before its line break. Moving without KeepAnchor also
    // drops the selection, so the typed letters are inserted and replace nothing. Two letters take
    // the cursor to 14.
    box->setTextCursor(c);
    QTest::keyClicks(box, QStringLiteral("XY"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first\nsecondXY\nthird"));
    ui::GetTextBoxSelection(panel, BOX, start, length);
    EXPECT_EQ(14, start);
    EXPECT_EQ(14, box->textCursor().position());
    std::string line;
    // Lines count from 0, so 1 is the second line.
    ui::GetTextBoxLine(panel, BOX, 1, line);
    EXPECT_EQ("secondXY", line);

    // The program places the cursor: the third line selected.
    ASSERT_EQ(ui::UI_OK, ui::SetTextBoxSelection(panel, BOX, 15, 5));
    EXPECT_EQ(15, box->textCursor().selectionStart());
    EXPECT_EQ(20, box->textCursor().selectionEnd());
}

TEST_F(QtEvents, WidgetActionsGiveTheHeadlessCallbacks) {
    // At the desktop: type a value, click a button, step a ring, click a check box.
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ASSERT_GT(panel, 0);
    ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
    auto* edit = qobject_cast<QLineEdit*>(qt.controlWidget(panel, NUMERIC));
    auto* button = qobject_cast<QPushButton*>(qt.controlWidget(panel, BUTTON));
    auto* ring = qobject_cast<QComboBox*>(qt.controlWidget(panel, RING));
    auto* toggle = qobject_cast<QCheckBox*>(qt.controlWidget(panel, TOGGLE));
    ASSERT_TRUE(edit && button && ring && toggle);
    EXPECT_EQ(edit->text(), QStringLiteral("1.000"));
    EXPECT_EQ(ring->currentText(), QStringLiteral("f (Hz)"));

    // Emptying the field from code must leave no record, or the count of 14 below would not hold.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("2.5"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The position is kept for the script below, since the headless run has no widgets to measure.
    const QPoint buttonAt = Centre(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(ring, Qt::Key_Down);
    const QPoint toggleAt = Centre(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, ClickPoint(toggle));
    // Copied now because the log is cleared before the headless run.
    const std::vector<Call> desktop = g_calls;

    double numeric = 0;
    int ringValue = 0, toggleValue = 0;
    ui::GetCtrlVal(panel, NUMERIC, numeric);
    ui::GetCtrlVal(panel, RING, ringValue);
    ui::GetCtrlVal(panel, TOGGLE, toggleValue);
    EXPECT_EQ(numeric, 2.5);
    EXPECT_EQ(ringValue, 2);
    EXPECT_EQ(toggleValue, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("2.500"));

    // Headless: the same actions as a script.
    ui::ResetModel();
    // Only the log is cleared. The callbacks registered in SetUp are not registered again, so this
    // run depends on them surviving the model reset.
    g_calls.clear();
    qttest::InstallHeadless();
    const int hpanel = load();
    ASSERT_GT(hpanel, 0);
    ui::DisplayPanel(hpanel);
    ui::HeadlessBackend* h = ui::Headless();
    ASSERT_NE(h, nullptr);
    using A = ui::HeadlessBackend::UserAction;
    auto key = [&](int control, int code) {
        // A key press carries no new value, so the flag is false and the value is a filler. The
        // code goes in eventData1, where Record receives it as d1.
        A a{hpanel, control, ui::EVENT_KEYPRESS, false, ui::Value(0)};
        a.eventData1 = code;
        h->pushUserAction(a);
    };
    auto click = [&](int control, QPoint at) {
        // The vertical position comes first: y in eventData1 and x in eventData2.
        A a{hpanel, control, ui::EVENT_LEFT_CLICK, false, ui::Value(0)};
        a.eventData1 = at.y();
        a.eventData2 = at.x();
        h->pushUserAction(a);
    };
    // The codes of printable keys are their character codes, so the characters can be pushed
    // directly.
    for (char c : std::string("2.5")) key(NUMERIC, c);
    key(NUMERIC, ui::KEY_ENTER);
    // The script has to spell out what a widget does by itself: Enter changes the value and then
    // commits it. The value 2.5 travels with the change event, and the commit after it carries
    // none.
    h->pushUserAction({hpanel, NUMERIC, ui::EVENT_VAL_CHANGED, true, ui::Value(2.5)});
    h->pushUserAction({hpanel, NUMERIC, ui::EVENT_COMMIT, false, ui::Value(0)});
    click(BUTTON, buttonAt);
    h->pushUserAction({hpanel, BUTTON, ui::EVENT_COMMIT, false, ui::Value(0)});
    key(RING, ui::KEY_DOWN);
    h->pushUserAction({hpanel, RING, ui::EVENT_VAL_CHANGED, true, ui::Value(2)});
    h->pushUserAction({hpanel, RING, ui::EVENT_COMMIT, false, ui::Value(0)});
    click(TOGGLE, toggleAt);
    h->pushUserAction({hpanel, TOGGLE, ui::EVENT_VAL_CHANGED, true, ui::Value(1)});
    h->pushUserAction({hpanel, TOGGLE, ui::EVENT_COMMIT, false, ui::Value(0)});
    // Plays the queued actions in the order they were pushed, so the whole script has to be queued
    // before this call.
    ui::RunUserInterface();
    EXPECT_TRUE(h->failures().empty());

    // Four keys, a change and a commit for the numeric make 6. The button adds a click and a
    // commit, the ring a key, a change and a commit, the toggle a click, a change and a commit: 6
    // + 2 + 3 + 3 = 14. Checking the count first keeps two empty logs from passing as equal.
    ASSERT_EQ(desktop.size(), 14u);
    EXPECT_EQ(desktop, g_calls);
}

TEST_F(QtEvents, WaitForUserEventRunsTheDesktopUntilACommit) {
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ASSERT_EQ(ui::InstallPopup(panel), ui::UI_OK);
    QWidget* window = qt.panelWidget(panel);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());

    auto* button = qobject_cast<QPushButton*>(qt.controlWidget(panel, BUTTON));
    // GetUserEvent(true) blocks, so the click must be scheduled beforehand and arrive from the
    // event loop. Passing the button as context cancels the timer if the button is destroyed
    // first.
    QTimer::singleShot(10, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    int p = 0, c = 0;
    // The left click reaches the callback too, but the wait ends at the commit that follows it.
    EXPECT_EQ(ui::GetUserEvent(true, p, c), ui::EVENT_COMMIT);
    EXPECT_EQ(p, panel);
    EXPECT_EQ(c, BUTTON);
    // The callback ran while the program waited.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].event, ui::EVENT_LEFT_CLICK);
    EXPECT_EQ(g_calls[1].event, ui::EVENT_COMMIT);

    // Queued user events come first-in first-out; a poll finds none after them.
    ASSERT_EQ(ui::QueueUserEvent(1001, panel, 0), ui::UI_OK);
    EXPECT_EQ(ui::GetUserEvent(false, p, c), 1001);
    // With false the call returns at once, and an empty queue gives EVENT_NONE.
    EXPECT_EQ(ui::GetUserEvent(false, p, c), ui::EVENT_NONE);

    // With no window on the screen nothing can come: the wait ends instead of hanging.
    ui::RemovePopup(panel);
    EXPECT_FALSE(window->isVisible());
    // A negative result tells the caller that the wait ended without an event.
    EXPECT_LT(ui::GetUserEvent(true, p, c), 0);
}

TEST_F(QtEvents, KeysReachTheControlAsVirtualKeyCodes) {
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ui::DisplayPanel(panel);
    QWidget* edit = qt.controlWidget(panel, NUMERIC);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
    };
    // Modifiers are added to the key code. Letters use their capital, so Ctrl+S is KEY_MENU_CTRL +
    // 'S' although Shift is not pressed.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, ui::KEY_ENTER},
        {Qt::Key_F1, Qt::NoModifier, ui::KEY_F1},
        {Qt::Key_F2, Qt::NoModifier, ui::KEY_F2},
        {Qt::Key_F3, Qt::NoModifier, ui::KEY_F3},
        {Qt::Key_Up, Qt::NoModifier, ui::KEY_UP},
        {Qt::Key_Down, Qt::ShiftModifier, ui::KEY_DOWN + ui::KEY_SHIFT},
        {Qt::Key_S, Qt::ControlModifier, ui::KEY_MENU_CTRL + 'S'},
        {Qt::Key_7, Qt::NoModifier, '7'},
    };
    for (const Case& k : cases) {
        // Cleared for each key so that g_calls[0] is the record of this key and not of an earlier
        // one.
        g_calls.clear();
        QTest::keyClick(edit, k.key, k.mods);
        // One key may cause further events, so a minimum is required and just the first record is
        // compared.
        ASSERT_GE(g_calls.size(), 1u) << k.code;
        EXPECT_EQ(g_calls[0].event, ui::EVENT_KEYPRESS);
        EXPECT_EQ(g_calls[0].data1, k.code);
    }
}

TEST_F(QtEvents, ClosingAWindowAsksTheProgram) {
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ui::DisplayPanel(panel);
    QWidget* window = qt.panelWidget(panel);
    window->close();
    // Closing the window must give exactly one record, made by the panel callback and therefore
    // with control 0.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].control, 0);
    EXPECT_EQ(g_calls[0].event, ui::EVENT_CLOSE);
    // The panel callback did not hide the panel, so the window stays.
    EXPECT_TRUE(window->isVisible());
    ui::HidePanel(panel);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtEvents, TextsAreWindows1252InTheModelAndUnicodeOnTheScreen) {
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ui::DisplayPanel(panel);
    QWidget* window = qt.panelWidget(panel);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Test \u00b5 Panel"));
    // In Windows-1252 the sign is the single byte 0xB5, whereas UTF-8 would need two bytes.
    EXPECT_EQ(ui::GetPanelTitle(panel), "Test \xB5 Panel");

    // The model's byte 0xB5 is the sign µ on the label.
    bool found = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        found = found || l->text() == QString::fromUtf8("thickness (\u00b5m)");
    EXPECT_TRUE(found);

    // Typed µ and € come back as their Windows-1252 bytes; a character the code page lacks as '?'.
    auto* text = qobject_cast<QLineEdit*>(qt.controlWidget(panel, TEXT));
    ASSERT_NE(text, nullptr);
    for (QChar ch : QString::fromUtf8("5 \u00b5m \u20ac \u4e2d"))
        QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    // Return commits the typed text, so the value read next is the one the model has stored.
    QTest::keyClick(text, Qt::Key_Return);
    std::string value;
    ui::GetCtrlVal(panel, TEXT, value);
    // The euro sign becomes 0x80, a place where Windows-1252 differs from Latin-1. The Chinese
    // character has no byte there and becomes '?'.
    EXPECT_EQ(value, "5 \xB5m \x80 ?");

    // The opposite direction: bytes 0x93 and 0x94 are curly quotes in Windows-1252 but control
    // characters in Latin-1, so a Latin-1 conversion would fail here.
    ui::SetCtrlVal(panel, TEXT, "\x93quoted\x94");
    EXPECT_EQ(text->text(), QString::fromUtf8("\u201cquoted\u201d"));
}

TEST_F(QtEvents, ModelChangesShowInTheWidgets) {
    ui::qt::QtBackend& qt = qttest::InstallQt();
    const int panel = load();
    ui::DisplayPanel(panel);
    auto* edit = qobject_cast<QLineEdit*>(qt.controlWidget(panel, NUMERIC));
    auto* button = qobject_cast<QPushButton*>(qt.controlWidget(panel, BUTTON));
    auto* ring = qobject_cast<QComboBox*>(qt.controlWidget(panel, RING));

    ui::SetCtrlAttribute(panel, NUMERIC, ui::ATTR_FORMAT, ui::FORMAT_SCIENTIFIC);
    ui::SetCtrlAttribute(panel, NUMERIC, ui::ATTR_PRECISION, 2);
    // Two decimals in scientific format turn 12.5 into 1.25e+01. The format and precision set
    // before the value must both have reached the widget.
    ui::SetCtrlVal(panel, NUMERIC, 12.5);
    EXPECT_EQ(edit->text(), QStringLiteral("1.25e+01"));
    ui::SetCtrlAttribute(panel, NUMERIC, ui::ATTR_CTRL_MODE, ui::CTRL_INDICATOR);
    EXPECT_TRUE(edit->isReadOnly());

    ui::SetCtrlAttribute(panel, BUTTON, ui::ATTR_DIMMED, 1);
    EXPECT_FALSE(button->isEnabled());
    ui::SetCtrlAttribute(panel, BUTTON, ui::ATTR_VISIBLE, 0);
    EXPECT_FALSE(button->isVisible());
    // The button is dimmed and hidden by now, and its text must still follow the model.
    ui::SetCtrlAttribute(panel, BUTTON, ui::ATTR_LABEL_TEXT, std::string("Stop"));
    EXPECT_EQ(button->text(), QStringLiteral("Stop"));

    // Index -1 appends, so the new item is the fourth. Indexes count from 0, which makes it index
    // 3 in the next call, while its value is 4.
    ui::InsertListItem(panel, RING, -1, "Nt", ui::Value(4));
    ui::SetCtrlIndex(panel, RING, 3);
    EXPECT_EQ(ring->count(), 4);
    EXPECT_EQ(ring->currentText(), QStringLiteral("Nt"));

    ui::SetPanelTitle(panel, "Renamed");
    EXPECT_EQ(qt.panelWidget(panel)->windowTitle(), QStringLiteral("Renamed"));
}

}  // namespace

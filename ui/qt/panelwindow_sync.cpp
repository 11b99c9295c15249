// The panel window following the model: each control's value, attributes and font copied onto
// its widget.
#include "ui/qt/panelwindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/appearance.h"
#include "ui/qt/graphview.h"
#include "ui/qt/panelwindow_internal.h"
#include "ui/qt/side_text.h"
#include "ui/qt/text.h"

namespace ui::qt {

using namespace window_detail;

namespace {

// A label of the resource: "__" marks the next letter as the keyboard shortcut.
QString ButtonText(const std::string& label) {
    QString text = FromCp1252(label);
    text.replace(QLatin1String("&"), QLatin1String("&&"));
    text.replace(QLatin1String("__"), QLatin1String("&"));
    return text;
}

// The colour of a list row's swatch: the ground of the blanks the row opens with, where the row
// then goes back to another ground (-1 for another row).
int LeadingSwatch(const std::string& label) {
    if (label.size() < 9 || label[0] != LIST_ESC || label.compare(1, 2, "bg") != 0) return -1;
    bool ok = false;
    const int colour = QString::fromLatin1(label.substr(3, 6).c_str()).toInt(&ok, 16);
    if (!ok) return -1;
    const std::size_t next = label.find(LIST_ESC, 9);
    if (next == std::string::npos || label.compare(next + 1, 2, "bg") != 0) return -1;
    for (std::size_t i = 9; i < next; ++i)
        if (label[i] != ' ') return -1;
    return colour;
}

// A curve's swatch: a thick stroke of its colour, outlined where the colour is light.
QPixmap SwatchPicture(const QColor& colour) {
    QPixmap picture(28, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (colour.lightnessF() > 0.8) {
        painter.setPen(QPen(QColor(96, 96, 96), 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(3, 7, 25, 7);
    }
    painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(3, 7, 25, 7);
    return picture;
}

QString PlainLabel(const std::string& label) {
    QString text = FromCp1252(label);
    text.remove(QLatin1String("__"));
    return text;
}

// The digits a value has are shown, also beyond the field's precision: a step typed as 0.005
// does not show as "0.01". A value with more digits than a few beyond the precision (a computed
// one) shows at the precision.
QString WithItsDigits(double d, char form, int precision) {
    constexpr int kMoreDigits = 3;
    for (int p = precision; p <= std::min(precision + kMoreDigits, 15); ++p) {
        const QString text = QString::number(d, form, p);
        if (std::fabs(text.toDouble() - d) <= 1e-12 * std::fabs(d)) return text;
    }
    return QString::number(d, form, precision);
}

QString FormatNumber(const Value& v, int format, int precision) {
    precision = std::clamp(precision, 0, 15);
    if (const int* i = std::get_if<int>(&v)) {
        if (format == FORMAT_HEX) return QString::number(static_cast<unsigned>(*i), 16).toUpper();
        return QString::number(*i);
    }
    double d = 0.0;
    if (const double* p = std::get_if<double>(&v)) d = *p;
    if (!std::isfinite(d))
        return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf"));
    switch (format) {
        case FORMAT_SCIENTIFIC: return WithItsDigits(d, 'e', precision);
        case FORMAT_ENGINEERING: {
            if (d == 0.0) return QString::number(0.0, 'f', precision) + QStringLiteral("e+00");
            int e = static_cast<int>(std::floor(std::log10(std::fabs(d))));
            e = e >= 0 ? e / 3 * 3 : -((-e + 2) / 3 * 3);
            const double m = d / std::pow(10.0, e);
            return QString::number(m, 'f', precision) + QString::asprintf("e%+03d", e);
        }
        case FORMAT_HEX: return QString::number(static_cast<long long>(std::llround(d)), 16).toUpper();
        default: return WithItsDigits(d, 'f', precision);
    }
}

QString CellText(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 8);
    return FromCp1252(std::get<std::string>(v));
}

// The contrast ratio of two colours (1 to 21) after their relative luminances.
double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text colour darkened (lightened on a dark ground), its hue kept, until it reads on `under`
// with a contrast of at least 4.5.
QColor Readable(QColor c, const QColor& under) {
    const bool darkUnder = under.lightness() < 128;
    for (int step = 0; step < 40 && Contrast(c, under) < 4.5; ++step) {
        if (darkUnder)
            c = c.lightness() == 0 ? QColor(40, 40, 40) : c.lighter(115);
        else
            c = c.darker(115);
    }
    return c;
}

// A colour the model gives a control is its colour while it can be used; dimmed, the control
// keeps the platform's greyed look, so that it shows as not usable whatever colour it has.
void SetEnabledColor(QPalette& pal, QPalette::ColorRole role, const QColor& c) {
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
    const bool text = role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText;
    if (!text) return;  // a background keeps the greyed one
    const QColor base = pal.color(QPalette::Disabled, QPalette::Window);
    // The platform's own greyed text where the given colour is the usual dark one; else the given
    // colour faded towards the background.
    if (c.lightness() < 60) return;
    pal.setColor(QPalette::Disabled, role,
                 QColor((c.red() + base.red()) / 2, (c.green() + base.green()) / 2, (c.blue() + base.blue()) / 2));
}

// A text field at least as wide as the text it shows, so that nothing of it is cut (up to a
// bound: a longer text scrolls within the field).
void WidenForText(QLineEdit* e) {
    constexpr int kWidestField = 900;
    const QFontMetrics fm(e->font());
    const QMargins m = e->textMargins() + e->contentsMargins();
    const int need =
        fm.horizontalAdvance(e->text()) + m.left() + m.right() + 2 * fm.horizontalAdvance(QLatin1Char('x')) + 4;
    const int wanted = std::min(need, kWidestField);
    if (wanted > e->minimumWidth()) e->setMinimumWidth(wanted);
}

}  // namespace

void PanelWindow::syncControl(int control) {
    auto it = views_.find(control);
    if (it == views_.end() || it->second.widget == nullptr) return;
    // A widget synced before it is laid out (for its size) belongs to the contents already: shown
    // without a parent it would open as a window of its own.
    for (QWidget* part : {static_cast<QWidget*>(it->second.label.data()), it->second.widget.data()})
        if (part != nullptr && part->parentWidget() == nullptr && content_ != nullptr) part->setParent(content_);
    const bool was = syncing_;
    syncing_ = true;
    syncAttributes(control, it->second);
    syncValue(control, it->second);
    syncing_ = was;
}

void PanelWindow::syncGraph(int control) {
    auto it = views_.find(control);  // a window not built yet builds its graphs from the model
    if (it == views_.end()) return;
    if (auto* g = qobject_cast<GraphView*>(it->second.widget.data())) g->rebuild();
}

void PanelWindow::syncAttributes(int control, const View& view) {
    QWidget* w = view.widget;
    const int p = panel_;
    const std::string labelText = AttrText(p, control, ATTR_LABEL_TEXT);
    if (view.label != nullptr) {
        view.label->setText(PlainLabel(labelText));
        view.label->setVisible(!labelText.empty() && AttrInt(p, control, ATTR_VISIBLE, 1) != 0);
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(ButtonText(labelText));
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        QString text = PlainLabel(labelText);
        // A check box says what it is about; its state texts only when the resource gives it
        // texts of its own (a two-position switch), not the model's plain "On" and "Off".
        const std::string on = AttrText(p, control, ATTR_ON_TEXT), off = AttrText(p, control, ATTR_OFF_TEXT);
        const bool ownTexts = !(on.empty() && off.empty()) && !(on == "On" && off == "Off");
        if (ownTexts) {
            int v = 0;
            GetCtrlVal(p, control, v);
            const QString state = FromCp1252(v != 0 ? on : off);
            text = text.isEmpty() ? state : text + QStringLiteral(": ") + state;
        }
        c->setText(text);
    }
    const bool visible = AttrInt(p, control, ATTR_VISIBLE, 1) != 0 && view.kind != ControlKind::Timer;
    const bool shownBefore = !w->isHidden();
    w->setVisible(visible);
    // A group whose controls are all hidden is not shown as an empty frame.
    QWidget* holder = w->parentWidget();
    while (holder != nullptr && holder != content_ && qobject_cast<QGroupBox*>(holder) == nullptr)
        holder = holder->parentWidget();
    if (auto* group = qobject_cast<QGroupBox*>(holder)) {
        const auto inside = group->findChildren<QWidget*>();
        group->setVisible(std::any_of(inside.begin(), inside.end(), [group](const QWidget* c) {
            return c->property(kControlProperty).isValid() && c->isVisibleTo(group);
        }));
    }
    // Controls shown on a window already on the screen (rows added) may need more room.
    if (visible && !shownBefore && !building_ && placed_ && isVisible()) growLater();
    const bool dimmed = AttrInt(p, control, ATTR_DIMMED, 0) != 0;
    w->setEnabled(!dimmed);
    if (view.label != nullptr) view.label->setEnabled(!dimmed);

    const bool indicator = AttrInt(p, control, ATTR_CTRL_MODE, CTRL_NORMAL) == CTRL_INDICATOR;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(indicator);
        e->setFrame(!indicator);
        const int maxLen = AttrInt(p, control, ATTR_MAX_ENTRY_LENGTH, 0);
        e->setMaxLength(maxLen > 0 ? maxLen : 32767);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setReadOnly(indicator);
    } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
               qobject_cast<QAbstractItemView*>(w) != nullptr) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        w->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
    }

    QPalette pal = QApplication::palette(w);
    const int fg = AttrInt(p, control, ATTR_TEXT_COLOR, -1);
    if (fg >= 0 && fg < TRANSPARENT_COLOR) {
        // A text in a curve's colour (yellow, light green) stays readable on the panel.
        const bool onField = view.kind == ControlKind::String || view.kind == ControlKind::Numeric ||
                             view.kind == ControlKind::TextBox;
        const int bgNow = AttrInt(p, control, ATTR_TEXT_BGCOLOR, -1);
        const QColor under = (view.kind == ControlKind::TextMessage || onField) && bgNow >= 0 &&
                                     bgNow < TRANSPARENT_COLOR && bgNow != 0xFFFFFF
                                 ? ToColor(bgNow)
                                 : pal.color(onField ? QPalette::Base : QPalette::Window);
        const QColor c = Readable(ToColor(fg), under);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            SetEnabledColor(pal, role, c);
    }
    const int bg = AttrInt(p, control, ATTR_TEXT_BGCOLOR, -1);
    const bool ownBackground = view.kind == ControlKind::TextMessage || view.kind == ControlKind::TextBox ||
                               view.kind == ControlKind::String || view.kind == ControlKind::Numeric;
    if (ownBackground && bg >= 0 && bg < TRANSPARENT_COLOR && bg != 0xFFFFFF) {
        SetEnabledColor(pal, QPalette::Base, ToColor(bg));
        SetEnabledColor(pal, QPalette::Window, ToColor(bg));
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
    if (view.label != nullptr) {
        const int lc = AttrInt(p, control, ATTR_LABEL_COLOR, -1);
        QPalette lp = QApplication::palette(view.label);
        if (lc >= 0 && lc < TRANSPARENT_COLOR) SetEnabledColor(lp, QPalette::WindowText, ToColor(lc));
        view.label->setPalette(lp);
    }

    applyFont(control, view);
}

void PanelWindow::applyFont(int control, const View& view) {
    if (view.widget == nullptr || view.kind == ControlKind::Graph) return;
    // Only what the model sets is fixed; the rest follows the panel's font. Sizes scale with the
    // window when the panel scales its contents. A size given with a font family (the program's
    // dialog font) is a pixel size; a size without one is a point size.
    const auto fontOf = [&](int familyAttr, int sizeAttr, bool bold) {
        QFont f;
        const std::string family = AttrText(panel_, control, familyAttr);
        const int size = AttrInt(panel_, control, sizeAttr, 0);
        if (!family.empty()) {
            f.setFamily(FromCp1252(family));
            if (size > 0 && size < 200) f.setPixelSize(std::max(1, static_cast<int>(std::lround(size * fontScale_))));
        } else if (size > 0 && size < 200) {
            f.setPointSizeF(size * fontScale_);
        }
        if (bold) f.setBold(true);
        return f;
    };
    // A button or a check box shows its label in the widget itself.
    const bool ownLabel =
        view.label == nullptr && (view.kind == ControlKind::Command || view.kind == ControlKind::Toggle);
    const bool labelFont = !AttrText(panel_, control, ATTR_LABEL_FONT).empty();
    const bool bold = AttrInt(panel_, control, ATTR_TEXT_BOLD, 0) != 0;
    // A font that changes after the contents were laid out changes the sizes they were laid out for.
    const auto set = [this](QWidget* w, const QFont& f) {
        if (!building_ && f.resolve(w->font()) != w->font()) fontsChanged_ = true;
        w->setFont(f);
    };
    set(view.widget, ownLabel && labelFont ? fontOf(ATTR_LABEL_FONT, ATTR_LABEL_POINT_SIZE, bold)
                                           : fontOf(ATTR_TEXT_FONT, ATTR_TEXT_POINT_SIZE, bold));
    if (view.label != nullptr && labelFont) set(view.label, fontOf(ATTR_LABEL_FONT, ATTR_LABEL_POINT_SIZE, false));
}

void PanelWindow::syncValue(int control, const View& view) {
    QWidget* w = view.widget;
    const int p = panel_;
    switch (view.kind) {
        case ControlKind::Numeric: {
            Value v;
            GetCtrlVal(p, control, v);
            const QString text = FormatNumber(v, AttrInt(p, control, ATTR_FORMAT, FORMAT_DECIMAL),
                                              AttrInt(p, control, ATTR_PRECISION, 2));
            auto* e = static_cast<QLineEdit*>(w);
            if (e->text() != text) e->setText(text);
            e->setModified(false);
            WidenForText(e);
            break;
        }
        case ControlKind::String: {
            std::string v;
            GetCtrlVal(p, control, v);
            auto* e = static_cast<QLineEdit*>(w);
            const QString text = FromCp1252(v);
            if (e->text() != text) e->setText(text);
            e->setModified(false);
            WidenForText(e);
            break;
        }
        case ControlKind::TextMessage: {
            std::string v;
            GetCtrlVal(p, control, v);
            if (v.empty()) v = AttrText(p, control, ATTR_LABEL_TEXT);
            QString text = FromCp1252(v);
            // A file's whole path wraps at its slashes past the label's height: the label shows
            // the file's name and the path is its tool tip.
            auto* label = static_cast<QLabel*>(w);
            const bool path = text.startsWith(QLatin1Char('/')) && text.count(QLatin1Char('/')) >= 2 &&
                              !text.contains(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('/'));
            const QString tip = path ? text : QString();
            if (path) text = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
            if (auto* side = dynamic_cast<SideText*>(label)) {
                side->setFullText(text, tip);
            } else {
                label->setToolTip(tip);
                label->setText(text);
            }
            break;
        }
        case ControlKind::TextBox: {
            // The box's own edit or cursor move is being copied into the model: the widget is
            // ahead of the model until the copy is complete.
            if (typing_) break;
            int lines = 0;
            GetNumTextBoxLines(p, control, lines);
            std::string all;
            for (int i = 0; i < lines; ++i) {
                std::string line;
                GetTextBoxLine(p, control, i, line);
                if (i > 0) all.push_back('\n');
                all += line;
            }
            auto* box = static_cast<QPlainTextEdit*>(w);
            const QString text = FromCp1252(all);
            const bool replaced = box->toPlainText() != text;
            if (replaced) {
                box->setPlainText(text);
                box->moveCursor(QTextCursor::End);
            }
            // A cursor the program placed is shown; new text without one shows its end, as a log
            // does. The box's own moves are in the model already.
            int start = 0, length = 0;
            GetTextBoxSelection(p, control, start, length);
            const QTextCursor now = box->textCursor();
            const bool differs = now.selectionStart() != start || now.selectionEnd() - now.selectionStart() != length;
            if (differs && (!replaced || start > 0 || length > 0)) {
                QTextCursor c(box->document());
                c.setPosition(std::min(start, static_cast<int>(text.size())));
                c.setPosition(std::min(start + length, static_cast<int>(text.size())), QTextCursor::KeepAnchor);
                box->setTextCursor(c);
            }
            break;
        }
        case ControlKind::Ring: {
            auto* combo = static_cast<QComboBox*>(w);
            combo->clear();
            int count = 0, current = -1;
            GetNumListItems(p, control, count);
            GetCtrlIndex(p, control, current);
            for (int i = 0; i < count; ++i) {
                std::string label;
                GetLabelFromIndex(p, control, i, label);
                combo->addItem(FromCp1252(ParseListLabel(label).text));
            }
            combo->setCurrentIndex(current);
            // A ring is as wide as its longest item; outside the narrow column beside graphs
            // never narrower, so that the chosen item shows whole where columns are tight.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            if (!combo->property(kNarrowRing).toBool()) combo->setMinimumWidth(combo->sizeHint().width());
            break;
        }
        case ControlKind::ListBox: {
            auto* list = static_cast<QListWidget*>(w);
            list->clear();
            int count = 0, current = -1;
            GetNumListItems(p, control, count);
            GetCtrlIndex(p, control, current);
            const bool checks = AttrInt(p, control, ATTR_CHECK_MODE, 0) != 0;
            for (int i = 0; i < count; ++i) {
                std::string label;
                GetLabelFromIndex(p, control, i, label);
                const ListLabel parsed = ParseListLabel(label);
                // A row that opens with a run of blanks on a coloured ground and then goes back to
                // a plain one (a legend's row): that run is the curve's swatch, drawn as a stroke of
                // its colour before the name.
                const int swatchColour = LeadingSwatch(label);
                QString text = FromCp1252(parsed.text);
                if (swatchColour >= 0) text = text.trimmed().remove(QRegularExpression(QStringLiteral("^:\\s*")));
                auto* item = new QListWidgetItem(text, list);
                if (parsed.textColor >= 0) item->setForeground(ToColor(parsed.textColor));
                if (swatchColour >= 0) {
                    item->setIcon(QIcon(SwatchPicture(ToColor(swatchColour))));
                } else if (parsed.background >= 0) {
                    QPixmap swatch(12, 12);
                    swatch.fill(ToColor(parsed.background));
                    item->setIcon(QIcon(swatch));
                }
                if (parsed.separator) {
                    QFont f = item->font();
                    f.setUnderline(true);
                    item->setFont(f);
                }
                if (checks) {
                    int checked = 0;
                    IsListItemChecked(p, control, i, checked);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(checked != 0 ? Qt::Checked : Qt::Unchecked);
                }
            }
            // A list that only shows (an indicator: a legend) has no chosen row to show.
            if (AttrInt(p, control, ATTR_CTRL_MODE, CTRL_NORMAL) == CTRL_INDICATOR) {
                list->setSelectionMode(QAbstractItemView::NoSelection);
                list->setCurrentRow(-1);
            } else {
                list->setSelectionMode(QAbstractItemView::SingleSelection);
                list->setCurrentRow(current);
            }
            break;
        }
        case ControlKind::Tree: {
            auto* tree = static_cast<QTreeWidget*>(w);
            tree->clear();
            int count = 0, active = -1;
            GetNumListItems(p, control, count);
            GetTreeActiveItem(p, control, active);
            const bool checks = AttrInt(p, control, ATTR_CHECK_MODE, 0) != 0;
            std::vector<QTreeWidgetItem*> items(static_cast<size_t>(std::max(count, 0)), nullptr);
            for (int i = 0; i < count; ++i) {
                int parent = -1;
                GetTreeItemParent(p, control, i, parent);
                std::string label;
                GetLabelFromIndex(p, control, i, label);
                const ListLabel parsed = ParseListLabel(label);
                QTreeWidgetItem* item;
                if (parent >= 0 && parent < i && items[static_cast<size_t>(parent)] != nullptr)
                    item = new QTreeWidgetItem(items[static_cast<size_t>(parent)]);
                else
                    item = new QTreeWidgetItem(tree);
                item->setText(0, FromCp1252(parsed.text));
                item->setData(0, Qt::UserRole, i);
                int labelColor = parsed.textColor;
                if (labelColor < 0) GetTreeItemLabelColor(p, control, i, labelColor);
                if (labelColor >= 0) item->setForeground(0, ToColor(labelColor));
                if (checks) {
                    int checked = 0;
                    IsListItemChecked(p, control, i, checked);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(0, checked != 0 ? Qt::Checked : Qt::Unchecked);
                }
                items[static_cast<size_t>(i)] = item;
            }
            tree->expandAll();
            if (active >= 0 && active < count) tree->setCurrentItem(items[static_cast<size_t>(active)]);
            break;
        }
        case ControlKind::Table: {
            auto* table = static_cast<QTableWidget*>(w);
            int rows = 0, columns = 0;
            GetNumTableRows(p, control, rows);
            GetNumTableColumns(p, control, columns);
            table->setRowCount(rows);
            table->setColumnCount(columns);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    Value v;
                    GetTableCellVal(p, control, r + 1, c + 1, v);
                    auto* item = table->item(r, c);
                    if (item == nullptr) {
                        item = new QTableWidgetItem;
                        table->setItem(r, c, item);
                    }
                    item->setText(CellText(v));
                }
            break;
        }
        case ControlKind::Graph: static_cast<GraphView*>(w)->rebuild(); break;
        case ControlKind::Toggle: {
            int v = 0;
            GetCtrlVal(p, control, v);
            static_cast<QCheckBox*>(w)->setChecked(v != 0);
            break;
        }
        default: break;
    }
}

}  // namespace ui::qt

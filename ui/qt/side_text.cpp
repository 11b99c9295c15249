#include "ui/qt/side_text.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace ui::qt {

SideText::SideText() {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);  // the lines are broken here, words longer than a line too
    // The column's width comes from its other controls and the least width, never from the text;
    // the height is that of the lines shown (the lists and text boxes beside it give way).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SideText::setFullText(const QString& text, const QString& tip) {
    if (text == full_ && tip == tip_) return;
    full_ = text;
    tip_ = tip;
    refresh();
}

void SideText::setMostLines(int lines) {
    mostLines_ = std::max(1, lines);
    refresh();
}

int SideText::textWidth(int width) const {
    const QMargins m = contentsMargins();
    return std::max(1, width - m.left() - m.right() - 2 * margin());
}

QStringList SideText::lines(int width, bool& cut) const {
    cut = false;
    QStringList out;
    const int room = textWidth(width);
    const QFontMetrics fm(font());
    const QStringList paragraphs = full_.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& paragraph = paragraphs[p];
        QStringList broken;
        if (paragraph.isEmpty()) {
            broken << QString();
        } else {
            QTextLayout layout(paragraph, font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(room);
                broken << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        for (int i = 0; i < broken.size(); ++i) {
            if (out.size() == mostLines_) {
                // The last line shown ends in an ellipsis, with as much of the rest as fits.
                cut = true;
                QString last = out.takeLast() + QLatin1Char(' ') + broken.mid(i).join(QLatin1Char(' '));
                if (p + 1 < paragraphs.size()) last += QLatin1Char(' ') + paragraphs.mid(p + 1).join(QLatin1Char(' '));
                last = fm.elidedText(last + QStringLiteral(" \u2026"), Qt::ElideRight, room);
                if (!last.endsWith(QChar(0x2026))) last = fm.elidedText(last, Qt::ElideRight, room - 1) + QChar(0x2026);
                out << last;
                return out;
            }
            out << broken[i];
        }
    }
    return out;
}

int SideText::linesHeight() const {
    const QMargins m = contentsMargins();
    return shownLines_ * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

QSize SideText::sizeHint() const { return QSize(kLeastColumnWidth, linesHeight()); }

QSize SideText::minimumSizeHint() const { return sizeHint(); }

void SideText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refresh();
}

void SideText::refresh() {
    // Before it is laid out the label has no width of its own yet: the least column's then.
    bool cut = false;
    const QStringList shown = lines(std::max(width(), kLeastColumnWidth), cut);
    cut_ = cut;
    setToolTip(cut ? full_ : tip_);
    const QString joined = shown.join(QLatin1Char('\n'));
    if (text() != joined) setText(joined);
    const int count = std::max(1, static_cast<int>(shown.size()));
    if (count != shownLines_) {
        shownLines_ = count;
        updateGeometry();
    }
}

}  // namespace ui::qt

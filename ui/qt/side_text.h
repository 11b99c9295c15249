// A text beside a panel's graphs (a status line, a script's message): it takes the width its
// column has and never sets that width, so that a long text cannot narrow the graphs. It wraps at
// blanks (within a word longer than a line) and shows at most `kLines` lines (one where nothing
// beside it can give way); a longer text ends in an ellipsis, the whole text being its tool tip.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

namespace ui::qt {

class SideText : public QLabel {
    Q_OBJECT

public:
    static constexpr int kLines = 4;  // the most lines where the column has room to give
    // The least width of a column that holds such texts.
    static constexpr int kLeastColumnWidth = 240;

    SideText();
    // The whole text; `tip` is the tool tip when the text is shown whole (a file's path).
    void setFullText(const QString& text, const QString& tip = QString());
    const QString& fullText() const { return full_; }
    // The most lines shown: one in a column whose other controls cannot give way to a taller text.
    void setMostLines(int lines);
    // Whether the text shown is cut short (it ends in an ellipsis).
    bool cut() const { return cut_; }

    // As wide as the least column (the column's other controls may make it wider), as high as its
    // lines at the width it has; never less.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The lines of the text at `width` (the label's own width), at most kLines; `cut` when more
    // were needed.
    QStringList lines(int width, bool& cut) const;
    int textWidth(int width) const;
    int linesHeight() const;
    void refresh();

    QString full_, tip_;
    bool cut_ = false;
    int shownLines_ = 1;
    int mostLines_ = kLines;
};

}  // namespace ui::qt

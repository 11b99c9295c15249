/*
 * Renders a graph control to an image file with no window shown. The format is checked first, then
 * an application is ensured, a temporary GraphView is built from the model and drawn to a pixmap,
 * and that pixmap is painted under the label on a white picture, which is saved.
 */
#include "ui/qt/offscreen_image.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "ui/qt/graphview.h"
#include "ui/qt/text.h"
#include "ui/ui.h"

namespace ui::qt {

namespace {

void StartOffscreenApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    // Nothing is shown: the off-screen platform needs no display, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both must live as long as it does; locals
    // would dangle.
    static int argc = 1;
    static char name[] = "veldo";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the program has no point at which to end it.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// A failed read and a value of zero or less both give the fallback.
int Attribute(int panel, int control, int attribute, int fallback) {
    int value = 0;
    return GetCtrlAttributeInt(panel, control, attribute, value) == UI_OK && value > 0 ? value : fallback;
}

}  // namespace

int SaveOffscreenGraphImage(int panel, int control, const std::string& path, int format, int quality) {
    const char* kind = format == IMAGE_JPEG ? "JPG" : format == IMAGE_BMP ? "BMP" : format == IMAGE_PNG ? "PNG" : nullptr;
    if (kind == nullptr) return UI_ERR_BAD_VALUE;
    StartOffscreenApplication();
    // A model width of 200 becomes 360, while an unset one becomes 640.
    const int width = std::max(GraphView::kMinimumWidth, Attribute(panel, control, ATTR_WIDTH, 640));
    const int height = std::max(GraphView::kMinimumHeight, Attribute(panel, control, ATTR_HEIGHT, 400));
    GraphView view(panel, control);
    view.resize(width, height);
    view.rebuild();
    const QPixmap graph = view.toPixmap(width, height);
    if (graph.isNull()) return UI_ERR_IO;

    std::string label;
    GetCtrlAttributeString(panel, control, ATTR_LABEL_TEXT, label);
    const QString text = FromCp1252(label);
    const QFontMetrics metrics(view.font());
    // An empty label adds no strip; a font height of 15 puts the graph 19 pixels down.
    const int top = text.isEmpty() ? 0 : metrics.height() + 4;
    QImage picture(width, height + top, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (top > 0) {
        painter.setFont(view.font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, 2, width - 8, top - 2), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.drawPixmap(0, top, graph);
    painter.end();
    // Only JPEG uses the caller's quality, so 150 becomes 100; -1 selects Qt's default.
    const int q = format == IMAGE_JPEG ? std::clamp(quality, 0, 100) : -1;
    return picture.save(FromCp1252(path), kind, q) ? UI_OK : UI_ERR_IO;
}

}  // namespace ui::qt

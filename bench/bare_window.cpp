// A bare Qt program showing the widgets and texts of the tool's window, and nothing else: no
// settings, no translations, no icon, no job. The window's start is measured against it
// (bench/window_start_bench.sh).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Only the title, system menu, minimize and close hints are listed with CustomizeWindowHint, so
  // the frame offers no maximize button.
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint);
  window.setWindowTitle(QString::fromUtf8("Quorvane v1.0 by：Tessavel"));
  window.setFixedSize(497, 118);
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(24, 24, 296, 32);
  (new QPushButton(QString::fromUtf8("清空"), &window))->setGeometry(324, 24, 80, 32);
  (new QPushButton(QString::fromUtf8("确定"), &window))->setGeometry(407, 24, 80, 32);
  (new QPushButton(QString::fromUtf8("设置"), &window))->setGeometry(407, 60, 80, 28);
  // The status bar is placed by hand on the window's bottom 24 pixels (94 plus 24 is 118), with no
  // size grip.
  auto* status = new QStatusBar(&window);
  status->setSizeGripEnabled(false);
  status->setGeometry(0, 94, 497, 24);
  const char* const texts[] = {"下载状态：", "未开始", "Ondrevale"};
  const int rightEdges[] = {150, 300, 497};
  int left = 0;
  for (int part = 0; part < 3; ++part) {
    auto* label = new QLabel(QString::fromUtf8(texts[part]), status);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setIndent(2);
    // Each part runs from the previous part's right edge to its own, giving widths of 150, 150 and
    // 197.
    label->setGeometry(left, 0, rightEdges[part] - left, 24);
    left = rightEdges[part];
  }
  const QRect area = QGuiApplication::primaryScreen()->geometry();
  // Centering uses 503 by 153 rather than the 497 by 118 size: on a 1920 by 1080 screen at the
  // origin, the window moves to (708, 463).
  window.move(area.x() + (area.width() - 503) / 2, area.y() + (area.height() - 153) / 2);
  window.show();
  return application.exec();
}

// Status part 1 read as a person sees it, at the default font of the platform the test runs on
// (Qt's offscreen platform, and a real X server under Xvfb with the fonts the tests install):
// every text the job writes in its own words fits the part in full, and after a failed job the
// painted text ends inside the part.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/window/main_window.h"
#include "quorvane/window/qt_text.h"
#include "quorvane/job/status_texts.h"
#include "quorvane/testing/test_servers.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;

qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("p/a", apptest::PictureBytes(3000, 31));
      return qt::NginxConfig{.serverDirectives = "location = /gone.html { return 404; }\n"};
    }));

std::string Utf8(const QString& string) { return string.toUtf8().toStdString(); }

bool ProcessEventsUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// The room left-aligned text has in a part: inside its frame, after its indent.
int Room(const QLabel* part) { return part->contentsRect().width() - part->indent(); }

class StatusFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    const QFont font = window_.StatusPart(1)->font();
    RecordProperty("platform", QGuiApplication::platformName().toStdString());
    RecordProperty("font", Utf8(QFontInfo(font).family()) + " " +
                               std::to_string(QFontInfo(font).pointSizeF()) + "pt");
  }

  qt::TempDirectory runDirectory_{"quorvane-fit"};
  MainWindow window_{runDirectory_.Path()};
};

TEST_F(StatusFitTest, EveryTextInTheJobsOwnWordsFitsPartOneInFull) {
  QLabel* part = window_.StatusPart(1);
  ASSERT_EQ(part->width(), 150);
  const QFontMetrics metrics(part->font());
  const int room = Room(part);
  ASSERT_GT(room, 130);  // frame and indent leave most of the 150 pixels to the text
  for (const StatusTextSample& sample : StatusTextSamples()) {
    const QString text = ToQString(sample.text);
    SCOPED_TRACE(Utf8(text));
    const int width = metrics.horizontalAdvance(text);
    window_.SetStatusPart(1, sample.text);
    if (sample.ownWords) {
      EXPECT_LE(width, room);
    }
    // Either shown whole, or cut and readable whole in the tooltip and to a screen reader.
    if (width <= room) {
      EXPECT_EQ(part->text(), text);
      EXPECT_TRUE(part->toolTip().isEmpty());
    } else {
      std::printf("cut at this font (%d > %d pixels): %s\n", width, room, Utf8(text).c_str());
      EXPECT_TRUE(part->text().endsWith(QChar(0x2026)));
      EXPECT_EQ(part->toolTip(), text);
      EXPECT_EQ(part->accessibleDescription(), text);
    }
  }
}

// A screenshot after a failed job: the text part 1 paints ends before the part's inner edge,
// so nothing of it is cut off.
TEST_F(StatusFitTest, TheOutcomeOfAFailedJobIsPaintedWhole) {
  const std::string host = "//127.0.0.1:" + std::to_string(nginx->server().HttpPort());
  ASSERT_TRUE(nginx->server().WriteFile(
      "two.html", apptest::NotePage({apptest::PictureElement(host + "/p/a.jpg"),
                                     apptest::PictureElement(host + "/missing/b.jpg")})));
  struct Row {
    const char* label;
    std::string address;
    std::string outcome;
  };
  const Row rows[] = {
      {"a picture failed", nginx->server().HttpUrl("/two.html"), "成功 1，失败 1"},
      {"the page failed", nginx->server().HttpUrl("/gone.html"), "获取失败：404"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    window_.EditBox()->setText(QString::fromStdString(row.address));
    QTest::mouseClick(window_.OkButton(), Qt::LeftButton);
    QLabel* part = window_.StatusPart(1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Utf8(part->text()) == row.outcome; }));
    // The job has ended once part 1 offers the folder.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !part->toolTip().isEmpty(); }));
    QTest::qWait(100);  // let the window paint

    QPixmap shot = window_.screen()->grabWindow(window_.winId());
    if (shot.isNull() || shot.size() != window_.size()) shot = window_.grab();
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const std::string file = std::string(QUORVANE_SCREENSHOT_DIR) + "/after-failed-job-" +
                             QGuiApplication::platformName().toStdString() + "-" +
                             (&row == &rows[0] ? "picture" : "page") + ".png";
    image.save(QString::fromStdString(file));

    // Part 1's inner area in the window's pixels.
    const QRect inner = part->contentsRect().translated(part->mapTo(&window_, QPoint(0, 0)));
    const QRgb background = image.pixel(inner.right(), inner.center().y());
    auto inked = [&](int x) {
      for (int y = inner.top(); y <= inner.bottom(); ++y) {
        const QRgb pixel = image.pixel(x, y);
        if (std::abs(qGray(pixel) - qGray(background)) > 60) return true;
      }
      return false;
    };
    int lastInked = -1;
    for (int x = inner.left(); x <= inner.right(); ++x) {
      if (inked(x)) lastInked = x;
    }
    const int textRight =
        inner.left() + part->indent() + part->fontMetrics().horizontalAdvance(part->text());
    SCOPED_TRACE(file);
    // Painted at all, about as wide as the text, and with clear room before the edge.
    EXPECT_GT(lastInked, textRight - 12);
    EXPECT_LE(lastInked, textRight + 1);
    EXPECT_LT(lastInked, inner.right() - 1);
  }
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}

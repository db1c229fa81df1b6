// What wakes the UI thread for UiThreadCalls: an eventfd that any thread writes to and a
// QSocketNotifier on the UI thread that reads it. A waking thread calls no Qt function at all,
// so Qt's own structures (its posted events) are only ever touched by the UI thread; the
// requests themselves are handed over under UiThreadCalls' mutex, which ThreadSanitizer sees.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <memory>

#include <QObject>
#include <QSocketNotifier>

#include "quorvane/window/ui_thread_calls.h"

namespace quorvane {

class UiThreadWaker : public QObject {
  Q_OBJECT
 public:
  // UI thread.
  explicit UiThreadWaker(std::weak_ptr<UiThreadCalls> owner)
      : owner_(std::move(owner)), fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UiThreadWaker::Woken);
  }
  ~UiThreadWaker() override {
    delete notifier_;
    if (fd_ >= 0) ::close(fd_);
  }

  // Any thread; false when the UI thread cannot be woken (no eventfd).
  bool Wake() const {
    const eventfd_t one = 1;
    return fd_ >= 0 && ::write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
  }

 private:
  void Woken() {
    eventfd_t count = 0;
    static_cast<void>(::read(fd_, &count, sizeof count));
    if (const std::shared_ptr<UiThreadCalls> owner = owner_.lock()) owner->RunQueued();
  }

  const std::weak_ptr<UiThreadCalls> owner_;
  const int fd_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvane

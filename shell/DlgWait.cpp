#include "DlgWait.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "UserInterface.h"

TDlgWait* DlgWait = nullptr;

namespace {
constexpr int kDesignedLeft = 1029;
constexpr int kDesignedTop = 463;
constexpr int kClientWidth = 296;
constexpr int kClientHeight = 114;
// How often the window looks at the work: well within a blink.
constexpr int kLookEveryMs = 50;

// The runner of long work: on a thread of its own beside the main window's
// wait window, or one of its own where there is none yet. Off the window's
// thread, or without an application, the work runs where it is called.
void RunInWaitWindow(TLongWork& work, const std::function<void()>& run) {
  if (!qApp || QThread::currentThread() != qApp->thread()) {
    run();
    return;
  }
  std::atomic<bool> ended{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      run();
    } catch (...) {
      failure = std::current_exception();
    }
    ended = true;
  });
  std::unique_ptr<TDlgWait> own;
  TDlgWait* window = DlgWait;
  if (!window) {
    own = std::make_unique<TDlgWait>(nullptr);
    window = own.get();
  }
  window->WaitFor(work, [&ended] { return ended.load(); });
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

const TLongWorkRunner kRunnerBefore = SetLongWorkRunner(&RunInWaitWindow);

}  // namespace

TDlgWait::TDlgWait(QWidget* owner) : TVumoForm(owner) {
  setObjectName(QStringLiteral("DlgWait"));
  createComponents();
  pnlAbort->hide();
  btnAbort->setEnabled(false);
  ProcessMessages();
}

void TDlgWait::createComponents() {
  setWindowTitle(QStringLiteral("VUMO - Bitte Warten..."));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setModal(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);

  lblCaption = new QLabel(QStringLiteral("Bitte Warten..."), this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  lblCaption->setWordWrap(true);
  lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(lblCaption, 1);

  progBar = new QProgressBar(this);
  progBar->setObjectName(QStringLiteral("progBar"));
  progBar->setFixedHeight(17);
  progBar->setTextVisible(false);
  progBar->setRange(0, 100);
  progBar->setValue(0);
  layout->addWidget(progBar);

  pnlAbort = new QWidget(this);
  pnlAbort->setObjectName(QStringLiteral("pnlAbort"));
  pnlAbort->setFixedHeight(32);
  auto* panelLayout = new QHBoxLayout(pnlAbort);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addStretch(1);
  btnAbort = new QPushButton(QStringLiteral("Abbrechen"), pnlAbort);
  btnAbort->setObjectName(QStringLiteral("btnAbort"));
  btnAbort->setFixedSize(75, 25);
  panelLayout->addWidget(btnAbort);
  layout->addWidget(pnlAbort);
}

void TDlgWait::SetText(const std::string& text) {
  lblCaption->setText(QString::fromStdString(text));
  ProcessMessages();
}

void TDlgWait::SetRange(int minimum, int maximum, int step) {
  // A range of 0 to 0 would be the marquee style; the bar is always normal.
  progBar->setRange(minimum, std::max(maximum, minimum + 1));
  step_ = step;
  progBar->setValue(minimum);
  ProcessMessages();
}

void TDlgWait::StepIt() {
  int next = progBar->value() + step_;
  // Past the end the bar starts over, as the platform's progress bar did.
  if (next > progBar->maximum()) next = progBar->minimum() + (next - progBar->maximum());
  progBar->setValue(next);
  ProcessMessages();
}

void TDlgWait::WaitFor(TLongWork& work, const std::function<bool()>& ended) {
  const QString caption = lblCaption->text();
  const bool shown = isVisible(), abortShown = pnlAbort->isVisible(), abortEnabled = btnAbort->isEnabled();
  const int minimum = progBar->minimum(), maximum = progBar->maximum(), value = progBar->value();
  const Qt::WindowModality modality = windowModality();
  // Modal to the program: its windows paint and answer, but no command
  // starts beside the work.
  hide();
  setWindowModality(Qt::ApplicationModal);
  longWork_ = &work;
  pnlAbort->show();
  btnAbort->setEnabled(true);
  progBar->setRange(0, 100);
  const auto look = [this, &work] {
    lblCaption->setText(QString::fromStdString(work.Shown()));
    progBar->setValue(std::max(0, work.Percent()));
  };
  look();
  const QMetaObject::Connection cancel =
      QObject::connect(btnAbort, &QPushButton::clicked, this, [this, &work] {
        work.Cancel();
        btnAbort->setEnabled(false);
      });
  show();
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(kLookEveryMs);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    look();
    if (ended()) loop.quit();
  });
  timer.start();
  if (!ended()) loop.exec();
  timer.stop();
  QObject::disconnect(cancel);
  longWork_ = nullptr;
  hide();
  setWindowModality(modality);
  lblCaption->setText(caption);
  progBar->setRange(minimum, maximum);
  progBar->setValue(value);
  btnAbort->setEnabled(abortEnabled);
  pnlAbort->setVisible(abortShown);
  if (shown) show();
}

bool TDlgWait::CancelWork() {
  if (!longWork_) return false;
  longWork_->Cancel();
  btnAbort->setEnabled(false);
  return true;
}

TDlgWait::TKept TDlgWait::ShowNotice(const QString& text, bool modal) {
  TKept kept{isVisible(),        lblCaption->text(), progBar->minimum(),
             progBar->maximum(), progBar->value(),   windowModality()};
  lblCaption->setText(text);
  progBar->setRange(0, 0);
  const Qt::WindowModality wanted = modal ? Qt::ApplicationModal : kept.modality;
  if (wanted != kept.modality) {
    // The modality of a shown window changes only when it is shown again.
    hide();
    setWindowModality(wanted);
  }
  show();
  return kept;
}

void TDlgWait::EndNotice(const TKept& kept) {
  lblCaption->setText(kept.caption);
  progBar->setRange(kept.minimum, kept.maximum);
  progBar->setValue(kept.value);
  if (windowModality() != kept.modality) {
    hide();
    setWindowModality(kept.modality);
  }
  setVisible(kept.visible);
}

void TDlgWait::FormCloseQuery(bool& canClose) {
  // Closing the window is cancelling what it waits for.
  if (CancelWork()) {
    canClose = false;
    return;
  }
  canClose = btnAbort->isEnabled();
}

void TDlgWait::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    StayAboveModal();
    PlaceOnScreen();
  }
  TVumoForm::showEvent(event);
}

void TDlgWait::StayAboveModal() {
  // A modal window covers and blocks every other window of the program but
  // its own: while one is up, the wait window is made one of its own (before
  // it is mapped), otherwise it is the owner's.
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* owner = modal && modal != this ? modal : parentWidget();
  QWindow* own = windowHandle();
  if (!own || !owner || !owner->window()->windowHandle()) return;
  own->setTransientParent(owner->window()->windowHandle());
}

void TDlgWait::PlaceOnScreen() {
  QRect wanted(kDesignedLeft, kDesignedTop, frameGeometry().width(), frameGeometry().height());
  QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (screen && screen->availableGeometry().contains(wanted)) {
    move(wanted.topLeft());
    return;
  }
  QWidget* owner = parentWidget();
  QRect area = owner && owner->isVisible()        ? owner->frameGeometry()
               : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                  : QRect(0, 0, width(), height());
  wanted.moveCenter(area.center());
  if (QScreen* ownScreen = QGuiApplication::screenAt(area.center())) {
    const QRect available = ownScreen->availableGeometry();
    wanted.moveLeft(std::clamp(wanted.left(), available.left(),
                               std::max(available.left(), available.right() - wanted.width())));
    wanted.moveTop(std::clamp(wanted.top(), available.top(),
                              std::max(available.top(), available.bottom() - wanted.height())));
  }
  move(wanted.topLeft());
}

#include "Forms.h"

#include "FailureCause.h"
#include "GuiTypes.h"
#include "ScreenFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

// Gives the keyboard back to opener once a modal window has closed. Which
// window the window manager activates then is its own choice, and right
// behind a box that closed just before it may be none at all: the opener
// asks for it, and asks again once the manager has seen the window go.
void ReturnFocusTo(const QPointer<QWidget>& opener) {
  const auto activate = [opener] {
    if (!opener || !opener->isVisible() || opener->isMinimized()) return;
    // A window shown meanwhile (the next dialog, a box) keeps it.
    QWidget* active = QApplication::activeWindow();
    if (active && active != opener && active->isVisible()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != opener && modal->isVisible()) return;
    opener->activateWindow();
  };
  activate();
  for (const int ms : {50, 250}) QTimer::singleShot(ms, opener.data(), activate);
}

}  // namespace

int ExecModal(QDialog& form) {
  CheckNoTransactionOpen(form.metaObject()->className());
  if (IDialogResponder* responder = GetDialogResponder()) return responder->AnswerModalForm(form);
  // The window that has the keyboard now, else the one the form belongs to.
  QWidget* opener = QApplication::activeWindow();
  if (!opener || opener == &form) opener = form.parentWidget() ? form.parentWidget()->window() : nullptr;
  const QPointer<QWidget> openerKept(opener);
  const int result = form.exec();
  if (openerKept) ReturnFocusTo(openerKept);
  return result;
}

bool TypesNothing(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  if ((modifiers & Qt::GroupSwitchModifier) || (modifiers & ctrlAlt) == ctrlAlt) {
    const int key = event.key();
    const bool plainKey = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    return plainKey && text.toUpper() == QString(QChar(key));
  }
  return modifiers & Qt::AltModifier;
}

char16_t KeyChar(const QKeyEvent& event) {
  if (TypesNothing(event)) return 0;
  const QString text = event.text();
  if (!text.isEmpty()) return text.at(0).unicode();
  switch (event.key()) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    default:
      return 0;
  }
}

namespace {

class ExitWatcher : public QObject {
 public:
  ExitWatcher(QWidget* control, std::function<void()> handler)
      : QObject(control), control_(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == control_ && event->type() == QEvent::FocusIn) entered_ = true;
    if (watched == control_ && event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      QWidget* next = QApplication::focusWidget();
      // A control the focus only passed through (another exit check sent
      // the focus on before it arrived) was never entered, so not left.
      const bool wasEntered = entered_;
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) entered_ = false;
      if (wasEntered && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next &&
          next != control_ && next->window() == control_->window())
        RunGuarded(handler_);
    }
    return false;
  }

 private:
  QWidget* control_;
  bool entered_ = false;
  std::function<void()> handler_;
};

class KeyUpWatcher : public QObject {
 public:
  KeyUpWatcher(QWidget* control, std::function<void(uint16_t)> handler)
      : QObject(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat()) RunGuarded([&] { handler_(VirtualKeyFromQt(key->key())); });
    }
    return false;
  }

 private:
  std::function<void(uint16_t)> handler_;
};

}  // namespace

void ConnectExit(QWidget* control, std::function<void()> handler) {
  new ExitWatcher(control, std::move(handler));
}

void ConnectKeyUp(QWidget* control, std::function<void(uint16_t key)> handler) {
  new KeyUpWatcher(control, std::move(handler));
}

TVumoForm::TVumoForm(QWidget* owner) : QDialog(owner) {
  if (qApp) qApp->installEventFilter(this);
}

void TVumoForm::setModalResult(int modalResult) {
  if (modalResult == mrNone) {
    setResult(mrNone);
    return;
  }
  done(modalResult);
}

void TVumoForm::done(int modalResult) {
  if (closing_) {
    QDialog::done(modalResult);
    return;
  }
  bool canClose = true;
  if (!loadFailed_) RunGuarded([&] { FormCloseQuery(canClose); });
  if (!canClose) return;
  RunGuarded([&] { FormClose(); });
  closing_ = true;
  QDialog::done(modalResult);
  closing_ = false;
}

void TVumoForm::NoteReadFailure() { NoteReadFailure(FailureCause()); }

void TVumoForm::NoteReadFailure(std::string cause) {
  if (readFailed_) return;
  readFailed_ = true;
  readFailureCause_ = std::move(cause);
}

void TVumoForm::CloseAfterFailedLoad(std::string_view text) {
  loadFailed_ = true;
  setEnabled(false);
  MessageDlg(readFailed_ ? WithFailureCause(text, readFailureCause_) : WithFailureCause(text), mtError, mbOK);
  // Queued: FormShow runs inside show(), before the modal loop that done() ends.
  QMetaObject::invokeMethod(
      this, [this] { done(mrCancel); }, Qt::QueuedConnection);
}

void CentreOverMainWindow(QWidget& window) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == &window || !widget->isVisible() || !qobject_cast<QMainWindow*>(widget)) continue;
    QRect frame = window.frameGeometry();
    frame.moveCenter(widget->frameGeometry().center());
    window.move(frame.topLeft());
    return;
  }
}

void TVumoForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  RunGuarded([&] { FormShow(); });
  // After FormShow, which may still size the window.
  FitIntoScreen(*this);
}

void TVumoForm::closeEvent(QCloseEvent* event) {
  if (closing_ || !isVisible()) {
    event->accept();
    return;
  }
  done(mrCancel);
  if (isVisible())
    event->ignore();
  else
    event->accept();
}

void TVumoForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      event->accept();
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      if (focused && focused->isEnabled()) {
        focused->click();
        return;
      }
      for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() == this && button->isDefault() && button->isVisible() && button->isEnabled()) {
          button->click();
          return;
        }
      }
      return;
    }
    default:
      QDialog::keyPressEvent(event);
  }
}

bool TVumoForm::eventFilter(QObject* watched, QEvent* event) {
  // A button pressed by its key (Alt+O) first takes the focus, as a click
  // does, so the field left runs its exit check; a check that keeps the
  // focus also keeps the button from being pressed.
  if (event->type() == QEvent::Shortcut) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && button->window() == this && button->isEnabled() && button->focusPolicy() != Qt::NoFocus &&
        QApplication::focusWidget() != button) {
      button->setFocus(Qt::ShortcutFocusReason);
      if (QApplication::focusWidget() != button) return true;
    }
  }
  // The first delivery of a key press goes to the focus widget; previewing
  // only that one sees each key once although the event travels up.
  if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      watched == QApplication::focusWidget() && static_cast<QWidget*>(watched)->window() == this) {
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    char16_t key = KeyChar(*keyEvent);
    if (key != 0) {
      RunGuarded([&] { FormKeyPress(key); });
      if (key == 0) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

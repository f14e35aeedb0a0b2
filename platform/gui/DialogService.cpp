/*
 * Puts message boxes, pickers, refusal notices and the wait cursor on the screen and brings the
 * user's answer back to the caller. Boxes and pickers first report an open transaction, then go to
 * the installed responder if there is one, and only otherwise to Qt. Without a QApplication they
 * fall back to a result that needs no window. Code below the windows reaches these functions
 * through the table that InstallDialogService hands to SetUserInterface.
 */
#include "DialogService.h"

#include "Encoding.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cassert>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Not owned: whoever installs a responder keeps it alive and puts the earlier one back before it
// goes.
IDialogResponder* g_responder = nullptr;

QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* KindCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return "Warnung";
    case mtError:
      return "Fehler";
    case mtInformation:
      return "Information";
    case mtConfirmation:
      return "Bestätigung";
    case mtCustom:
      // Custom boxes have no caption of their own here; ShowMessageDlg gives them the
      // application's display name instead.
      break;
  }
  return "";
}

// The message box settles its size only while it is shown; it is centred over
// its owner after that, so it stands in the middle of the window that asks.
class TCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (QWidget* owner = parentWidget()) {
      QRect frame = frameGeometry();
      // The owner may be a control inside a window, so its top-level window is the one centred on.
      // The frame rectangle is used because move() places the frame's corner, not that of the
      // contents.
      frame.moveCenter(owner->window()->frameGeometry().center());
      move(frame.topLeft());
    }
  }
};

// The window that asks: the modal window whose loop runs, else the active one.
// Right after a dialog has closed no window is active yet; the box then stands
// over the main window instead of somewhere on the screen.
QWidget* AskingWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  QWidget* shown = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip ||
        widget->windowType() == Qt::SplashScreen)
      continue;
    // A visible main window wins even when another window was met earlier in the list; that other
    // one is only the fallback. With nothing visible the result is null and the box has no parent.
    if (qobject_cast<QMainWindow*>(widget)) return widget;
    if (!shown) shown = widget;
  }
  return shown;
}

int ShowBox(const TMessageBoxInfo& box) {
  // Stands before the responder branch so that tests record the breach too.
  CheckNoTransactionOpen(box.text);
  if (g_responder) return g_responder->AnswerBox(box);
  // The cast fails both without an application object and with a plain QCoreApplication; widgets
  // can be created in neither case.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Without a window system nobody can answer; take the harmless choice.
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    return ClosedBoxResult(box.buttons);
  }

  TCentredMessageBox dlg(box.owner);
  dlg.setWindowTitle(ToQt(box.caption));
  QString text = ToQt(box.text);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  dlg.setText(text);
  // Left to itself, Qt guesses whether a text is rich text, and a message containing angle
  // brackets could then lose parts of it.
  dlg.setTextFormat(Qt::PlainText);
  switch (box.icon) {
    case mtWarning:
      dlg.setIcon(QMessageBox::Warning);
      break;
    case mtError:
      dlg.setIcon(QMessageBox::Critical);
      break;
    case mtInformation:
      dlg.setIcon(QMessageBox::Information);
      break;
    case mtConfirmation:
      dlg.setIcon(QMessageBox::Question);
      break;
    case mtCustom:
      dlg.setIcon(QMessageBox::NoIcon);
      break;
  }

  struct Button {
    TMsgDlgBtn flag;
    const char* caption;
    QMessageBox::ButtonRole role;
    int result;
  };
  // The role decides where the platform's layout puts a button; the order of this table only
  // decides which one counts as the first.
  static const Button kButtons[] = {
      {mbYes, "Ja", QMessageBox::YesRole, mrYes},
      {mbNo, "Nein", QMessageBox::NoRole, mrNo},
      {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
      {mbRetry, "Wiederholen", QMessageBox::AcceptRole, mrRetry},
      {mbCancel, "Abbrechen", QMessageBox::RejectRole, mrCancel},
  };
  // Pairs each button with its mr code, since the return value of exec() is not such a code for
  // buttons added with own captions.
  std::vector<std::pair<QAbstractButton*, int>> shown;
  const int escape = ClosedBoxResult(box.buttons);
  for (const Button& b : kButtons) {
    if (!(box.buttons & b.flag)) continue;
    QPushButton* button = dlg.addButton(QString::fromUtf8(b.caption), b.role);
    shown.emplace_back(button, b.result);
    if (b.result == escape) dlg.setEscapeButton(button);
    // Without a wanted default the first button shown gets it: Yes/No with mrNone makes "Ja" the
    // default, with mrNo it is "Nein".
    if (b.result == box.defaultResult || (box.defaultResult == mrNone && shown.size() == 1))
      dlg.setDefaultButton(button);
  }
  dlg.exec();
  for (const auto& [button, result] : shown)
    if (dlg.clickedButton() == button) return result;
  return escape;
}

}  // namespace

// The fault reaches stderr and the responder before the assert, which ends the program where
// asserts are compiled in. With NDEBUG the function returns and the caller goes on to its dialog.
void CheckNoTransactionOpen(std::string_view what) {
  if (!TransactionOpen()) return;
  std::fprintf(stderr, "Modal loop entered while a database transaction is open: %.*s\n",
               static_cast<int>(what.size()), what.data());
  if (g_responder) g_responder->ModalInTransaction(what);
  assert(!"modal loop entered while a database transaction is open");
}

// Returns the responder replaced, so that the caller can restore it; null switches back to real
// dialogs.
IDialogResponder* SetDialogResponder(IDialogResponder* responder) {
  IDialogResponder* before = g_responder;
  g_responder = responder;
  return before;
}

IDialogResponder* GetDialogResponder() { return g_responder; }

namespace {

int ShowMessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult) {
  TMessageBoxInfo box;
  box.kind = type;
  box.caption = type == mtCustom ? QApplication::applicationDisplayName().toStdString() : KindCaption(type);
  box.text = std::string(text);
  box.buttons = buttons;
  box.defaultResult = defaultResult;
  box.owner = AskingWindow();
  box.icon = type;
  return ShowBox(box);
}

}  // namespace

// Unlike ShowMessageDlg it looks for no asking window: a null owner leaves the box without one to
// centre over. ShowBox picks the picture from icon alone, so kind stays mtCustom whatever is
// shown.
int MessageBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons, QWidget* owner,
               TMsgDlgType icon) {
  TMessageBoxInfo box;
  box.kind = mtCustom;
  box.caption = std::string(caption);
  box.text = std::string(text);
  box.buttons = buttons;
  box.owner = owner;
  box.icon = icon;
  return ShowBox(box);
}

// Gives the first character without a Windows-1252 code, or 0 when there is none. In "a€Ω" the a
// passes as ASCII, € has a code, and Ω is returned. A NUL in the text passes as ASCII, so 0 keeps
// its one meaning.
char32_t UnstorableChar(std::string_view utf8) {
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t cp = 0;
    // Malformed UTF-8 counts as unstorable and is reported as the replacement character.
    if (!DecodeUtf8(utf8, pos, cp)) return 0xFFFD;
    if (UnicodeToCp1252(cp) < 0) return cp;
  }
  return 0;
}

std::string UnstorableText(char32_t character) {
  std::string named;
  AppendUtf8(named, character);
  return "Das Zeichen „" + named + "“ kann VUMO nicht speichern.";
}

// True means the text must not be used and the user has been told. This one puts up a message box;
// RefuseUnstorableTyped is the form for use while typing.
bool RefuseUnstorable(std::string_view utf8) {
  const char32_t character = UnstorableChar(utf8);
  if (!character) return false;
  MessageDlg(UnstorableText(character), mtInformation, mbOK);
  return true;
}

namespace {

// The notice beside a field: a tip window that never takes the focus, naming
// every character refused in that field while it stands.
class TUnstorableNotice : public QLabel {
 public:
  explicit TUnstorableNotice(QWidget* window)
      : QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    // RefuseUnstorableTyped finds the notice by this name. The class has no Q_OBJECT, so to
    // findChild it is just a QLabel, and both spellings must stay equal.
    setObjectName(QStringLiteral("UnstorableNotice"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(6);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    hideTimer_.setSingleShot(true);
    QObject::connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    // It stands under its field; once the user goes on to another one it
    // would cover that one.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
      // Testing old first matters: it is null when the application gains the focus, and field_
      // becomes null when its field is destroyed, so the two would compare equal.
      if (old && old == field_) hide();
    });
  }

  void Tell(QWidget* field, char32_t character) {
    // Starts a new list for another field or after the notice has gone. While it stands, typing Ω,
    // Ω and Ж gathers ΩЖ, each character once.
    if (field != field_ || isHidden()) refused_.clear();
    field_ = field;
    if (refused_.find(character) == std::u32string::npos) refused_ += character;
    setText(ToQt(NoticeText()));
    adjustSize();
    // The notice is a window of its own, so it needs screen coordinates; it sits two pixels below
    // the field.
    move(field->mapToGlobal(QPoint(0, field->height() + 2)));
    show();
    raise();
    // Restarting the timer gives each further refusal the full six seconds.
    hideTimer_.start(6000);
  }

 private:
  std::string NoticeText() const {
    if (refused_.size() == 1) return UnstorableText(refused_[0]);
    std::string named;
    for (size_t i = 0; i < refused_.size(); ++i) {
      // Joins as in „Ω“, „Ж“ und „Я“: with three characters, i = 1 puts a comma and i = 2, the
      // last, puts "und".
      if (i > 0) named += i + 1 == refused_.size() ? " und " : ", ";
      named += "„";
      AppendUtf8(named, refused_[i]);
      named += "“";
    }
    return "Die Zeichen " + named + " kann VUMO nicht speichern.";
  }

  QPointer<QWidget> field_;
  std::u32string refused_;
  QTimer hideTimer_;
};

}  // namespace

// Makes no transaction check, because the notice runs no modal loop. The result is true however
// the user was told, and the caller then has to drop the input.
bool RefuseUnstorableTyped(std::string_view utf8, QWidget* field) {
  const char32_t character = UnstorableChar(utf8);
  if (!character) return false;
  TMessageBoxInfo notice;
  notice.kind = mtInformation;
  notice.caption = KindCaption(mtInformation);
  notice.text = UnstorableText(character);
  notice.notice = true;
  if (g_responder) {
    g_responder->TellNotice(notice);
  } else if (field && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QWidget* window = field->window();
    auto* shown =
        window->findChild<TUnstorableNotice*>(QStringLiteral("UnstorableNotice"), Qt::FindDirectChildrenOnly);
    // One notice per window is made on first need and reused, which lets refused characters gather
    // in it; as a child it is destroyed with the window.
    if (!shown) shown = new TUnstorableNotice(window);
    shown->Tell(field, character);
  } else {
    std::fprintf(stderr, "%s\n", notice.text.c_str());
  }
  return true;
}

namespace {

bool ShowSelectDirectory(std::string_view title, std::string& path) {
  CheckNoTransactionOpen(title);
  // Works on a copy, so path changes only once a folder is chosen and found storable. A
  // responder's answer goes through the same storability test.
  std::string chosen = path;
  if (g_responder) {
    if (!g_responder->AnswerSelectDirectory(title, chosen)) return false;
  } else {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString picked = QFileDialog::getExistingDirectory(AskingWindow(), ToQt(title), ToQt(path));
    if (picked.isEmpty()) return false;
    chosen = picked.toStdString();
  }
  // A folder the database cannot name would be stored as another one.
  if (RefuseUnstorable(chosen)) return false;
  path = chosen;
  return true;
}

bool ShowSelectFile(const TFileDialogInfo& info, std::string& path) {
  CheckNoTransactionOpen(info.title);
  if (g_responder) return g_responder->AnswerSelectFile(info, path);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QFileDialog picker(AskingWindow(), ToQt(info.title), ToQt(info.folder));
  picker.setAcceptMode(info.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving has to accept a name that does not exist yet; opening takes only a file that does.
  picker.setFileMode(info.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!info.confirmOverwrite) picker.setOption(QFileDialog::DontConfirmOverwrite);
  if (!info.filter.empty()) picker.setNameFilter(ToQt(info.filter));
  if (!info.defaultSuffix.empty()) picker.setDefaultSuffix(ToQt(info.defaultSuffix));
  if (!info.fileName.empty()) picker.selectFile(ToQt(info.fileName));
  if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) return false;
  const QString chosen = picker.selectedFiles().front();
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

// The desktop opener (xdg-open) reports success as soon as it has started,
// also where no program is set for the file's kind, and then shows nothing.
// xdg-mime tells whether one is set; where it cannot be asked, the opener's
// own answer stands.
bool NoProgramFor(const QString& file) {
  // False means "a program is set" as well as "could not find out". The caller may block for about
  // eight seconds at worst: two for the start, five for the answer and one after the kill.
  const QString kind = QMimeDatabase().mimeTypeForFile(file).name();
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), kind});
  if (!query.waitForStarted(2000)) return false;
  if (!query.waitForFinished(5000)) {
    query.kill();
    // Waits for the killed process to end, so that the QProcess is not destroyed while it still
    // runs.
    query.waitForFinished(1000);
    return false;
  }
  return query.exitStatus() == QProcess::NormalExit && query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool ShellOpen(std::string_view path) {
  // Asked before the application test, so a test can script this without any Qt application.
  if (g_responder) return g_responder->AnswerShellOpen(path);
  if (!QCoreApplication::instance()) return false;
  const QString file = ToQt(path);
  if (NoProgramFor(file)) return false;
  // fromLocalFile keeps characters such as # or % as part of the file name; parsed as a URL they
  // would have a meaning of their own.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

namespace {

void RunPendingEvents() {
  // Handlers of waiting clicks, keys and timers run inside this call, so the caller's state may
  // have changed when it returns.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void ShowWaitCursor(bool shown) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Qt stacks override cursors: every call with true needs its own call with false before the
  // normal pointer is back.
  if (shown)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QApplication::restoreOverrideCursor();
}

int ShowOwnerlessBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons) {
  return MessageBox(text, caption, buttons, nullptr, mtCustom);
}

// Linked with the dialog service, the code below the windows asks through it.
[[maybe_unused]] const bool kInstalled = (InstallDialogService(), true);

}  // namespace

// The initialiser of kInstalled calls this while static objects are set up, before main. The
// pointers are matched by position, so their order must follow the fields of the struct.
void InstallDialogService() {
  SetUserInterface({&ShowMessageDlg, &ShowOwnerlessBox, &ShowSelectFile, &ShowSelectDirectory,
                    &RunPendingEvents, &ShowWaitCursor});
}

void ShowException(const std::exception& e) { MessageDlg(e.what(), mtError, mbOK); }

// Meant for use inside a catch block: the rethrow recovers the exception's type, and outside of
// one nothing happens. Anything not derived from std::exception has no text to show and gets an
// empty error box.
void HandleCurrentException() {
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    MessageDlg("", mtError, mbOK);
  }
}

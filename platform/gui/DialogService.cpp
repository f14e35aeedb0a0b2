#include "DialogService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

IDialogResponder* g_responder = nullptr;

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The one button a closed box answers with.
int EscapeResult(TMsgDlgButtons buttons) {
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

const char* KindCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "Warnung";
    case mtError: return "Fehler";
    case mtInformation: return "Information";
    case mtConfirmation: return "Bestätigung";
    case mtCustom: break;
  }
  return "";
}

int ShowBox(const TMessageBoxInfo& box, QWidget* owner) {
  if (g_responder) return g_responder->AnswerBox(box);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // Without a window system nobody can answer; take the harmless choice.
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    return EscapeResult(box.buttons);
  }

  QMessageBox dlg(owner);
  dlg.setWindowTitle(ToQt(box.caption));
  QString text = ToQt(box.text);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  dlg.setText(text);
  dlg.setTextFormat(Qt::PlainText);
  switch (box.kind) {
    case mtWarning: dlg.setIcon(QMessageBox::Warning); break;
    case mtError: dlg.setIcon(QMessageBox::Critical); break;
    case mtInformation: dlg.setIcon(QMessageBox::Information); break;
    case mtConfirmation: dlg.setIcon(QMessageBox::Question); break;
    case mtCustom: dlg.setIcon(QMessageBox::NoIcon); break;
  }

  struct Button { TMsgDlgBtn flag; const char* caption; QMessageBox::ButtonRole role; int result; };
  static const Button kButtons[] = {
      {mbYes, "Ja", QMessageBox::YesRole, mrYes},
      {mbNo, "Nein", QMessageBox::NoRole, mrNo},
      {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
      {mbCancel, "Abbrechen", QMessageBox::RejectRole, mrCancel},
  };
  std::vector<std::pair<QAbstractButton*, int>> shown;
  const int escape = EscapeResult(box.buttons);
  for (const Button& b : kButtons) {
    if (!(box.buttons & b.flag)) continue;
    QPushButton* button = dlg.addButton(QString::fromUtf8(b.caption), b.role);
    shown.emplace_back(button, b.result);
    if (b.result == escape) dlg.setEscapeButton(button);
    if (b.result == box.defaultResult || (box.defaultResult == mrNone && shown.size() == 1))
      dlg.setDefaultButton(button);
  }
  dlg.exec();
  for (const auto& [button, result] : shown)
    if (dlg.clickedButton() == button) return result;
  return escape;
}

}  // namespace

IDialogResponder* SetDialogResponder(IDialogResponder* responder) {
  IDialogResponder* before = g_responder;
  g_responder = responder;
  return before;
}

IDialogResponder* GetDialogResponder() { return g_responder; }

int MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int defaultResult) {
  TMessageBoxInfo box;
  box.kind = type;
  box.caption = type == mtCustom ? QApplication::applicationDisplayName().toStdString() : KindCaption(type);
  box.text = std::string(text);
  box.buttons = buttons;
  box.defaultResult = defaultResult;
  return ShowBox(box, QApplication::activeWindow());
}

int MessageBox(std::string_view text, std::string_view caption, TMsgDlgButtons buttons) {
  TMessageBoxInfo box;
  box.kind = mtCustom;
  box.caption = std::string(caption);
  box.text = std::string(text);
  box.buttons = buttons;
  return ShowBox(box, nullptr);
}

bool SelectDirectory(std::string_view title, std::string& path) {
  if (g_responder) return g_responder->AnswerSelectDirectory(title, path);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const QString chosen =
      QFileDialog::getExistingDirectory(QApplication::activeWindow(), ToQt(title), ToQt(path));
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

bool SelectFile(const TFileDialogInfo& info, std::string& path) {
  if (g_responder) return g_responder->AnswerSelectFile(info, path);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QString start = ToQt(info.folder);
  if (!info.fileName.empty()) start = start.isEmpty() ? ToQt(info.fileName) : start + "/" + ToQt(info.fileName);
  const QString filter = info.filter.empty() ? QString() : ToQt(info.filter);
  const QString chosen =
      info.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), ToQt(info.title), start, filter)
                : QFileDialog::getOpenFileName(QApplication::activeWindow(), ToQt(info.title), start, filter);
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

bool ShellOpen(std::string_view path) {
  if (g_responder) return g_responder->AnswerShellOpen(path);
  if (!QCoreApplication::instance()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(path)));
}

void ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void ShowException(const std::exception& e) { MessageDlg(e.what(), mtError, mbOK); }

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

#pragma once
// "Aktualisierungen für Ihre VUMO Version": the update service's page of
// available updates, fetched like the check itself and shown as rich text
// (no scripts run, nothing it names loaded, at most 64 KB of it, laid out
// beside the window). Opened by the main window's update command, also after
// the check at start found updates.
#include "Forms.h"

#include <QByteArray>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>

#include <memory>

class TfrmVUMOUpdateNotifier : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmVUMOUpdateNotifier(QWidget* owner = nullptr);
  ~TfrmVUMOUpdateNotifier() override;

  void btnCloseClick();
  // Whether the page request has ended (shown or failed).
  bool PageLoaded() const { return pageLoaded; }

  QTextBrowser* webBrowser;
  QPushButton* btnClose;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void ShowPage(const QByteArray& body);
  bool pageLoaded = false;
  std::unique_ptr<QThread> pageBuilder;
};

// The open update window, or null.
extern TfrmVUMOUpdateNotifier* frmVUMOUpdateNotifier;

// Shown in place of the page when the service cannot be reached.
extern const char* const kUpdatePageUnavailable;

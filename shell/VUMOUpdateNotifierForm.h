#pragma once
// "Aktualisierungen für Ihre VUMO Version": the update service's page of
// available updates, fetched like the check itself and shown as a document
// of our own (UpdatePage: its text, emphasis, lists and links; nothing it
// names loaded, at most 64 KB of it). Opened by the main window's update
// command, also after the check at start found updates.
#include "Forms.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

struct THttpResponse;

class TfrmVUMOUpdateNotifier : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmVUMOUpdateNotifier(QWidget* owner = nullptr);
  ~TfrmVUMOUpdateNotifier() override;

  void btnCloseClick();
  // Whether the page request has ended (shown or failed).
  bool PageLoaded() const { return pageLoaded; }
  // Shows what the service answered: its page, or why there is none. The
  // end of the window's request calls it.
  void ShowAnswer(const THttpResponse& response);

  QTextBrowser* webBrowser;
  QPushButton* btnClose;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  void ShowNotice(const char* text);
  // Shows page in place of the one shown, which goes.
  void ShowDocument(QTextDocument* page);
  bool pageLoaded = false;
  QUrl pageUrl;  // links of the page are relative to it
};

// The open update window, or null.
extern TfrmVUMOUpdateNotifier* frmVUMOUpdateNotifier;

// Shown in place of the page when the service answered with no page that can
// be shown, or when there is no service.
extern const char* const kUpdatePageUnavailable;
// Shown when no answer came: no network, no connection, a time-out, or a
// proxy setting that cannot be used (which goes to the log).
extern const char* const kUpdateServiceUnreachable;

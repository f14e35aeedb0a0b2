#include "VUMOUpdateNotifierForm.h"

#include "HttpGet.h"
#include "VUMOUpdateNotifierThread.h"

TfrmVUMOUpdateNotifier* frmVUMOUpdateNotifier = nullptr;

const char* const kUpdatePageUnavailable =
    "Die Seite mit den verfügbaren Aktualisierungen kann nicht angezeigt werden.";

TfrmVUMOUpdateNotifier::TfrmVUMOUpdateNotifier(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  ConnectHandler(btnClose, &QPushButton::clicked, this, &TfrmVUMOUpdateNotifier::btnCloseClick);
}

void TfrmVUMOUpdateNotifier::createComponents() {
  setObjectName("frmVUMOUpdateNotifier");
  setWindowTitle("Aktualisierungen für Ihre VUMO Version");
  setWindowFlags(kFixedDialogFlags | Qt::WindowMinimizeButtonHint);
  setKeyPreview(true);

  webBrowser = new QTextBrowser(this);
  webBrowser->setObjectName("webBrowser");
  webBrowser->setGeometry(8, 6, 505, 294);
  webBrowser->setOpenExternalLinks(true);

  btnClose = new QPushButton("S&chließen", this);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(438, 308, 75, 25);

  setFixedSize(521, 341);
}

void TfrmVUMOUpdateNotifier::FormShow() {
  pageLoaded = false;
  webBrowser->clear();
  std::string url;
  try {
    url = UpdateServiceUrl("listUpdates");
  } catch (...) {
    url.clear();
  }
  if (url.empty()) {
    webBrowser->setPlainText(kUpdatePageUnavailable);
    pageLoaded = true;
    return;
  }
  // The request belongs to the window: closing it first cancels the request.
  HttpGetAsync(
      url, this,
      [this](const THttpResponse& response) {
        if (response.ok)
          webBrowser->setHtml(
              QString::fromUtf8(response.body.data(), static_cast<qsizetype>(response.body.size())));
        else
          webBrowser->setPlainText(kUpdatePageUnavailable);
        pageLoaded = true;
      },
      UpdateServiceTimeoutMs);
}

void TfrmVUMOUpdateNotifier::btnCloseClick() { setModalResult(mrOk); }

void TfrmVUMOUpdateNotifier::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    setModalResult(mrCancel);
  }
}

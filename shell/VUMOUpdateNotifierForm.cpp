/*
 * Shows the update service's page in a text browser that loads nothing by itself. Each showing
 * builds the address, puts up an empty page and starts a request whose answer goes to ShowAnswer.
 * The page, or a short notice when there is none, passes through ShowDocument, which swaps the
 * documents and marks the request as ended.
 */
#include "VUMOUpdateNotifierForm.h"

#include "HttpGet.h"
#include "UpdatePage.h"
#include "VUMOUpdateNotifierThread.h"

#include <QDesktopServices>
#include <QUrl>

TfrmVUMOUpdateNotifier* frmVUMOUpdateNotifier = nullptr;

namespace {

// The browser asks its document for what a page names; ours answers nothing.
class TOfflineBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // The invalid QVariant means "no such resource": pictures or style sheets named by the page are
  // read neither from disk nor from the network.
  QVariant loadResource(int type, const QUrl& name) override {
    TUpdatePageDocument::TellResource(type, name);
    return QVariant();
  }
};

}  // namespace

const char* const kUpdatePageUnavailable =
    "Die Seite mit den verfügbaren Aktualisierungen kann nicht angezeigt werden.";
const char* const kUpdateServiceUnreachable = "Der Aktualisierungsdienst ist nicht erreichbar.";

TfrmVUMOUpdateNotifier::TfrmVUMOUpdateNotifier(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  ConnectHandler(btnClose, &QPushButton::clicked, this, &TfrmVUMOUpdateNotifier::btnCloseClick);
}

void TfrmVUMOUpdateNotifier::createComponents() {
  setObjectName("frmVUMOUpdateNotifier");
  setWindowTitle("Aktualisierungen für Ihre VUMO Version");
  setWindowFlags(kFixedDialogFlags | Qt::WindowMinimizeButtonHint);
  setKeyPreview(true);

  webBrowser = new TOfflineBrowser(this);
  webBrowser->setObjectName("webBrowser");
  webBrowser->setGeometry(8, 6, 505, 294);
  webBrowser->setDocument(new TUpdatePageDocument(webBrowser));
  // Links open in the desktop's browser; the page itself goes nowhere.
  webBrowser->setOpenLinks(false);
  webBrowser->setOpenExternalLinks(false);
  ConnectHandler(webBrowser, &QTextBrowser::anchorClicked, this,
                 [](TfrmVUMOUpdateNotifier* form, const QUrl& link) {
                   // A relative link such as "notes.html" takes the place of "listUpdates" and its
                   // query in the page's address.
                   const QUrl target = form->pageUrl.resolved(link);
                   const QString scheme = target.scheme().toLower();
                   // Links with another scheme, such as file or mailto, do nothing.
                   if (scheme == "http" || scheme == "https") QDesktopServices::openUrl(target);
                 });

  btnClose = new QPushButton("S&chließen", this);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(438, 308, 75, 25);

  setFixedSize(521, 341);
}

void TfrmVUMOUpdateNotifier::ShowNotice(const char* text) {
  auto* notice = new TUpdatePageDocument(webBrowser);
  notice->setPlainText(text);
  ShowDocument(notice);
}

// Sets pageLoaded for notices too, which is why FormShow has to take it back after its empty one.
void TfrmVUMOUpdateNotifier::ShowDocument(QTextDocument* page) {
  QTextDocument* previous = webBrowser->document();
  webBrowser->setDocument(page);
  if (previous && previous != page) previous->deleteLater();
  pageLoaded = true;
}

void TfrmVUMOUpdateNotifier::FormShow() {
  pageLoaded = false;
  std::string url;
  // A failure while building the address is treated like a missing service.
  try {
    url = UpdateServiceUrl("listUpdates");
  } catch (...) {
    url.clear();
  }
  if (url.empty()) {
    ShowNotice(kUpdatePageUnavailable);
    return;
  }
  pageUrl = QUrl(QString::fromStdString(url));
  ShowNotice("");
  // The empty notice has just set this to true, but the request is only now starting.
  pageLoaded = false;
  // The request belongs to the window: closing it first cancels the request.
  HttpGetAsync(
      url, this, [this](const THttpResponse& response) { ShowAnswer(response); }, UpdateServiceTimeoutMs);
}

void TfrmVUMOUpdateNotifier::ShowAnswer(const THttpResponse& response) {
  if (!response.ok) {
    LogProxyRefusal(response);
    // Status 0 means that no HTTP answer came; a 404, for example, did come from a server and gets
    // the other text.
    ShowNotice(response.status != 0 ? kUpdatePageUnavailable : kUpdateServiceUnreachable);
    return;
  }
  // Built here on the window's thread: what the page may hold is bounded,
  // its layout is timed, and nothing is left running when the window closes.
  auto* page = new TUpdatePageDocument(webBrowser);
  // The layout is timed only for a page that could be built, at the width it will be shown in, as
  // line breaks depend on it.
  if (BuildUpdatePage(*page, response.body) &&
      LaysOutInTime(*page, webBrowser->viewport()->width(), kUpdatePageLayoutBound)) {
    ShowDocument(page);
  } else {
    // Never shown, so it can go at once.
    delete page;
    ShowNotice(kUpdatePageUnavailable);
  }
}

TfrmVUMOUpdateNotifier::~TfrmVUMOUpdateNotifier() = default;

void TfrmVUMOUpdateNotifier::btnCloseClick() { setModalResult(mrOk); }

void TfrmVUMOUpdateNotifier::FormKeyPress(char16_t& key) {
  if (key == 27) {
    // Clears the key so that Escape is not handled a second time.
    key = 0;
    setModalResult(mrCancel);
  }
}

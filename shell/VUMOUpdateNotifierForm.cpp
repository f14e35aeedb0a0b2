#include "VUMOUpdateNotifierForm.h"

#include "HttpGet.h"
#include "VUMOUpdateNotifierThread.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextDocument>
#include <QTextFrame>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>

TfrmVUMOUpdateNotifier* frmVUMOUpdateNotifier = nullptr;

namespace {

// The service's page is read, never more than this, and nothing it names is
// fetched.
constexpr qsizetype kMaxPageBytes = 64 * 1024;
// Nested tables cost the layout about twice as much per level.
constexpr int kMaxTableNesting = 4;
// A page whose layout takes longer than this on the worker would hold the
// window two or three times as long when the window lays it out again (a
// page of a few KB takes a few ms): it is not shown.
constexpr qint64 kMaxLayoutMs = 100;

// A page that loads nothing: no file, no network, no image.
class TOfflinePage : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

class TOfflineBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

int TableNesting(QTextFrame* frame) {
  int deepest = 0;
  for (QTextFrame* child : frame->childFrames()) deepest = std::max(deepest, 1 + TableNesting(child));
  return deepest;
}

// Whether the page parses and lays out for the width within the bound, tried
// on a worker. The window builds its own page then: what a layout made on
// one thread (its fonts) goes with that thread.
bool PageFits(const QString& html, qreal width) {
  QElapsedTimer clock;
  clock.start();
  TOfflinePage page;
  page.setHtml(html);
  if (TableNesting(page.rootFrame()) > kMaxTableNesting) return false;
  page.setTextWidth(width);
  page.documentLayout()->documentSize();
  return clock.elapsed() <= kMaxLayoutMs;
}

}  // namespace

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

  webBrowser = new TOfflineBrowser(this);
  webBrowser->setObjectName("webBrowser");
  webBrowser->setGeometry(8, 6, 505, 294);
  // Links open in the desktop's browser; the page itself goes nowhere.
  webBrowser->setOpenLinks(false);
  ConnectHandler(webBrowser, &QTextBrowser::anchorClicked, this,
                 [](TfrmVUMOUpdateNotifier*, const QUrl& link) {
                   const QString scheme = link.scheme().toLower();
                   if (scheme == "http" || scheme == "https") QDesktopServices::openUrl(link);
                 });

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
        if (!response.ok) {
          webBrowser->setPlainText(kUpdatePageUnavailable);
          pageLoaded = true;
          return;
        }
        ShowPage(QByteArray(response.body.data(), static_cast<qsizetype>(response.body.size())));
      },
      UpdateServiceTimeoutMs);
}

void TfrmVUMOUpdateNotifier::ShowPage(const QByteArray& body) {
  // Parsing and layout run beside the window, which keeps serving its events.
  if (pageBuilder) pageBuilder->wait();
  const qreal width = webBrowser->viewport()->width();
  QPointer<TfrmVUMOUpdateNotifier> self(this);
  const QString html = QString::fromUtf8(body.left(kMaxPageBytes));
  pageBuilder.reset(QThread::create([self, html, width] {
    const bool fits = PageFits(html, width);
    QMetaObject::invokeMethod(
        qApp,
        [self, html, fits] {
          if (!self) return;
          if (fits) {
            auto* page = new TOfflinePage(self->webBrowser);
            page->setHtml(html);
            self->webBrowser->setDocument(page);
          } else {
            self->webBrowser->setPlainText(kUpdatePageUnavailable);
          }
          self->pageLoaded = true;
        },
        Qt::QueuedConnection);
  }));
  pageBuilder->start();
}

TfrmVUMOUpdateNotifier::~TfrmVUMOUpdateNotifier() {
  // The layout is bounded; its page goes when it arrives.
  if (pageBuilder) pageBuilder->wait();
}

void TfrmVUMOUpdateNotifier::btnCloseClick() { setModalResult(mrOk); }

void TfrmVUMOUpdateNotifier::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    setModalResult(mrCancel);
  }
}

#pragma once
// The update service's page of available updates as the update window shows
// it: a document of our own, built from what the page needs to be read and
// nothing else. Headings, paragraphs, line breaks, emphasis, lists and links
// (with their href, the one attribute kept) are taken over; tables, images,
// styles, scripts, forms and every other attribute are dropped before
// anything is laid out, the text of a table staying as lines. The page is
// read up to 64 KB. So no layout takes long, and nothing the page names is
// ever loaded: the document's resource loader answers nothing for every
// name, a plain path as well as a file: or network address.
#include <QTextDocument>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

// The bytes of a page read, at most; a cut never splits a UTF-8 character.
constexpr std::size_t kUpdatePageMaxBytes = 64 * 1024;

// A document that loads no resource of any kind.
class TUpdatePageDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

  // Told of every resource the document or its browser is asked for (for
  // the tests, which expect none); empty to remove.
  using TResourceProbe = std::function<void(int type, const QUrl& name)>;
  static void SetResourceProbe(TResourceProbe probe);
  static void TellResource(int type, const QUrl& name);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// Fills page with what html holds to be read; false when it holds no text
// at all, or a grapheme cluster too long to be a character anyone reads
// (ClustersReadable): the window then says the page cannot be shown.
bool BuildUpdatePage(TUpdatePageDocument& page, std::string_view html);

// Whether no grapheme cluster of text is longer than a reader's character
// can be (64 code units).
bool ClustersReadable(const QString& text);

// Lays page out at width; false when that took longer than bound (the page
// is then not shown: whatever made it slow would make every repaint slow).
bool LaysOutInTime(QTextDocument& page, qreal width, std::chrono::milliseconds bound);

// How long the layout of an update page may take.
constexpr std::chrono::milliseconds kUpdatePageLayoutBound{250};
